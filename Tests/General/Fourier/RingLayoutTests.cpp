/*
 * Checks how each ring type maps cell coordinates to floats. The real image stores even columns
 * before odd ones and wraps negative coordinates. The full spectrum keeps its real and imaginary
 * planes in two halves, with negative frequencies at the end of each axis. The packed Hermitian
 * spectrum gives each cell a descriptor of real offset, imaginary delta and conjugate flag. The
 * region test shows the five regions of a packed spectrum use every float exactly once, for
 * extents 2 to 16.
 */
#include "XFrequencyFull.h"
#include "XFrequencyHermetian.h"
#include "XSpatialReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace XFFT;

namespace
{
	typedef XFrequencyHermitian<2>::XCellDescriptor Descriptor;

	XMathVector<2, int> Extents(int W, int H)
	{
		return MakeVector(W, H);
	}
}

TEST(SpatialRealLayout, EvenColumnsFillTheFirstHalfAndCoordinatesWrap)
{
	std::vector<float> block(8);
	XSpatialReal<2> const ring(Extents(4, 2), block.data());
	// For 4 x 2, even columns 0 and 2 of both rows fill offsets 0 to 3. Odd columns 1 and 3 then
	// fill 4 to 7.
	int const cells[8][2] = {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 0}, {3, 0}, {1, 1}, {3, 1}};
	for (unsigned long i = 0; i < 8; ++i)
		EXPECT_EQ(ring.GetCellOffset(cells[i][0], cells[i][1]), i);
	// (-1, 0) wraps to (3, 0), offset 5. (0, -1) wraps to (0, 1), offset 2.
	EXPECT_EQ(ring.GetCellOffset(-1, 0), 5u);
	EXPECT_EQ(ring.GetCellOffset(0, -1), 2u);
	EXPECT_EQ(ring.GetReadBounds(), MakeRect(0, 0, 4, 2));
	EXPECT_EQ(ring.GetFencePeriod(), 2);
}

TEST(SpatialRealLayout, OneDimensionalRingInterleavesEvenAndOddSamples)
{
	std::vector<float> block(8);
	XSpatialReal<1> const ring(MakeVector(8), block.data());
	// Sample 2k goes to offset k and sample 2k + 1 to offset 4 + k.
	unsigned long const offsets[8] = {0, 4, 1, 5, 2, 6, 3, 7};
	for (int x = 0; x < 8; ++x)
		EXPECT_EQ(ring.GetCellOffset(x), offsets[x]);
	// The 1D ring reads x over [-4, 4) in a single row. Any y other than 0 asserts.
	EXPECT_EQ(ring.GetReadBounds(), MakeRect(-4, 0, 4, 1));
	EXPECT_THROW(ring.GetCell(0, 1), XAssertionFailedException);
}

TEST(SplitViews, HalveTheStorageOfSmallAndLargerRings)
{
	std::vector<float> block(64);
	DSPSplitComplex const small = XSpatialReal<2>(Extents(8, 4), block.data()).GetSplitComplex();
	DSPSplitComplex const larger = XFrequencyFull<2>(Extents(8, 4), block.data()).GetSplitComplex();
	// The real image splits its 32 floats into halves 16 apart. The full spectrum splits 64 floats
	// into halves 32 apart.
	EXPECT_EQ(small.imagp - small.realp, 16);
	EXPECT_EQ(larger.imagp - larger.realp, 32);
	EXPECT_EQ(small.realp, block.data());
}

TEST(FullSpectrumLayout, NegativeFrequenciesLandAtTheEndOfEachAxis)
{
	std::vector<float> block(64, 0.0f);
	XFrequencyFull<2> const ring(Extents(8, 4), block.data());
	ring.SetCell(std::complex<float>(1, 2), -1, -2);
	// (-1, -2) on 8 x 4 is column 7, row 2: 7 + 2 * 8 = 23. Its imaginary part sits 32 floats
	// later.
	EXPECT_EQ(ring.GetXYOffset(-1, -2), 7u + 2u * 8u);
	EXPECT_EQ(block[23], 1.0f);
	EXPECT_EQ(block[32 + 23], 2.0f);
	EXPECT_EQ(ring.GetCell(7, 2), std::complex<float>(1, 2));
}

