// Whole runs of the test bundle, loaded by dlopen: tiles through advance-state, committed
// output, selection, descriptors, abort and refused memory.
#include "GradientDocument.h"
#include "HostStandin.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace Wendale::TestSupport
{
	using namespace HostStandin;

	namespace
	{

		// The bundle is loaded once per process, on first call, from the directory the build
		// defines, and every test shares that one loaded instance.
		std::shared_ptr<PluginBundle> InvertBundle()
		{
			static std::shared_ptr<PluginBundle> bundle =
				PluginBundle::Load(std::string(TEST_BUNDLES_DIR) + "/TestInvert.plugin");
			return bundle;
		}

		// Builds the descriptor in the form the plug-in records it: keys "tiN0" to "tiN3" carry
		// the tile size, the amount, the extra flag and the label.
		Descriptor Parameters(int32_t tileSize, double amount, bool extra, std::string const& label)
		{
			Descriptor descriptor;
			descriptor.Set(MakeKey("tiN0"), tileSize);
			descriptor.Set(MakeKey("tiN1"), amount);
			descriptor.Set(MakeKey("tiN2"), extra);
			descriptor.Set(MakeKey("tiN3"), label);
			return descriptor;
		}

		TEST(InvertBundleRun, EightBitRGBWithASelectionChangesExactlyTheSelectedPixels)
		{
			Document document = GradientDocument(150, 90, kWPModeRGB);
			Document const original = document;
			// A mask value of 0 leaves a pixel alone and 255 selects it fully; the rectangle x
			// 30..139, y 20..69 is selected.
			std::vector<uint8_t> mask(150 * 90, 0);
			for (int y = 20; y < 70; ++y)
				for (int x = 30; x < 140; ++x)
					mask[y * 150 + x] = (x == 30) ? 128 : 255; // a half-selected left column
			document.SetSelection(mask);

			TestHost host(document);
			ASSERT_EQ(kWPNoError, host.Run(*InvertBundle()));
			for (int y = 0; y < 90; ++y)
			{
				for (int x = 0; x < 150; ++x)
				{
					for (int k = 0; k < 3; ++k)
					{
						unsigned const before = original.Get(x, y, k);
						unsigned const m = document.SelectionAt(x, y);
						// Blends each value with its inverse, weighted by the mask, and the +127
						// rounds the division. For example, before 100 and m 128 give (12700 +
						// 19840 + 127) / 255 = 128; m 0 gives before, and m 255 gives 255 -
						// before.
						unsigned const expected = (before * (255 - m) + (255 - before) * m + 127) / 255;
						ASSERT_EQ(expected, document.Get(x, y, k)) << x << ", " << y << ", " << k;
					}
				}
			}
			// Tiles of 64 over the selection's bounds [(30, 20), (140, 70)), in raster order.
			ASSERT_EQ(2u, host.Commits().size());
			// The selection spans 110 columns and 50 rows, so tiles of 64 give one row of two
			// tiles: 30..94, then 94..140.
			EXPECT_EQ(30, host.Commits()[0].left);
			EXPECT_EQ(94, host.Commits()[0].right);
			EXPECT_EQ(140, host.Commits()[1].right);
			EXPECT_EQ(0, host.Record().filterRect.right); // the plug-in zeroed the rectangles
			// Every host buffer the plug-in took has been given back.
			EXPECT_EQ(0, host.Buffers().live);
			EXPECT_TRUE(host.Problems().empty());
			ASSERT_TRUE(host.RecordedDescriptor());
			// With no descriptor supplied, the plug-in records its defaults.
			EXPECT_EQ(Parameters(64, 1.0, false, "invert"), *host.RecordedDescriptor());
		}

		TEST(InvertBundleRun, SixteenBitGreyWithAnExtraChannelAndBigDocumentCoordinates)
		{
			// A 70 by 40 grey image of 16 bits with one extra channel; only channel 0 is expected
			// to change.
			Document document = GradientDocument(70, 40, kWPModeGrey16, 1);
			Document const original = document;
			HostOptions options = TestHostOptions();
			options.bigDocument = true;
			options.playInfo = kWPPlaySilent;
			options.descriptor = Parameters(32, 1.0, false, "grey");
			TestHost host(document, options);
			ASSERT_EQ(kWPNoError, host.Run(*InvertBundle()));
			for (int y = 0; y < 40; ++y)
			{
				for (int x = 0; x < 70; ++x)
				{
					// In this mode, full scale is 32768, so a full inversion maps v to 32768 - v.
					ASSERT_EQ(32768 - original.Get(x, y, 0), document.Get(x, y, 0));
					ASSERT_EQ(original.Get(x, y, 1), document.Get(x, y, 1)); // the extra channel is kept
				}
			}
			// The big-document option makes the plug-in report that it uses 32-bit coordinates.
			EXPECT_EQ(1, host.BigDocumentData().pluginUsing32BitCoordinates);
			// Tiles of 32 over 70 by 40 give 3 columns and 2 rows of tiles, so 6 commits.
			EXPECT_EQ(3u * 2u, host.Commits().size());
			EXPECT_EQ(0, host.BigDocumentData().filterRect.right);
			EXPECT_EQ(0, host.Record().filterRect.right);
			EXPECT_TRUE(host.Problems().empty());
		}

		TEST(InvertBundleRun, AReplayedDescriptorDrivesTheRunAndIsRecordedAgain)
		{
			Document const original = GradientDocument(40, 30, kWPModeRGB, 1);
			Descriptor const replayed = Parameters(16, 0.5, true, "replayed");
			HostOptions options = TestHostOptions();
			// Playing without a dialog makes the supplied descriptor set the run's parameters.
			options.playInfo = kWPPlayWithoutDialog;
			options.descriptor = replayed;
			std::string recordedText;
			{
				Document document = original;
				TestHost host(document, options);
				ASSERT_EQ(kWPNoError, host.Run(*InvertBundle()));
				// Tiles of 16 over 40 by 30 give 3 columns and 2 rows of tiles.
				EXPECT_EQ(3u * 2u, host.Commits().size()); // tiles of 16
				for (int k = 0; k < 4; ++k) // half-way to the inverse, the extra channel too
					EXPECT_EQ(128u, document.Get(5, 5, k));
				ASSERT_TRUE(host.RecordedDescriptor());
				EXPECT_EQ(replayed, *host.RecordedDescriptor());
				// The recorded descriptor is kept as text so that the second run replays it.
				recordedText = host.RecordedDescriptor()->ToText();
			}
			// The recorded action replays to the same parameters.
			options.descriptor = Descriptor::FromText(recordedText);
			// The second run starts from a fresh copy of the unfiltered image.
			Document document = original;
			TestHost host(document, options);
			ASSERT_EQ(kWPNoError, host.Run(*InvertBundle()));
			EXPECT_EQ(3u * 2u, host.Commits().size());
			EXPECT_EQ(replayed, *host.RecordedDescriptor());
		}

		TEST(InvertBundleRun, AnAbortAfterTwoTilesLeavesExactlyTwoTilesWritten)
		{
			Document document = GradientDocument(200, 100, kWPModeRGB); // 4 x 2 tiles of 64
			Document const original = document;
			TestHost host(document);
			// The host answers abort once two progress reports have arrived.
			host.AbortAfterProgressReports(2);
			EXPECT_EQ(kWPErrorReported, host.Run(*InvertBundle()));
			ASSERT_EQ(2u, host.Commits().size());
			// Only the host's destination shows the written tiles; the caller's document is
			// unchanged.
			EXPECT_TRUE(document.SamePixelsAs(original)); // the host keeps the document as it was
			Document const& written = host.Destination();
			for (int y = 0; y < 100; ++y)
				for (int x = 0; x < 200; ++x)
				{
					// In raster order, the first two tiles of 64 cover x 0..127 and y 0..63.
					bool const inFirstTwoTiles = x < 128 && y < 64;
					unsigned const before = original.Get(x, y, 0);
					ASSERT_EQ(inFirstTwoTiles ? 255 - before : before, written.Get(x, y, 0)) << x << ", " << y;
				}
			EXPECT_EQ(2u, host.ProgressReports().size());
			EXPECT_EQ(0, host.Buffers().live);
		}

		TEST(InvertBundleRun, RefusedHostMemoryEndsTheRunWithTheHostsStatus)
		{
			Document document = GradientDocument(20, 20, kWPModeGrey);
			Document const original = document;
			TestHost host(document);
			// A limit of 0 refuses the very first allocation, so exactly one refusal is counted.
			host.RefuseAllocationsAfter(0);
			// The run ends with the host's out-of-memory status, and nothing is committed.
			EXPECT_EQ(kWPOutOfMemory, host.Run(*InvertBundle()));
			EXPECT_TRUE(host.Commits().empty());
			EXPECT_TRUE(document.SamePixelsAs(original));
			EXPECT_EQ(1, host.Buffers().refusals);
		}

		TEST(InvertBundleRun, TheAboutBoxOpensItsAddressThroughTheFileListSuite)
		{
			Document document(1, 1, kWPModeGrey);
			TestHost host(document);
			std::vector<std::string> opened;
			host.SetURLOpener([&opened](std::string const& address) {
				opened.push_back(address);
				return true;
			});
			EXPECT_EQ(kWPNoError, host.Call(*InvertBundle(), kWPSelectorAbout));
			EXPECT_EQ((std::vector<std::string>{"https://example.com/test-invert"}), opened);
			EXPECT_EQ(opened, host.OpenedURLs());
			EXPECT_TRUE(host.Problems().empty());
			// Selector 6 is not one the bundle answers, so it is refused as a bad selector.
			EXPECT_EQ(kWPBadSelector, host.Call(*InvertBundle(), 6));
		}

	} // namespace
} // namespace Wendale::TestSupport
