#include "FFTWPlans.h"
#include "vDSP.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

TEST(FFTSetup, SetupsThatCannotBeMadeAreNull)
{
	// An unsupported radix and a log2 size of 40 each yield null.
	EXPECT_EQ(create_fftsetup(10, 2), nullptr);
	EXPECT_EQ(create_fftsetup(40, kFFTRadix2), nullptr);
	destroy_fftsetup(nullptr);
}

TEST(FFTSetup, TransformsOutsideTheirSetupOrWithABadDirectionAreRefused)
{
	std::vector<float> block(64, 1.0f);
	DSPSplitComplex split{block.data(), block.data() + 32};
	FFTSetup setup = create_fftsetup(2, kFFTRadix2);
	// The setup covers log2 size 2, so a transform of log2 size 3 by 3 exceeds it.
	EXPECT_THROW(fft2d_zrip(setup, &split, 1, 0, 3, 3, kFFTDirection_Forward), std::invalid_argument);
	EXPECT_THROW(fft2d_zrip(nullptr, &split, 1, 0, 2, 2, kFFTDirection_Forward), std::invalid_argument);
	EXPECT_THROW(fft2d_zrip(setup, &split, 1, 0, 2, 2, 0), std::invalid_argument);
	EXPECT_THROW(fft2d_zrip(setup, &split, 1, 0, 2, 0, kFFTDirection_Forward), std::invalid_argument);
	// Every refused call leaves the 64 floats untouched.
	EXPECT_EQ(block, std::vector<float>(64, 1.0f));
	destroy_fftsetup(setup);
}

// A setup made and released around every transform, as a filter does for each
// tile, plans each transform once for the process.
TEST(FFTSetup, PlansOutliveTheSetups)
{
	// Log2 sizes 6 and 5 give 64 × 32 = 2048 reals, packed as 1024 complex values split into two
	// halves.
	std::vector<float> block(64 * 32, 0.5f); // 64 columns, 32 rows
	DSPSplitComplex split{block.data(), block.data() + block.size() / 2};
	auto const round = [&split] {
		FFTSetup setup = create_fftsetup(6, kFFTRadix2);
		fft2d_zrip(setup, &split, 1, 0, 6, 5, kFFTDirection_Forward);
		fft2d_zrip(setup, &split, 1, 0, 6, 5, kFFTDirection_Inverse);
		destroy_fftsetup(setup);
	};
	round();
	// The first round's plan count is the baseline, and five more rounds must not raise it.
	std::size_t const planned = AccelerateStandIn::GetPlanCount();
	for (int i = 0; i < 5; ++i)
		round();
	EXPECT_EQ(planned, AccelerateStandIn::GetPlanCount());
}
