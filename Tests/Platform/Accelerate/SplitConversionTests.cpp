/*
 * Checks ctoz and ztoc, which move complex values between interleaved pairs and split form, and
 * checks that their interleaved stride counts floats, not pairs.
 */
#include "vDSP.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SplitConversions, InterleavedStridesCountFloats)
{
	std::vector<float> const pairs{0, 1, 2, 3, 4, 5, 6, 7};
	std::vector<float> block(4, -1.0f);
	DSPSplitComplex split{block.data(), block.data() + 2};
	// Stride 4 takes every second pair, (0, 1) and (4, 5).
	ctoz(reinterpret_cast<DSPComplex const*>(pairs.data()), 4, &split, 1, 2);
	EXPECT_EQ(block, (std::vector<float>{0, 4, 1, 5}));

	ctoz(reinterpret_cast<DSPComplex const*>(pairs.data()), 2, &split, 1, 2);
	EXPECT_EQ(block, (std::vector<float>{0, 2, 1, 3}));

	std::vector<float> back(8, -1.0f);
	// ztoc writes pairs 4 floats apart and leaves the gaps at -1.
	ztoc(&split, 1, reinterpret_cast<DSPComplex*>(back.data()), 4, 2);
	EXPECT_EQ(back, (std::vector<float>{0, 1, -1, -1, 2, 3, -1, -1}));
}

TEST(SplitConversions, PackingARowMajorImageSeparatesEvenAndOddColumns)
{
	std::vector<float> const image{0, 1, 2, 3, 4, 5, 6, 7};
	std::vector<float> block(8);
	DSPSplitComplex split{block.data(), block.data() + 4};
	// Reading a row as pairs puts the even columns in the real half and the odd columns in the
	// imaginary half.
	ctoz(reinterpret_cast<DSPComplex const*>(image.data()), 2, &split, 1, 4);
	EXPECT_EQ(block, (std::vector<float>{0, 2, 4, 6, 1, 3, 5, 7}));
	std::vector<float> back(8);
	ztoc(&split, 1, reinterpret_cast<DSPComplex*>(back.data()), 2, 4);
	EXPECT_EQ(back, image);
}
