// Whole runs of Mirelle in the host stand-in: its identity, the blur of a
// point, flat and stepped images, tiles without seams, alpha, a soft
// selection and cancel; and previews, which blur as strongly as the result.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EXIFBlockBuilder.h"
#include "MirelleTestSupport.h"
#include "ProductVersion.h"
#include "TestHost.h"
#include "XDovrelAlgorithm.h"
#include "XDovrelPlugin.h"
#include "XPSPixelBuffer.h"

using namespace Wendale::TestSupport;
using namespace Wendale::HostStandin;

namespace
{
	using MirelleRun = MirelleFixture;

	double At(Document const& document, int x, int y, int plane = 0)
	{
		return double(document.Get(x, y, plane)) / document.FullScale();
	}

	// Grey with a slanted step from 0.2 to 0.8 and a gentle ramp.
	Document Step(int width, int height, int16_t mode)
	{
		Document document(width, height, mode);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
				{
					double const v = (x + y / 3 < width / 2 ? 0.2 : 0.8) + 0.1 * y / height - 0.05 * k;
					document.Set(x, y, k, unsigned(v * document.FullScale()));
				}
		return document;
	}

	// The columns over which a row rises from 10% to 90% of its step.
	double RiseWidth(std::vector<double> const& row)
	{
		double const low = row.front(), high = row.back();
		int first = -1, last = -1;
		for (std::size_t x = 0; x < row.size(); ++x)
		{
			double const t = (row[x] - low) / (high - low);
			if (first < 0 && t > 0.1)
				first = int(x);
			if (last < 0 && t > 0.9)
				last = int(x);
		}
		return last - first;
	}
}

TEST(MirelleIdentity, NamesKeysAndAbout)
{
	XDovrelPlugin const plugin;
	EXPECT_EQ("Mirelle V2", plugin.GetProductName());
	EXPECT_EQ(WENDALE_PRODUCT_VERSION, plugin.GetVersionString());
	EXPECT_EQ(2, plugin.GetMajorVersion());
	EXPECT_FALSE(plugin.PluginIsBeta());
	char const* const keys[] = {"doV0", "doV1", "doV2", "doV3", "doV4"};
	for (int key = 0; key < 5; ++key)
		EXPECT_EQ(MakeKey(keys[key]), plugin.GetPluginPSKey(key)) << key;
	std::string const about = plugin.GetAboutString();
	std::string const paragraph = "\n\nMirelle creates realistic lens blur. For more information, see our website.";
	ASSERT_GT(about.size(), paragraph.size());
	EXPECT_EQ(paragraph, about.substr(about.size() - paragraph.size()));
}

TEST_F(MirelleRun, APointBecomesTheDiscOrTheDiffractionSpotOfTheCamera)
{
	// A single bright point at (48, 48), blurred at focus 12.
	auto blur = [](bool exif) {
		Document document(96, 96, kWPModeGrey16);
		document.Set(48, 48, 0, 32768);
		if (exif)
			document.SetEXIF(EXIFBlockBuilder::Camera(false).Build()); // f/2.8, 5 micrometres
		TestHost host(document, Replay(12.0, 0.0));
		EXPECT_EQ(kWPNoError, host.Run(*Mirelle()));
		EXPECT_TRUE(host.Problems().empty());
		return document;
	};
	Document const disc = blur(false), spot = blur(true);
	for (Document const* result : {&disc, &spot})
	{
		double energy = 0;
		for (int y = 0; y < 96; ++y)
			for (int x = 0; x < 96; ++x)
				energy += At(*result, x, y);
		EXPECT_NEAR(1.0, energy, 0.01);
	}
	// Without camera data the disc model: a disc of diameter 12 pixels.
	double inside = 0, outside = 0;
	int insideCount = 0;
	for (int y = 0; y < 96; ++y)
		for (int x = 0; x < 96; ++x)
		{
			double const v = At(disc, x, y);
			double const r = std::hypot(x - 48, y - 48);
			if (r < 4.5)
			{
				inside += v;
				++insideCount;
			}
			if (r > 8.0)
				outside = std::max(outside, v);
		}
	double const level = 1.0 / (M_PI * 36.0);
	EXPECT_NEAR(level, inside / insideCount, 0.15 * level);
	EXPECT_LT(outside, 0.05 * level);
	// With the camera's EXIF the diffraction model gives another spot.
	EXPECT_GT(std::fabs(At(spot, 48, 48) - At(disc, 48, 48)), 0.1 * level);
}

