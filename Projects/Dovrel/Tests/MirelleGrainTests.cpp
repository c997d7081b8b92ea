// Mirelle's grain: normal with the grain amount as standard deviation, on the
// luminance only, fresh in every tile, the same for the same run seed whatever
// the order of the tiles, and safe for previews larger than a tile.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MirelleTestSupport.h"
#include "TestHost.h"
#include "XDovrelAlgorithm.h"
#include "XPSPixelBuffer.h"
#include "XRunSeed.h"

using namespace Wendale::TestSupport;
using namespace Wendale::HostStandin;

namespace
{
	using MirelleGrain = MirelleFixture;

	// The grain of a run on a flat document: output minus input, per pixel.
	std::vector<double> Grain(Document const& before, Document const& after, int plane = 0)
	{
		std::vector<double> grain;
		for (int y = 0; y < before.Height(); ++y)
			for (int x = 0; x < before.Width(); ++x)
				grain.push_back((double(after.Get(x, y, plane)) - double(before.Get(x, y, plane))) /
								before.FullScale());
		return grain;
	}

	struct Moments
	{
		double mean, sd;
	};

	Moments GetMoments(std::vector<double> const& v)
	{
		double sum = 0, squares = 0;
		for (double x : v)
			sum += x;
		double const mean = sum / double(v.size());
		for (double x : v)
			squares += (x - mean) * (x - mean);
		return {mean, std::sqrt(squares / double(v.size()))};
	}

	// The correlation of the grain of two equal squares of a w-wide grain.
	double Correlation(std::vector<double> const& grain, int w, int ax, int bx, int side)
	{
		double ab = 0, aa = 0, bb = 0;
		for (int y = 0; y < side; ++y)
			for (int x = 0; x < side; ++x)
			{
				double const a = grain[std::size_t(y * w + ax + x)], b = grain[std::size_t(y * w + bx + x)];
				ab += a * b;
				aa += a * a;
				bb += b * b;
			}
		return ab / std::sqrt(aa * bb);
	}

	Document RunOn(Document document, double focus, double grain)
	{
		TestHost host(document, Replay(focus, grain));
		EXPECT_EQ(kWPNoError, host.Run(*Mirelle()));
		EXPECT_TRUE(host.Problems().empty());
		return document;
	}
}

TEST_F(MirelleGrain, NormalWithTheGrainAsStandardDeviationAndFreshInEveryTile)
{
	// 16-bit grey at 0.5: tiles of 512 every 446 cells at the default focus.
	Document const flat = Flat(1000, 500, kWPModeGrey16, {0.5});
	std::vector<double> const grain = Grain(flat, RunOn(flat, 1.0, 0.02));
	Moments const m = GetMoments(grain);
	EXPECT_NEAR(0.0, m.mean, 0.001);
	EXPECT_NEAR(0.02, m.sd, 0.001);
	// The same cells of neighbouring tiles, and of one tile shifted by a cell.
	EXPECT_NEAR(0.0, Correlation(grain, 1000, 0, 446, 400), 0.03);
	EXPECT_NEAR(0.0, Correlation(grain, 1000, 0, 1, 400), 0.03);
}

TEST_F(MirelleGrain, OnTheLuminanceOnly)
{
	Document const flat = Flat(300, 200, kWPModeRGB16, {0.5, 0.4, 0.3});
	Document const after = RunOn(flat, 1.0, 0.02);
	std::vector<double> const r = Grain(flat, after, 0), g = Grain(flat, after, 1), b = Grain(flat, after, 2);
	double worst = 0;
	for (std::size_t i = 0; i < r.size(); ++i)
		worst = std::max({worst, std::fabs(r[i] - g[i]), std::fabs(g[i] - b[i])});
	// Each channel moves by the same amount, up to truncation.
	EXPECT_LT(worst, 2.0 / 32768);
	EXPECT_NEAR(0.02, GetMoments(r).sd, 0.002);
}

