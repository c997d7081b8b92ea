/*
 * Tests ring expressions: constants, field functionals, products, sums, functor maps and raster
 * views, combined and copied cell by cell into a destination ring. An expression's fence period is
 * the smallest among its operands. Constants and fields report 65536, so they never set the limit.
 * The tests also show that a smaller source repeats periodically over a larger destination, that
 * raster views are read with (0, 0) at their minimum corner, and that complex rings promote float
 * operands. Checked builds add range assertions on raster rings and packed spectra.
 */
#include "TestRings.h"
#include "XSweepRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace XFFT;

TEST(RingExpressions, FencePeriodIsTheSmallestOfTheOperands)
{
	std::vector<float> block(256 * 4);
	XSpatialReal<2> const ring(MakeVector(256, 4), block.data());
	Wendale::TestSupport::SymmetricField const field;
	EXPECT_EQ(MakeRingForConstant(1.0f).GetFencePeriod(), 65536);
	EXPECT_EQ(MakeRingForFieldFunctional(field).GetFencePeriod(), 65536);
	// A 256 x 4 image reports 128, half its width. Multiplying it by a constant keeps 128.
	EXPECT_EQ((ring * MakeRingForConstant(2.0f)).GetFencePeriod(), 128);
	EXPECT_EQ(MakeRingForAssignment(MakeRingForFieldFunctional(field), ring).GetFencePeriod(), 128);
}

TEST(RingExpressions, ClampUpToZeroKeepsNegativeZeroAndNaN)
{
	XFFT::ClampUpToZero const clamp;
	EXPECT_EQ(clamp(-3.0f), 0.0f);
	EXPECT_EQ(clamp(2.0f), 2.0f);
	EXPECT_TRUE(std::signbit(clamp(-0.0f)));
	EXPECT_TRUE(std::isnan(clamp(std::numeric_limits<float>::quiet_NaN())));
}

TEST(RingExpressions, InPlaceExpressionsOfStoredRingsAreEvaluatedCellByCell)
{
	std::vector<float> block{-1, 2, -3, 4, 5, -6, 7, -8};
	XSpatialReal<2> const p(MakeVector(4, 2), block.data());
	// Clamping {-1, 2, -3, 4, 5, -6, 7, -8} leaves 2 + 4 + 5 + 7 = 18, which the reduction then
	// sums.
	p.CopyIn(MakeExpressionOnRings(p, XFFT::ClampUpToZero()));
	XSumRingReductionPlugin<float> sum;
	SweepRing(MakeRingReduction(p, sum), p.GetReadBounds());
	EXPECT_EQ(sum.sum, 18.0f);
	// Scaling by 1/18 makes the block total 1. The first float, once -1, is now 0.
	p.CopyIn(p * MakeRingForConstant(1.0f / sum.sum));
	float total = 0;
	for (float value : block)
		total += value;
	EXPECT_FLOAT_EQ(total, 1.0f);
	EXPECT_EQ(block[0], 0.0f);
}

TEST(RingExpressions, OneDimensionalRingsTakeAbsoluteValuesAndConstantProducts)
{
	std::vector<float> block{-1, 2, -3, 4, -5, 6, -7, 8};
	XSpatialReal<1> const ring(MakeVector(8), block.data());
	// Absolute values 1 to 8 times 0.5 give 0.5 to 4. Source and destination are the same ring, so
	// each float maps onto its own slot.
	ring.CopyIn(MakeExpressionOnRings(ring, XAbsFunctor<float>()) * MakeRingForConstant(0.5f));
	EXPECT_EQ(block, (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4}));
}

TEST(RingExpressions, ASmallerSourceRepeatsPeriodicallyInALargerDestination)
{
	std::vector<float> small{1, 2, 3, 4}; // 2 x 2: cells (0,0)=1 (0,1)=2 (1,0)=3 (1,1)=4
	std::vector<float> large(16);
	XSpatialReal<2> const source(MakeVector(2, 2), small.data());
	XSpatialReal<2> const destination(MakeVector(4, 4), large.data());
	// The 2 x 2 source wraps its coordinates. Destination cell (3, 2) takes source cell (1, 0),
	// which reads 3, so it holds 13.
	destination.CopyIn(source + MakeRingForConstant(10.0f));
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ(destination.GetCell(x, y), source.GetCell(x, y) + 10.0f) << x << "," << y;
}