TEST(PackedHalfSpectrumLayout, DescriptorsOfThe8x4Spectrum)
{
	std::vector<float> block(32);
	XFrequencyHermitian<2> const ring(Extents(8, 4), block.data());
	// For 8 x 4, the cells with x in {0, -4} and y in {0, -2} are purely real, with delta 0. Zero
	// and Nyquist column cells with y = ±1 hold their imaginary part 4 floats after the real one,
	// and y = -1 reads as a conjugate. Other cells use columns 1 to 3 at x + 4 * row with delta
	// 16, and negative x reads as a conjugate.
	struct
	{
		int x, y;
		unsigned long real, delta;
		bool conjugate;
	} const cases[] = {
		{0, 0, 0, 0, false},   {0, 2, 4, 0, false},  {0, -2, 4, 0, false},  {0, 1, 8, 4, false},
		{0, -1, 8, 4, true},   {4, 0, 16, 0, false}, {-4, 0, 16, 0, false}, {-4, -2, 20, 0, false},
		{-4, 1, 24, 4, false}, {4, -1, 24, 4, true}, {1, 0, 1, 16, false},  {3, -1, 15, 16, false},
		{-1, 1, 13, 16, true},
	};
	for (auto const& c : cases)
	{
		Descriptor const d = ring.GetDescriptorForCell(c.x, c.y);
		EXPECT_EQ(d.GetRealOffset(), c.real) << c.x << "," << c.y;
		EXPECT_EQ(d.GetImaginaryDelta(), c.delta) << c.x << "," << c.y;
		EXPECT_EQ(d.IsConjugate(), c.conjugate) << c.x << "," << c.y;
	}
}

TEST(PackedHalfSpectrumLayout, WritingACellSetsItsConjugatePartnerAndRealCellsDropTheImaginaryPart)
{
	std::vector<float> block(32, 0.0f);
	XFrequencyHermitian<2> const ring(Extents(8, 4), block.data());
	// (-1, 1) is stored as the conjugate of (1, -1). The real 2 goes to 13 and the imaginary -3 to
	// 13 + 16 = 29.
	ring.SetCell(std::complex<float>(2, 3), -1, 1);
	EXPECT_EQ(block[13], 2.0f);
	EXPECT_EQ(block[29], -3.0f);
	EXPECT_EQ(ring.GetCell(1, -1), std::complex<float>(2, -3));
	EXPECT_EQ(ring.GetCell(-1, 1), std::complex<float>(2, 3));

	// (0, 0) has no imaginary float, so the 7 is dropped.
	ring.SetCell(std::complex<float>(5, 7), 0, 0);
	EXPECT_EQ(block[0], 5.0f);
	EXPECT_EQ(ring.GetCell(0, 0), std::complex<float>(5, 0));
}

TEST(PackedHalfSpectrumLayout, TheFiveRegionsUseEveryFloatExactlyOnce)
{
	for (int W : {2, 4, 8, 16})
		for (int H : {2, 4, 8, 16})
		{
			XMathVector<2, int> const extents = Extents(W, H);
			// Descriptors come from the extents alone, so no block is needed.
			XFrequencyHermitian<2> const ring(extents, nullptr);
			std::vector<int> uses(W * H, 0);
			int cells = 0, purelyReal = 0;
			for (auto const& region :
				 {GetNyquistInNyquistColumn(extents), GetRunInNyquistColumn(extents), GetNyquistInZeroColumn(extents),
				  GetRunInZeroColumn(extents), GetNormalPartOfHermitian(extents)})
				for (std::size_t i = 0; i < region.GetCount(); ++i)
				{
					XMathVector<2, int> const cell = region[i];
					Descriptor const d = ring.GetDescriptorForCell(cell[0], cell[1]);
					++cells;
					++uses[d.GetRealOffset()];
					if (d.HasImaginary())
						++uses[d.GetRealOffset() + d.GetImaginaryDelta()];
					else
						++purelyReal;
				}
			// 8 x 4 gives 18 cells: four purely real and fourteen complex, for 4 + 28 = 32 floats.
			EXPECT_EQ(cells, W * H / 2 + 2) << W << "x" << H;
			EXPECT_EQ(purelyReal, 4) << W << "x" << H;
			EXPECT_EQ(uses, std::vector<int>(W * H, 1)) << W << "x" << H;
		}
}

TEST(PackedHalfSpectrumLayout, ExtentsMustBePowersOfTwoOfAtLeastTwo)
{
	// 12 is not a power of two, and 1 is below two.
	EXPECT_THROW(XFrequencyHermitian<2>(Extents(12, 8), nullptr), XAssertionFailedException);
	EXPECT_THROW(XFrequencyHermitian<2>(Extents(1, 8), nullptr), XAssertionFailedException);
	EXPECT_NO_THROW(XFrequencyHermitian<2>(Extents(16, 8), nullptr));
}

TEST(PlanarComplexIterators, AConjugatingIteratorNegatesTheImaginarySlotBothWays)
{
	float slots[2] = {0, 0};
	// With conjugation, writing (1, 2) stores -2 and reading negates it back. Writing an imaginary
	// 0 stores -0.
	XRowIteratorForPlanarComplexRings<-2, true> iterator(&slots[0], &slots[1]);
	iterator.SetCell(std::complex<float>(1, 2));
	EXPECT_EQ(slots[0], 1.0f);
	EXPECT_EQ(slots[1], -2.0f);
	EXPECT_EQ(iterator.GetCell(), std::complex<float>(1, 2));
	iterator.SetCell(std::complex<float>(1, 0));
	EXPECT_TRUE(std::signbit(slots[1]));
}