TEST_F(MirelleGrain, TheSameSeedGivesTheSameGrainWhateverTheTileOrder)
{
	Document const flat = Flat(1000, 300, kWPModeGrey, {0.5});
	Document const first = RunOn(flat, 1.0, 0.05);
	EXPECT_TRUE(first.SamePixelsAs(RunOn(flat, 1.0, 0.05)));

	// The two tiles again, the second first, by one algorithm.
	Document copy = flat;
	{
		TestHost host(copy);
		WithAlgorithm(host, 1.0, 0.05, [&](XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
			XTilingHelper<2> const tiling =
				algorithm.GetTilingHelper(XMathRectInt<2, int>(MakeVector(1000, 300)), parameters);
			for (int tile : {1, 0})
			{
				XMathRectInt<2, int> const cells =
					tiling.GetCellsUnderTile(MakeVector(tile, 0)) & XMathRectInt<2, int>(MakeVector(1000, 300));
				XPSLockedPixelBuffer buffer(cells, kWPModeGrey);
				XPSPixelMap map = buffer.GetPixelMap();
				algorithm.ProcessInToDstSelf(map, 0, parameters, false);
				for (int y = cells.GetLeft()[1]; y < cells.GetRight()[1]; ++y)
					for (int x = cells.GetLeft()[0]; x < cells.GetRight()[0]; ++x)
						ASSERT_EQ(first.Get(x, y, 0), map.GetRasterSpace8()[MakeVector(x, y, 0)]) << tile;
			}
		});
	}

	XRunSeed::SetFixedRunSeed(777);
	EXPECT_FALSE(first.SamePixelsAs(RunOn(flat, 1.0, 0.05)));
}

TEST_F(MirelleGrain, APreviewLargerThanItsTileGetsGrainInEveryCell)
{
	// 480 x 560 cells at level 0 are filtered from a 512 tile a level down.
	Document document = Flat(600, 700, kWPModeGrey16, {0.5});
	XMathRectInt<2, int> const pane(MakeVector(60, 70), MakeVector(540, 630));
	Preview(document, 1.0, 0.02, pane,
			[&](XPSPixelMap& map, XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
				std::vector<double> lastRows;
				for (int y = 600; y < 630; ++y)
					for (int x = 60; x < 540; ++x)
						lastRows.push_back(map.GetRasterSpace16()[MakeVector(x, y, 0)] / 32768.0 - 0.5);
				EXPECT_NEAR(0.02, GetMoments(lastRows).sd, 0.002);
				// Drawn again unchanged, the preview keeps its grain.
				std::vector<unsigned short> const once(&map.GetRasterSpace16()[MakeVector(60, 70, 0)],
													   &map.GetRasterSpace16()[MakeVector(60, 70, 0)] + 100);
				algorithm.ProcessInToDstSelf(map, 0, parameters, true);
				EXPECT_TRUE(std::equal(once.begin(), once.end(), &map.GetRasterSpace16()[MakeVector(60, 70, 0)]));
			});
}

TEST_F(MirelleGrain, TheNoiseFieldIsRedrawnForANewGrainOrPlaceOnly)
{
	Document document = Flat(64, 64, kWPModeGrey, {0.5});
	TestHost host(document);
	WithAlgorithm(host, 1.0, 0.02, [&](XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
		XMathRectInt<2, int> const cells(MakeVector(64, 64));
		EXPECT_FALSE(algorithm.IsNoiseDataOKFor(parameters, cells));
		XPSLockedPixelBuffer buffer(cells, kWPModeGrey);
		XPSPixelMap map = buffer.GetPixelMap();
		algorithm.ProcessInToDstSelf(map, 0, parameters, true);
		EXPECT_TRUE(algorithm.IsNoiseDataOKFor(parameters, cells));
		EXPECT_FLOAT_EQ(0.02f, algorithm.GetGenerator().GetVariance());
		XKestraneParameters other(parameters);
		other.SetFocusAdjustment(7.0f);
		EXPECT_TRUE(algorithm.IsNoiseDataOKFor(other, cells));
		EXPECT_FALSE(algorithm.IsNoiseDataOKFor(other, cells.GetTranslation(MakeVector(1, 0))));
		other.SetGaussianVariance(0.3f);
		EXPECT_FALSE(algorithm.IsNoiseDataOKFor(other, cells));
	});
}
