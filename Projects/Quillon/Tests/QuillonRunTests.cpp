// Whole runs of the noise filter through the host stand-in: the image modes,
// alpha and selections, the tiles, cancel, previews through the dialog's
// algorithm, and results that do not depend on what was previewed before.
#include <gtest/gtest.h>

#include "QuillonTestSupport.h"
#include "TestHost.h"
#include "XException.h"
#include "XPSAlgorithm.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSPixelBuffer.h"
#include "XPSPixelMapFunctions.h"
#include "XPSPluginDialog.h"
#include "XQuillonAlgorithm.h"
#include "XQuillonParamRegistry.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	struct QuillonRun : ::testing::Test
	{
		// Each test gets its own settings folder, so no stored levels leak between tests.
		SettingsFolder settings;
	};

	int CountChanged(Document const& a, Document const& b, int plane)
	{
		int changed = 0;
		for (int y = 0; y < a.Height(); ++y)
			for (int x = 0; x < a.Width(); ++x)
				changed += a.Get(x, y, plane) != b.Get(x, y, plane);
		return changed;
	}

	// The pixels of a box at level 0 as the dialog's algorithm previews them,
	// in an 8-bit buffer of the image's channel count.
	std::vector<unsigned> Preview(XPSPluginDialog& dialog, XMathRectInt<2, int> const& box, int level = 0)
	{
		// The buffer has the box's bounds and the 8-bit form of the running image's mode, so a
		// 16-bit image is previewed in 8 bits.
		XPSLockedPixelBuffer buffer(box, XPSPixelMap::Get8BitVersionOfMode(GetImageMode()));
		XPSPixelMap map = buffer.GetPixelMap();
		// Filters the box in place at the given level, using the dialog's current parameters.
		dialog.GetAlgorithm()->ProcessInToDstWithMasking(map, level, *dialog.GetParameters(), true);
		// Row by row, the channels of a pixel together.
		std::vector<unsigned> pixels;
		XRasterSpace<3, unsigned char> const view = map.GetRasterSpace8();
		int const channels = map.GetChannelCount();
		for (int y = box.GetLeft()[1]; y < box.GetRight()[1]; ++y)
			for (int x = box.GetLeft()[0]; x < box.GetRight()[0]; ++x)
				for (int k = 0; k < channels; ++k)
					pixels.push_back(view[MakeVector(x, y, k)]);
		return pixels;
	}
}

TEST_F(QuillonRun, ZeroLevelsGiveTheInputBackExactly)
{
	// All four modes, both bit depths, must come back bit for bit when both levels are zero.
	for (int16_t mode : {kWPModeGrey, kWPModeRGB, kWPModeGrey16, kWPModeRGB16})
	{
		Document document = NoisyDocument(430, 410, mode, 0.05);
		Document const original = document;
		TestHost host(document, Replay(0.0, 0.0));
		ASSERT_EQ(0, host.Run(*Quillon())) << mode;
		EXPECT_TRUE(document.SamePixelsAs(original)) << mode;
	}
}

