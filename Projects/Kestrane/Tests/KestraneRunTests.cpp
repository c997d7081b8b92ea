// Whole runs of Kestrane in the host stand-in: its identity, the restoration
// of images blurred by the lens-blur filter's own model, colour, alpha, a soft
// selection and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "KestraneTestSupport.h"
#include "LinkedPlugin.h"
#include "ProductVersion.h"
#include "TestHost.h"
#include "XException.h"
#include "XKestraneAlgorithm.h"
#include "XKestranePlugin.h"
#include "XPSFilterRecordLock.h"
#include "XPSPixelBuffer.h"

using namespace Wendale::TestSupport;
using namespace Wendale::HostStandin;

namespace
{
	using KestraneRun = KestraneFixture;
}

TEST(KestraneIdentity, NamesKeysAndAbout)
{
	XKestranePlugin const plugin;
	EXPECT_EQ("Kestrane V2", plugin.GetProductName());
	EXPECT_EQ(WENDALE_PRODUCT_VERSION, plugin.GetVersionString());
	EXPECT_EQ(2, plugin.GetMajorVersion());
	EXPECT_FALSE(plugin.PluginIsBeta());
	char const* const keys[] = {"keS0", "keS1", "keS2", "keS3", "keS4"};
	for (int key = 0; key < 5; ++key)
		EXPECT_EQ(MakeKey(keys[key]), plugin.GetPluginPSKey(key)) << key;
	EXPECT_THROW(plugin.GetPluginPSKey(5), XAssertionFailedException);
	EXPECT_THROW(plugin.GetPluginPSKey(-1), XAssertionFailedException);
	std::string const about = plugin.GetAboutString();
	std::string const paragraph = "\n\nKestrane corrects focus blur and pre-sharpens to perfection. For more "
								  "information, see https://wendale.example.com.";
	ASSERT_GT(about.size(), paragraph.size());
	EXPECT_EQ(paragraph, about.substr(about.size() - paragraph.size()));
}

// A texture blurred by the lens-blur filter at a focus amount comes back
// sharper when deblurred at the same amount: the PSNR against the sharp
// original gains at least the stated dB (measured on 320 x 256 16-bit grey:
// 26.98 -> 33.90 dB at 2, 21.51 -> 24.06 at 5, 18.42 -> 21.25 at 10; RGB at 2:
// 28.74 -> 35.31 dB in 16 bits, 28.74 -> 35.26 dB in 8 bits).
TEST_F(KestraneRun, RestoresImagesBlurredAtTheSameFocusAmount)
{
	struct Case
	{
		int16_t mode;
		double focus;
		double gain; // dB, at least
	} const cases[] = {{kWPModeGrey16, 2.0, 5.0},
					   {kWPModeGrey16, 5.0, 2.0},
					   {kWPModeGrey16, 10.0, 2.0},
					   {kWPModeRGB16, 2.0, 5.0},
					   {kWPModeRGB, 2.0, 5.0}};
	for (Case const& c : cases)
	{
		Document const sharp = Texture(320, 256, c.mode);
		Document const blurred = BlurredByMirelle(sharp, c.focus);
		Document restored = blurred;
		TestHost host(restored, Replay(c.focus));
		ASSERT_EQ(kWPNoError, host.Run(*Kestrane())) << c.focus;
		EXPECT_TRUE(host.Problems().empty());
		double const before = PSNR(blurred, sharp, 8), after = PSNR(restored, sharp, 8);
		std::printf("mode %d, focus %.0f: PSNR blurred %.2f dB, restored %.2f dB\n", c.mode, c.focus, before, after);
		EXPECT_GE(after - before, c.gain) << c.mode << ", " << c.focus;
	}
}

// Flat images come out as they went in, grey, black, white and a colour (one
// whose channels leave room to move: the luminance change is held back where
// a channel would leave the range): the deconvolution keeps the brightness
// (16-bit within one level, for the rounding of the float luminance). Each
// run deconvolves one tile of 256 x 256.
TEST_F(KestraneRun, FlatImagesComeOutUnchanged)
{
	struct Case
	{
		int16_t mode;
		double colour[3];
	} const cases[] = {{kWPModeGrey, {0.5, 0.5, 0.5}},
					   {kWPModeGrey16, {0.0, 0.0, 0.0}},
					   {kWPModeGrey16, {1.0, 1.0, 1.0}},
					   {kWPModeRGB, {0.8, 0.5, 0.2}},
					   {kWPModeRGB16, {0.8, 0.5, 0.2}}};
	for (Case const& c : cases)
	{
		Document flat(48, 40, c.mode);
		for (int y = 0; y < flat.Height(); ++y)
			for (int x = 0; x < flat.Width(); ++x)
				for (int k = 0; k < flat.Planes(); ++k)
					flat.Set(x, y, k, unsigned(c.colour[k] * flat.FullScale() + 0.5));
		Document restored = flat;
		TestHost host(restored, Replay(2.0));
		ASSERT_EQ(kWPNoError, host.Run(*Kestrane()));
		int const tolerance = flat.BytesPerSample() == 1 ? 0 : 1;
		for (int y = 0; y < flat.Height(); ++y)
			for (int x = 0; x < flat.Width(); ++x)
				for (int k = 0; k < flat.Planes(); ++k)
					ASSERT_NEAR(int(flat.Get(x, y, k)), int(restored.Get(x, y, k)), tolerance)
						<< "mode " << c.mode << ", colour " << c.colour[0] << " " << c.colour[1] << " " << c.colour[2]
						<< ", at " << x << "," << y << "," << k;
	}
}

