/*
 * Tests the moving average along the first axis, the box filter built on it, and the Sobel
 * gradient routines. The averaging filters work in place on the caller's samples and return a view
 * whose bounds lose half the window at each end. Each test therefore checks both the returned view
 * and what is left in memory. The Sobel tests feed in ramps and a step edge, compare a direct run
 * with a mirrored one, and check that an undersized source throws before anything is written.
 */
#include <vector>

#include <gtest/gtest.h>

#include "TestBoxes.h"
#include "XException.h"
#include "XSobel.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRectInt<2, int> C2;
	typedef XRasterSpace<2, float> View;

	TEST(MovingAverage, RowOfFiveWithWindowThree)
	{
		float row[5] = {1, 2, 3, 4, 5};
		View const view(Box(0, 0, 5, 1), row);
		// Window 3 drops one cell at each end, giving [1, 4). Cell 1 holds (1 + 2 + 3) / 3 = 2.
		View const result = DoMovingAverageInFirstDimension(view, 3);
		EXPECT_EQ(result.GetBounds(), Box(1, 0, 4, 1));
		EXPECT_EQ(result[MakeVector(1, 0)], 2.0f);
		EXPECT_EQ(result[MakeVector(2, 0)], 3.0f);
		EXPECT_EQ(result[MakeVector(3, 0)], 4.0f);
		// The averages are stored from row[0] on, so result cell 1 addresses row[0]. The last two
		// inputs are left as they were.
		float const memory[5] = {2, 3, 4, 4, 5};
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(row[i], memory[i]) << i;
	}

	TEST(MovingAverage, WindowExtremesAndFailures)
	{
		float row[4] = {1, 2, 3, 4};
		View const view(Box(0, 0, 4, 1), row);
		View const same = DoMovingAverageInFirstDimension(view, 1);
		EXPECT_EQ(same.GetBounds(), view.GetBounds());
		EXPECT_EQ(row[3], 4.0f);

		View const empty = DoMovingAverageInFirstDimension(view, 5);
		EXPECT_TRUE(empty.GetBounds().IsEmpty());
		EXPECT_EQ(row[0], 1.0f);

		// Too-wide and even windows throw. row[0] still holds 1 afterwards, showing that the
		// checks come before any write.
		EXPECT_THROW(DoMovingAverageInFirstDimension(view, 7), XAssertionFailedException);
		EXPECT_THROW(DoMovingAverageInFirstDimension(view, 2), XAssertionFailedException);
		EXPECT_THROW(DoBoxFilter(view, 2), XAssertionFailedException);
		EXPECT_EQ(row[0], 1.0f);
	}

	// Reference box mean computed directly from a copy of the input.
	float BoxMean(std::vector<float> const& in, int width, int x, int y, int n)
	{
		// Sums the n x n cells centred on (x, y) in a row-major copy of the given width. n is odd,
		// so -n/2 .. n/2 spans exactly n cells.
		float sum = 0.0f;
		for (int j = -n / 2; j <= n / 2; ++j)
			for (int i = -n / 2; i <= n / 2; ++i)
				sum += in[(y + j) * width + (x + i)];
		return sum / float(n * n);
	}

	TEST(BoxFilter, OnesStayOnesAndTheResultIsTheCentredMean)
	{
		std::vector<float> ones(25, 1.0f);
		View const result = DoBoxFilter(View(Box(0, 0, 5, 5), ones.data()), 3);
		EXPECT_EQ(result.GetBounds(), Box(1, 1, 4, 4));
		for (int y = 1; y < 4; ++y)
			for (int x = 1; x < 4; ++x)
				EXPECT_FLOAT_EQ(result[MakeVector(x, y)], 1.0f);

		int const w = 9, h = 7;
		std::vector<float> plane(w * h);
		for (int i = 0; i < w * h; ++i)
			plane[i] = float((i * 37) % 11);
		std::vector<float> const input = plane;
		View const mean = DoBoxFilter(View(Box(0, 0, w, h), plane.data()), 5);
		EXPECT_EQ(mean.GetBounds(), Box(2, 2, w - 2, h - 2));
		for (int y = 2; y < h - 2; ++y)
			for (int x = 2; x < w - 2; ++x)
				EXPECT_NEAR(mean[MakeVector(x, y)], BoxMean(input, w, x, y, 5), 1e-5f) << x << "," << y;
	}

	TEST(BoxFilter, EveryMemoryLayoutGivesBitIdenticalResults)
	{
		// The same 8 x 6 samples tightly packed, and spread over every other column
		// of a wider plane (a sub-sampled view, which the row-by-row path handles).
		int const w = 8, h = 6;
		std::vector<float> tight(w * h), spread(2 * w * h, -7.0f);
		for (int i = 0; i < w * h; ++i)
			tight[i] = spread[2 * i] = 1.0f / float(1 + (i * 13) % 17);
		View const a = DoBoxFilter(View(Box(0, 0, w, h), tight.data()), 3);
		// Sub-sampling by (2, 1) keeps the even columns of the 16-wide plane, so b sees the same 8
		// x 6 values as a.
		View const b = DoBoxFilter(View(Box(0, 0, 2 * w, h), spread.data()).GetSubSample(MakeVector(2, 1)), 3);
		ASSERT_EQ(a.GetBounds(), b.GetBounds());
		for (int y = 1; y < h - 1; ++y)
			for (int x = 1; x < w - 1; ++x)
				EXPECT_EQ(a[MakeVector(x, y)], b[MakeVector(x, y)]) << x << "," << y;
		// The -7 in column 1 survives, so the filter wrote only the view's own cells.
		EXPECT_EQ(spread[1], -7.0f);
	}

	// Records the calls the gradient generator makes: one start per row with that row's first
	// cell, then one call per cell with (gy, gx).
	struct RecordingPlugin
	{
		void HandleStartOfLine(XMathVector<2, int> const& cell) { starts.push_back(cell); }
		void HandleCellAndAdvanceToNext(float gy, float gx)
		{
			gys.push_back(gy);
			gxs.push_back(gx);
		}
		std::vector<XMathVector<2, int>> starts;
		std::vector<float> gys, gxs;
	};

	TEST(Sobel, GradientsOfRampsAreEight)
	{
		std::vector<float> byColumn(36), byRow(36);
		for (int y = 0; y < 6; ++y)
			for (int x = 0; x < 6; ++x)
			{
				byColumn[y * 6 + x] = float(x);
				byRow[y * 6 + x] = float(y);
			}
		View const columns(Box(-1, -1, 5, 5), byColumn.data());
		RecordingPlugin plugin;
		XSobel::GenerateSobelGradientsForPlugin(Box(0, 0, 4, 4), columns, plugin);
		ASSERT_EQ(plugin.starts.size(), 4u);
		EXPECT_EQ(plugin.starts[3], MakeVector(0, 3));
		for (std::size_t i = 0; i < plugin.gxs.size(); ++i)
		{
			// On the ramp along x, columns x - 1 and x + 1 differ by 2 and the 1, 2, 1 column
			// weights sum to 4, so gx is 8 and gy is 0.
			EXPECT_EQ(plugin.gxs[i], 8.0f);
			EXPECT_EQ(plugin.gys[i], 0.0f);
		}

		std::vector<float> strength(16, -1.0f);
		View const destination(Box(0, 0, 4, 4), strength.data());
		XSobel::CreateSobelImage(View(Box(-1, -1, 5, 5), byRow.data()), destination);
		for (float s : strength)
			EXPECT_EQ(s, 8.0f);
	}

	TEST(Sobel, StridedAndContiguousPathsAgreeOnAStep)
	{
		// A vertical step edge, read once directly and once through a mirrored view
		// (negative step, so the plug-in path runs).
		std::vector<float> image(8 * 6);
		for (int y = 0; y < 6; ++y)
			for (int x = 0; x < 8; ++x)
				image[y * 8 + x] = x < 4 ? 0.0f : 1.0f;
		View const source(Box(0, 0, 8, 6), image.data());
		std::vector<float> direct(6 * 4), mirrored(6 * 4);
		XSobel::CreateSobelImage(source, View(Box(1, 1, 7, 5), direct.data()));
		// Both views are mirrored about cell 0 on axis 0, so source and target keep the same
		// memory but get negative steps. The outputs therefore land at the same indices as in the
		// direct run.
		View const flipped = source.GetMirrorAboutCell(1, MakeVector(0, 0));
		View const flippedDestination = View(Box(1, 1, 7, 5), mirrored.data()).GetMirrorAboutCell(1, MakeVector(0, 0));
		XSobel::CreateSobelImage(flipped, flippedDestination);
		EXPECT_EQ(direct, mirrored);
		// direct[2] and direct[3] are x = 3 and x = 4, one on each side of the step, each giving 4
		// x (1 - 0) = 4. At x = 1 the neighbours are equal, giving 0.
		EXPECT_EQ(direct[2], 4.0f);
		EXPECT_EQ(direct[3], 4.0f);
		EXPECT_EQ(direct[0], 0.0f);
	}

	TEST(Sobel, SourceMustCoverTheDestinationPlusABorder)
	{
		std::vector<float> source(16, 0.0f), destination(16, -1.0f);
		// Source and target have the same bounds, leaving no border, so the call throws and the
		// target keeps its -1.
		EXPECT_THROW(
			XSobel::CreateSobelImage(View(Box(0, 0, 4, 4), source.data()), View(Box(0, 0, 4, 4), destination.data())),
			XAssertionFailedException);
		EXPECT_EQ(destination[0], -1.0f);
	}
} // namespace