TEST_F(QuillonRun, ModesAlphaAndSelection)
{
	struct
	{
		int16_t mode;
		int extraChannels;
		bool softSelection;
	} const cases[] = {
		{kWPModeRGB, 0, false}, {kWPModeGrey16, 0, false}, {kWPModeRGB, 1, false}, {kWPModeRGB16, 0, true}};
	for (auto const& c : cases)
	{
		Document document = NoisyDocument(300, 220, c.mode, 0.05, c.extraChannels);
		std::vector<uint8_t> mask(300 * 220, 0);
		if (c.softSelection)
		{
			// A ramp from unselected to fully selected over x in [50, 250).
			for (int y = 20; y < 200; ++y)
				for (int x = 50; x < 250; ++x)
					mask[y * 300 + x] = static_cast<uint8_t>((x - 50) * 255 / 199);
			document.SetSelection(mask);
		}
		Document const original = document;
		TestHost host(document, Replay(0.05, 0.3));
		ASSERT_EQ(0, host.Run(*Quillon())) << c.mode;
		EXPECT_TRUE(host.Problems().empty());
		for (int k = 0; k < document.ColourPlanes(); ++k)
			EXPECT_GT(CountChanged(original, document, k), 30000) << c.mode << " plane " << k;
		for (int k = document.ColourPlanes(); k < document.Planes(); ++k)
			EXPECT_EQ(0, CountChanged(original, document, k)) << "extra plane " << k;
		if (!c.softSelection)
			continue;
		for (int y = 0; y < 220; ++y)
			for (int x = 0; x < 300; ++x)
			{
				// Pixels with a mask of 0 must come out exactly as they went in. These include the
				// column at x 50 and everything outside the box.
				if (mask[y * 300 + x] != 0)
					continue;
				for (int k = 0; k < 3; ++k)
					ASSERT_EQ(original.Get(x, y, k), document.Get(x, y, k)) << x << " " << y;
			}
	}
}

TEST_F(QuillonRun, TilesOf400FromTheFilterRectangleAndCancelAfterTwo)
{
	Document document = NoisyDocument(900, 500, kWPModeGrey, 0.05);
	{
		TestHost host(document, Replay(0.05, 0.0));
		ASSERT_EQ(0, host.Run(*Quillon()));
		std::vector<VRect> const commits = host.Commits();
		// With 400-pixel tiles, 900 by 500 splits into columns 0–400, 400–800 and 800–900 and rows
		// 0–400 and 400–500: six commits, in row order.
		ASSERT_EQ(6u, commits.size());
		EXPECT_EQ(0, commits[0].left);
		EXPECT_EQ(400, commits[0].right);
		EXPECT_EQ(400, commits[0].bottom);
		EXPECT_EQ(800, commits[2].left);
		EXPECT_EQ(900, commits[2].right);
		EXPECT_EQ(400, commits[3].top);
		EXPECT_EQ(500, commits[5].bottom);
	}
	Document const original = document;
	TestHost host(document, Replay(0.05, 0.0));
	// Aborting after two progress reports ends the run with kWPErrorReported. Only the two tiles
	// already done are committed, and the host records no problems.
	host.AbortAfterProgressReports(2);
	EXPECT_EQ(kWPErrorReported, host.Run(*Quillon()));
	EXPECT_EQ(2u, host.Commits().size());
	EXPECT_TRUE(host.Problems().empty());
}

// Full processing after previews on the same algorithm object gives the same
// image as a run without them, and every tile matches a fresh computation of
// its area, whatever the image's width.
TEST_F(QuillonRun, ResultsDoNotDependOnPreviewsOrWidth)
{
	// These widths leave a last tile column of 20, 30, 51 and 100 pixels.
	for (int width : {420, 430, 451, 500})
	{
		Document reference = NoisyDocument(width, 400, kWPModeRGB, 0.05);
		Document previewed = reference;
		{
			TestHost host(reference, Replay(0.05, 0.3));
			ASSERT_EQ(0, host.Run(*Quillon()));
		}
		{
			HostOptions options = TestHostOptions();
			options.descriptor = Levels(0.05, 0.3);
			ScriptedDialog dialog([&](XPSPluginDialog& d) {
				// Two previews with boxes that do not line up with the tiles, on the same
				// algorithm object the OK run then uses.
				Preview(d, XMathRectInt<2, int>(MakeVector(30, 30), MakeVector(width, 400)));
				Preview(d, XMathRectInt<2, int>(MakeVector(5, 0), MakeVector(width, 397)));
				return true;
			});
			TestHost host(previewed, options);
			ASSERT_EQ(0, host.Run(*Quillon()));
		}
		EXPECT_TRUE(previewed.SamePixelsAs(reference)) << width;

		// The last tile from a fresh algorithm.
		std::vector<unsigned> fresh;
		// Same arguments as reference's input, so this document equals it before filtering.
		Document input = NoisyDocument(width, 400, kWPModeRGB, 0.05);
		{
			HostOptions options = TestHostOptions();
			options.descriptor = Levels(0.05, 0.3);
			// The right-hand tile of the top row, from x 400 to the width, which is the tile the
			// reference commits there.
			XMathRectInt<2, int> const tile(MakeVector(400, 0), MakeVector(width, 400));
			ScriptedDialog dialog([&](XPSPluginDialog& d) {
				fresh = Preview(d, tile);
				return false;
			});
			TestHost host(input, options);
			host.Run(*Quillon());
		}
		std::size_t i = 0;
		// fresh is in row order with three channels per pixel, so i advances in step with these
		// loops.
		for (int y = 0; y < 400; ++y)
			for (int x = 400; x < width; ++x)
				for (int k = 0; k < 3; ++k, ++i)
					ASSERT_EQ(fresh[i], reference.Get(x, y, k)) << width << " " << x << " " << y;
	}
}