TEST(RingExpressions, RasterViewsAreReadFromTheirLeftCornerAndWrittenWhole)
{
	std::vector<float> pixels(6 * 4);
	for (std::size_t i = 0; i < pixels.size(); ++i)
		pixels[i] = float(i);
	// A 6 x 4 view of the 24 pixels, from (5, 7) up to (11, 11).
	XMathRectInt<2, int> const bounds(MakeVector(5, 7), MakeVector(11, 11));
	XRasterSpace<2, float> const view(bounds, pixels.data());
	XRingForRasterSpace<float> const ring = MakeRingForRasterSpace(view);
	EXPECT_EQ(ring.GetCell(0, 0), view[MakeVector(5, 7)]);
	// Read bounds start at 0 whatever the view's origin. The fence period is 3, half the width of
	// 6.
	EXPECT_EQ(ring.GetReadBounds(), MakeRect(0, 0, 6, 4));
	EXPECT_EQ(ring.GetFencePeriod(), 3);

	std::vector<float> block(4 * 4);
	XSpatialReal<2> const image(MakeVector(4, 4), block.data());
	// Only the 4 x 4 corner of the view starting at (5, 7) is copied, matching the image extents.
	image.CopyIn(MakeRingForRasterSpace(view.GetIntersection(MakeRect(5, 7, 9, 11))));
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			EXPECT_EQ(image.GetCell(x, y), view[MakeVector(5 + x, 7 + y)]);

	std::vector<float> target(8 * 2, -1.0f);
	XRasterSpace<2, float> const wide(MakeRect(0, 0, 8, 2), target.data());
	// The 8 x 2 target is wider and shorter than the 4 x 4 image. Every target cell is written,
	// with the image wrapping from column 4 on.
	MakeRingForRasterSpace(wide).CopyIn(image);
	for (int y = 0; y < 2; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(wide[MakeVector(x, y)], image.GetCell(x, y));
}

TEST(RingExpressions, RasterViewsOfWidthsThatGiveBadFencePeriodsCannotBeSwept)
{
	std::vector<float> pixels(100 * 2), block(128 * 2);
	XRasterSpace<2, float> const view(MakeRect(0, 0, 100, 2), pixels.data());
	XSpatialReal<2> const image(MakeVector(128, 2), block.data());
	// A 100-wide view gives a fence period of 50. That is not a power of two, so the sweep asserts
	// before writing.
	EXPECT_THROW(image.CopyIn(MakeRingForRasterSpace(view)), XAssertionFailedException);
}

TEST(RingExpressions, ComplexOperationsPromoteFloatOperands)
{
	std::vector<float> block(32);
	XFrequencyHermitian<2> const spectrum(MakeVector(8, 4), block.data());
	// The constant 2 fills the real part of every cell. Its imaginary part, promoted from a float,
	// is 0.
	spectrum.CopyIn(MakeRingForConstant(2.0f));
	spectrum.SetCell(std::complex<float>(1, 3), 1, 1);
	// Halving gives (0.5, 1.5) at (1, 1) and (1, 0) at every other cell.
	spectrum.CopyIn(spectrum * MakeRingForConstant(0.5f));
	EXPECT_EQ(spectrum.GetCell(1, 1), std::complex<float>(0.5f, 1.5f));
	EXPECT_EQ(spectrum.GetCell(2, 0), std::complex<float>(1.0f, 0.0f));
	// Imaginary parts take the real value, except at (0, 0). That cell has no imaginary float in
	// the packed layout, so it stays (1, 0).
	spectrum.CopyIn(MakeExpressionOnRings(spectrum, XCopyRealToImag()));
	EXPECT_EQ(spectrum.GetCell(1, 1), std::complex<float>(0.5f, 0.5f));
	EXPECT_EQ(spectrum.GetCell(0, 1), std::complex<float>(1.0f, 1.0f));
	EXPECT_EQ(spectrum.GetCell(0, 0), std::complex<float>(1.0f, 0.0f));
}

#if !defined(NDEBUG) || defined(WENDALE_CHECKED_BUILD)
// Compiled only when assertions are on.
TEST(CheckedBuilds, RasterRingsAndPackedSpectraRefuseCellsOutsideTheirRange)
{
	std::vector<float> pixels(4 * 2);
	XRingForRasterSpace<float> const ring =
		MakeRingForRasterSpace(XRasterSpace<2, float>(MakeRect(0, 0, 4, 2), pixels.data()));
	EXPECT_THROW(ring.GetCell(4, 0), XAssertionFailedException);
	EXPECT_THROW(ring.SetCell(1.0f, 0, -1), XAssertionFailedException);

	std::vector<float> block(32);
	XFrequencyHermitian<2> const spectrum(MakeVector(8, 4), block.data());
	// (0, 3) is refused while (1, 7) is accepted, so the y range checked depends on the column.
	EXPECT_THROW(spectrum.GetCell(5, 0), XAssertionFailedException);
	EXPECT_THROW(spectrum.GetCell(0, 3), XAssertionFailedException);
	EXPECT_NO_THROW(spectrum.GetCell(4, 2));
	EXPECT_NO_THROW(spectrum.GetCell(1, 7));
}
#endif