// Colour images keep their colour: only the luminance changes, so the
// differences between the channels stay (up to rounding and clipping). Alpha
// passes through, and a soft selection blends the result with the original.
TEST_F(KestraneRun, ColourAlphaAndSoftSelection)
{
	Document const sharp = Texture(300, 200, kWPModeRGB, 1);
	Document blurred = BlurredByMirelle(sharp, 3.0);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
			blurred.Set(x, y, 3, unsigned(x + y) % 256);
	Document withAlpha = blurred;
	Document masked = blurred;
	std::vector<uint8_t> mask(300 * 200, 0);
	for (int y = 0; y < 200; ++y)
		for (int x = 100; x < 250; ++x)
			mask[std::size_t(y * 300 + x)] = 128;
	masked.SetSelection(mask);
	for (Document* target : {&withAlpha, &masked})
	{
		TestHost host(*target, Replay(3.0));
		ASSERT_EQ(kWPNoError, host.Run(*Kestrane()));
		EXPECT_TRUE(host.Problems().empty());
	}
	int unclipped = 0, changed = 0;
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
		{
			ASSERT_EQ(unsigned(x + y) % 256, withAlpha.Get(x, y, 3)) << x << "," << y;
			int const r = int(withAlpha.Get(x, y, 0)), g = int(withAlpha.Get(x, y, 1)), b = int(withAlpha.Get(x, y, 2));
			if (std::min({r, g, b}) > 0 && std::max({r, g, b}) < 255)
			{
				++unclipped;
				EXPECT_NEAR(r - g, int(blurred.Get(x, y, 0)) - int(blurred.Get(x, y, 1)), 2) << x << "," << y;
				EXPECT_NEAR(g - b, int(blurred.Get(x, y, 1)) - int(blurred.Get(x, y, 2)), 2) << x << "," << y;
			}
			changed += r != int(blurred.Get(x, y, 0));
			for (int k = 0; k < 3; ++k)
			{
				double const expected = mask[std::size_t(y * 300 + x)] == 0
											? blurred.Get(x, y, k)
											: (blurred.Get(x, y, k) * 127.0 + withAlpha.Get(x, y, k) * 128.0) / 255.0;
				ASSERT_NEAR(expected, masked.Get(x, y, k), 1.0) << x << "," << y;
			}
		}
	EXPECT_GT(unclipped, 300 * 200 / 2);
	EXPECT_GT(changed, 300 * 200 / 4);
}

// A larger threshold keeps more of the input where edges are weak; threshold 0
// is the plain deconvolution.
TEST_F(KestraneRun, ThresholdKeepsTheInputInFlatAreas)
{
	Document const blurred = BlurredByMirelle(Texture(256, 256, kWPModeGrey), 3.0);
	Document plain = blurred, thresholded = blurred;
	for (auto run : {std::make_pair(&plain, 0.0), std::make_pair(&thresholded, 0.75)})
	{
		TestHost host(*run.first, Replay(3.0, run.second));
		ASSERT_EQ(kWPNoError, host.Run(*Kestrane()));
	}
	double const distancePlain = PSNR(plain, blurred, 0), distanceThresholded = PSNR(thresholded, blurred, 0);
	std::printf("PSNR to the input: threshold 0 %.2f dB, 0.75 %.2f dB\n", distancePlain, distanceThresholded);
	EXPECT_GT(distanceThresholded, distancePlain + 3.0);
}

TEST_F(KestraneRun, CancelAfterTwoTilesEndsSilentlyWithTwoTilesWritten)
{
	Document document = Texture(1200, 300, kWPModeGrey);
	TestHost host(document, Replay(1.0));
	// A tile reports its 32 deconvolution steps and its own.
	host.AbortAfterProgressReports(2 * 33);
	EXPECT_EQ(kWPErrorReported, host.Run(*Kestrane()));
	EXPECT_EQ(2u, host.Commits().size());
	EXPECT_TRUE(host.Problems().empty());
}

// The deconvolved luminance is cached: moving only the threshold between two
// previews of one area reruns the blend only; a new focus amount or an area
// outside the cached box deconvolves again.
TEST_F(KestraneRun, PreviewsDeconvolveOncePerAreaAndFocus)
{
	Document document = Texture(300, 240, kWPModeRGB);
	TestHost host(document);
	short const result = CallStart(host, [&](FilterRecord& record) -> short {
		XPSFilterRecordLock lock(&record, kWPSelectorStart);
		XKestraneAlgorithm algorithm;
		XKestraneParameters parameters;
		parameters.SetFocusAdjustment(3.0f);
		algorithm.SetIsAutomation(parameters, false);
		XMathRectInt<2, int> const pane(MakeVector(20, 20), MakeVector(120, 100));
		struct Step
		{
			float focus, threshold;
			XMathRectInt<2, int> area;
			unsigned deconvolutions;
		} const steps[] = {{3.0f, 0.0f, pane, 1},
						   {3.0f, 0.5f, pane, 1},
						   {3.0f, 0.2f, pane, 1},
						   {4.0f, 0.2f, pane, 2},
						   {4.0f, 0.2f, XMathRectInt<2, int>(MakeVector(200, 150), MakeVector(300, 240)), 3}};
		for (Step const& s : steps)
		{
			parameters.SetFocusAdjustment(s.focus);
			parameters.SetThresholdVariable(s.threshold);
			XPSLockedPixelBuffer buffer(s.area, document.Mode());
			XPSPixelMap map = buffer.GetPixelMap();
			algorithm.ProcessInToDstSelf(map, 0, parameters, true);
			EXPECT_EQ(s.deconvolutions, algorithm.GetDeconvolutionCount()) << s.focus << " " << s.threshold;
		}
		return 0;
	});
	EXPECT_EQ(0, result);
}