TEST_F(MirelleRun, FlatImagesStayFlat)
{
	struct Case
	{
		int16_t mode;
		std::vector<double> values;
	} const cases[] = {
		{kWPModeGrey, {0.6}}, {kWPModeGrey16, {0.3}}, {kWPModeRGB, {0.2, 0.5, 0.9}}, {kWPModeRGB16, {0.7, 0.1, 0.4}}};
	for (Case const& c : cases)
	{
		Document document = Flat(600, 500, c.mode, c.values);
		Document const original = document;
		// A grain of exactly 1e-5 adds nothing either.
		TestHost host(document, Replay(20.0, 1e-5));
		ASSERT_EQ(kWPNoError, host.Run(*Mirelle())) << c.mode;
		int worst = 0;
		for (int y = 0; y < 500; ++y)
			for (int x = 0; x < 600; ++x)
				for (int k = 0; k < document.Planes(); ++k)
					worst = std::max(worst, std::abs(int(document.Get(x, y, k)) - int(original.Get(x, y, k))));
		EXPECT_LE(worst, 1) << c.mode;
	}
}

TEST_F(MirelleRun, TiledResultMatchesOneTileOverTheOverlaps)
{
	// Focus 40: tiles of 1024 every 804 cells; a 900 x 300 image also fits one tile.
	for (int16_t mode : {kWPModeGrey, kWPModeRGB16})
	{
		Document document = Step(900, 300, mode);
		Document const original = document;
		{
			TestHost host(document, Replay(40.0, 0.0));
			ASSERT_EQ(kWPNoError, host.Run(*Mirelle()));
			ASSERT_EQ(2u, host.Commits().size());
		}

		Document reference = original;
		TestHost single(reference);
		std::vector<unsigned> whole;
		WithAlgorithm(single, 40.0, 0.0, [&](XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
			XPSLockedPixelBuffer buffer(XMathRectInt<2, int>(MakeVector(900, 300)), mode);
			XPSPixelMap map = buffer.GetPixelMap();
			algorithm.ProcessInToDstSelf(map, 0, parameters, false);
			for (int y = 0; y < 300; ++y)
				for (int x = 0; x < 900; ++x)
					for (int k = 0; k < reference.Planes(); ++k)
						whole.push_back(mode == kWPModeGrey ? map.GetRasterSpace8()[MakeVector(x, y, k)]
															: map.GetRasterSpace16()[MakeVector(x, y, k)]);
		});
		// The blur's faint far tails wrap around each tile: within one sample
		// level or a thousandth of full scale, below one 8-bit level.
		double worst = 0;
		double change = 0;
		std::size_t i = 0;
		for (int y = 0; y < 300; ++y)
			for (int x = 0; x < 900; ++x)
				for (int k = 0; k < document.Planes(); ++k, ++i)
				{
					worst = std::max(worst, std::fabs(At(document, x, y, k) - double(whole[i]) / document.FullScale()));
					change = std::max(change, std::fabs(At(document, x, y, k) - At(original, x, y, k)));
				}
		EXPECT_LE(worst, std::max(1.0 / document.FullScale(), 0.001) + 1e-9) << mode;
		EXPECT_GT(change, 0.2) << mode; // the step was blurred
	}
}