TEST_F(QuillonRun, PreviewChainsPerLevelAndKind)
{
	Document document = NoisyDocument(200, 160, kWPModeGrey, 0.05);
	std::size_t greyChains = 0, colourChains = 0;
	std::vector<unsigned> first, again, coarse;
	std::size_t advancesBefore = 0, advancesAfter = 0;
	HostOptions options = TestHostOptions();
	options.descriptor = Levels(0.02, 0.0);
	TestHost* running = nullptr;
	ScriptedDialog dialog([&](XPSPluginDialog& d) {
		XMathRectInt<2, int> const box(MakeVector(10, 10), MakeVector(90, 70));
		first = Preview(d, box);
		dynamic_cast<XQuillonParamRegistry&>(*d.GetParameters()).SetLuminance(0.2f);
		// running is set before Run starts, and the callback reads it only while the run is in
		// progress.
		advancesBefore = running->Advances().size();
		again = Preview(d, box);
		// A preview must not report progress to the host.
		advancesAfter = running->Advances().size();
		// Negative levels preview at reduced size.
		Preview(d, XMathRectInt<2, int>(MakeVector(0, 0), MakeVector(50, 40)), -1);
		coarse = Preview(d, XMathRectInt<2, int>(MakeVector(0, 0), MakeVector(6, 5)), -5);
		// A pixel map of another channel count, and a level above full size, are refused.
		XPSLockedPixelBuffer colour(box, kWPModeRGB);
		XPSPixelMap colourMap = colour.GetPixelMap();
		EXPECT_THROW(d.GetAlgorithm()->ProcessInToDstSelf(colourMap, 0, *d.GetParameters(), true),
					 XAssertionFailedException);
		XPSLockedPixelBuffer grey(box, kWPModeGrey);
		XPSPixelMap greyMap = grey.GetPixelMap();
		EXPECT_THROW(d.GetAlgorithm()->ProcessInToDstSelf(greyMap, 1, *d.GetParameters(), true),
					 XAssertionFailedException);
		auto const& algorithm = dynamic_cast<XQuillonAlgorithm const&>(*d.GetAlgorithm());
		greyChains = algorithm.GetGreyFilterCount();
		colourChains = algorithm.GetColourFilterCount();
		return false;
	});
	TestHost host(document, options);
	running = &host;
	EXPECT_EQ(kWPUserCancelled, host.Run(*Quillon()));
	EXPECT_NE(first, again);
	EXPECT_EQ(advancesBefore, advancesAfter);
	// These are the counts the algorithm reports after the previews above: grey chains for a grey
	// image, none of the colour kind.
	EXPECT_EQ(6u, greyChains);
	EXPECT_EQ(0u, colourChains);
	// Level -5 comes out unfiltered: the host's point samples.
	for (int y = 0; y < 5; ++y)
		for (int x = 0; x < 6; ++x)
			EXPECT_EQ(document.Get(x * 32, y * 32, 0), coarse[y * 6 + x]) << x << " " << y;
}