TEST_F(MirelleRun, AlphaPassesThroughAndASoftSelectionBlends)
{
	Document document = Step(300, 200, kWPModeRGB);
	Document blurred = document;
	{
		TestHost host(blurred, Replay(10.0, 0.0));
		ASSERT_EQ(kWPNoError, host.Run(*Mirelle()));
	}
	Document withAlpha(300, 200, kWPModeRGB, 1);
	Document masked = document;
	std::vector<uint8_t> mask(300 * 200, 0);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
		{
			for (int k = 0; k < 3; ++k)
				withAlpha.Set(x, y, k, document.Get(x, y, k));
			withAlpha.Set(x, y, 3, unsigned(x + y) % 256);
			mask[std::size_t(y * 300 + x)] = x >= 100 && x < 250 ? 128 : 0;
		}
	masked.SetSelection(mask);
	for (Document* target : {&withAlpha, &masked})
	{
		TestHost host(*target, Replay(10.0, 0.0));
		ASSERT_EQ(kWPNoError, host.Run(*Mirelle()));
		EXPECT_TRUE(host.Problems().empty());
	}
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
		{
			ASSERT_EQ(unsigned(x + y) % 256, withAlpha.Get(x, y, 3)) << x << "," << y;
			for (int k = 0; k < 3; ++k)
			{
				ASSERT_NEAR(int(blurred.Get(x, y, k)), int(withAlpha.Get(x, y, k)), 1);
				double const expected = mask[std::size_t(y * 300 + x)] == 0
											? document.Get(x, y, k)
											: (document.Get(x, y, k) * 127.0 + blurred.Get(x, y, k) * 128.0) / 255.0;
				ASSERT_NEAR(expected, masked.Get(x, y, k), 1.0) << x << "," << y;
			}
		}
}

TEST_F(MirelleRun, CancelAfterTwoTilesEndsSilentlyWithTwoTilesWritten)
{
	Document document = Step(1000, 300, kWPModeGrey);
	TestHost host(document, Replay(1.0, 0.02));
	// A grey tile reports its two steps and the tile's.
	host.AbortAfterProgressReports(6);
	EXPECT_EQ(kWPErrorReported, host.Run(*Mirelle()));
	EXPECT_EQ(2u, host.Commits().size());
	EXPECT_TRUE(host.Problems().empty());
}

TEST_F(MirelleRun, PreviewsBlurAsStronglyAsTheResult)
{
	// A 560 x 480 pane at level 0 is filtered a level down, from a 512 tile.
	Document document = Step(700, 600, kWPModeGrey);
	Document result = document;
	{
		TestHost host(result, Replay(16.0, 0.0));
		ASSERT_EQ(kWPNoError, host.Run(*Mirelle()));
	}
	XMathRectInt<2, int> const pane(MakeVector(70, 60), MakeVector(630, 540));
	Preview(document, 16.0, 0.0, pane, [&](XPSPixelMap& map, XDovrelAlgorithm&, XKestraneParameters&) {
		for (int y : {100, 300, 500})
		{
			std::vector<double> preview, full;
			for (int x = 250 - y / 3; x < 450 - y / 3; ++x)
			{
				preview.push_back(map.GetRasterSpace8()[MakeVector(x, y, 0)] / 255.0);
				full.push_back(At(result, x, y));
			}
			EXPECT_NEAR(RiseWidth(full), RiseWidth(preview), 3.0) << y;
			EXPECT_GT(RiseWidth(full), 8.0);
		}
	});
}

TEST_F(MirelleRun, APreviewsFilterIsNotReusedForFullProcessing)
{
	// The pane is filtered a level down from a 512 tile; full processing at
	// the default focus uses 512 tiles too.
	Document document = Step(700, 600, kWPModeGrey);
	XMathRectInt<2, int> const pane(MakeVector(70, 60), MakeVector(630, 540));
	Preview(document, 1.0, 0.0, pane, [&](XPSPixelMap&, XDovrelAlgorithm& algorithm, XKestraneParameters& parameters) {
		boost::shared_ptr<XFilterThatUsesAnOTF> const preview = algorithm.GetFilter();
		ASSERT_EQ(MakeVector(512, 512), preview->GetTileSize());
		XPSLockedPixelBuffer first(XMathRectInt<2, int>(MakeVector(446, 446)), kWPModeGrey);
		XPSPixelMap map = first.GetPixelMap();
		algorithm.ProcessInToDstSelf(map, 0, parameters, false);
		boost::shared_ptr<XFilterThatUsesAnOTF> const full = algorithm.GetFilter();
		EXPECT_NE(preview, full);
		// The next full-processing tile reuses it.
		XPSLockedPixelBuffer second(XMathRectInt<2, int>(MakeVector(446, 0), MakeVector(700, 446)), kWPModeGrey);
		map = second.GetPixelMap();
		algorithm.ProcessInToDstSelf(map, 0, parameters, false);
		EXPECT_EQ(full, algorithm.GetFilter());
	});
}
