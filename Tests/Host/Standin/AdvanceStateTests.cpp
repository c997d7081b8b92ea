// What advance-state delivers and commits: rectangles at levels by point sampling,
// stable buffers, committed output, the selection and the coordinate widths.
#include "LinkedPlugin.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Wendale::TestSupport
{
	using namespace HostStandin;

	namespace
	{

		// 20 * 12 = 240 pixels, so every position value, at most 19 + 20 * 11 = 239, fits in one
		// 8-bit sample.
		int const width = 20, height = 12;

		// Grey 8-bit pixels that name their own position.
		unsigned PositionValue(int x, int y)
		{
			// For example, (8, 0) gives 8 and (2, 1) gives 22. A delivered byte therefore tells
			// exactly which source pixel it was sampled from.
			return static_cast<unsigned>(x + width * y);
		}

		Document PositionDocument()
		{
			Document document(width, height, kWPModeGrey);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					document.Set(x, y, 0, PositionValue(x, y));
			return document;
		}

		// Every value is 1 + (7x + 3y) % 255, so it is never 0 and every pixel is selected to some
		// degree. For example, (1, 1) gives 11.
		std::vector<uint8_t> PositionMask()
		{
			std::vector<uint8_t> mask(width * height);
			for (int y = 0; y < height; ++y)
				for (int x = 0; x < width; ++x)
					mask[y * width + x] = static_cast<uint8_t>(1 + (x * 7 + y * 3) % 255);
			return mask;
		}

		// Arguments come as left, top, right, bottom but Rect is built in top, left, bottom, right
		// order, narrowed to 16 bits.
		Rect MakeRect(int left, int top, int right, int bottom)
		{
			return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
		}

		// Reads a one-byte sample at column x of row y, stepping rows by rowBytes. The tests check
		// column bytes of 1 before relying on this.
		uint8_t Byte(void const* data, int32_t rowBytes, int x, int y)
		{
			return static_cast<uint8_t const*>(data)[y * rowBytes + x];
		}

		struct LevelCase
		{
			int level;
			Rect request; // in the level's coordinates
		};

		// Level -n is asked for with the rate kWPRateLevel0 << n. Pixel (x, y) of the request must
		// come from source pixel (x * 2^n, y * 2^n). For example, at level -1, request pixel (9,
		// 5) comes from source pixel (18, 10).
		TEST(AdvanceState, DeliversInputAndMaskAtTheLevelByPointSampling)
		{
			Document document = PositionDocument();
			document.SetSelection(PositionMask());
			LevelCase const cases[] = {
				{0, MakeRect(3, 2, 7, 5)},
				{-1, MakeRect(1, 1, 10, 6)}, // the level's image is 10 x 6
				{-3, MakeRect(0, 0, 2, 1)}, // floor(20 / 8) x floor(12 / 8)
			};
			for (LevelCase const& c : cases)
			{
				SCOPED_TRACE("level " + std::to_string(c.level));
				TestHost host(document);
				short result = CallStart(host, [&](FilterRecord& record) -> short {
					record.inRect = record.maskRect = c.request;
					record.inputRate = record.maskRate = kWPRateLevel0 << -c.level;
					EXPECT_EQ(kWPNoError, record.advanceState());
					EXPECT_EQ(1, record.inColumnBytes);
					EXPECT_EQ(1, record.inPlaneBytes);
					// The step between sampled source pixels: 1, 2 or 8 for the three cases.
					int const f = 1 << -c.level;
					for (int y = c.request.top; y < c.request.bottom; ++y)
					{
						for (int x = c.request.left; x < c.request.right; ++x)
						{
							int const ix = x - c.request.left, iy = y - c.request.top;
							EXPECT_EQ(PositionValue(x * f, y * f), Byte(record.inData, record.inRowBytes, ix, iy));
							EXPECT_EQ(document.SelectionAt(x * f, y * f),
									  Byte(record.maskData, record.maskRowBytes, ix, iy));
						}
					}
					return kWPNoError;
				});
				EXPECT_EQ(kWPNoError, result);
				// A valid request at any level must leave no problem recorded by the host.
				EXPECT_TRUE(host.Problems().empty());
			}
		}

		TEST(AdvanceState, InputOutsideTheLevelsImageIsPaddedOnlyWhenAskedAndOffered)
		{
			Document document = PositionDocument();
			for (bool const offered : {true, false})
			{
				SCOPED_TRACE(offered ? "padding offered" : "no padding");
				HostOptions options = TestHostOptions();
				options.hostSupportsPadding = offered;
				TestHost host(document, options);
				CallStart(host, [&](FilterRecord& record) -> short {
					// At level -3 the request's column 2 and row 1 lie outside the 2 x 1 image.
					record.inRect = MakeRect(0, 0, 3, 2); // the image at level -3 is 2 x 1
					record.inputRate = kWPRateLevel0 << 3;
					record.inputPadding = kWPPaddingEdgeReplicate;
					WPStatus const status = record.advanceState();
					if (!offered)
					{
						EXPECT_EQ(kWPBadParameter, status);
						EXPECT_EQ(nullptr, record.inData);
						return kWPNoError;
					}
					EXPECT_EQ(kWPNoError, status);
					// Edge replication copies the last column of the level, at level x 1, which
					// samples source column 8. The corner (2, 1) and the row below (0, 1) copy the
					// nearest pixels inside, sampled from (8, 0) and (0, 0).
					EXPECT_EQ(PositionValue(8, 0), Byte(record.inData, record.inRowBytes, 2, 0));
					EXPECT_EQ(PositionValue(8, 0), Byte(record.inData, record.inRowBytes, 2, 1));
					EXPECT_EQ(PositionValue(0, 0), Byte(record.inData, record.inRowBytes, 0, 1));
					return kWPNoError;
				});
				EXPECT_EQ(offered, host.Problems().empty());
			}
		}

		TEST(AdvanceState, RefusesRatesThatAreNoLevel)
		{
			Document document = PositionDocument();
			TestHost host(document);
			CallStart(host, [](FilterRecord& record) -> short {
				record.inRect = MakeRect(0, 0, 2, 2);
				// Each of these rates is refused, and each refusal adds one problem, four in all.
				for (WPSamplingRate rate : {0u, 32768u, 98304u, 65536u << 16})
				{
					record.inputRate = rate;
					EXPECT_EQ(kWPBadParameter, record.advanceState()) << rate;
				}
				return kWPNoError;
			});
			EXPECT_EQ(4u, host.Problems().size());
		}

		TEST(AdvanceState, UnchangedRequestsKeepTheirBuffersAndChangedOutputIsCommitted)
		{
			// The loop below sets four planes per pixel, to values 10k + x + y.
			Document document(8, 6, kWPModeRGB, 1);
			for (int y = 0; y < 6; ++y)
				for (int x = 0; x < 8; ++x)
					for (int k = 0; k < 4; ++k)
						document.Set(x, y, k, static_cast<unsigned>(10 * k + x + y));
			// Every pixel fully selected, so committed output is used as written.
			document.SetSelection(std::vector<uint8_t>(48, 255));
			TestHost host(document);
			CallStart(host, [&](FilterRecord& record) -> short {
				record.inRect = record.outRect = MakeRect(0, 0, 4, 3);
				record.inputRate = record.maskRate = kWPRateLevel0;
				record.inHiPlane = record.outHiPlane = 3;
				EXPECT_EQ(kWPNoError, record.advanceState());
				// Planes 0 to 3 are interleaved, so a pixel takes 4 bytes.
				EXPECT_EQ(4, record.outColumnBytes); // every plane, interleaved
				void* const input = record.inData;
				auto* const output = static_cast<uint8_t*>(record.outData);
				EXPECT_EQ(document.Get(1, 2, 3),
						  output[2 * record.outRowBytes + 4 + 3]); // the destination starts as the source
				output[0] = 200; // pixel (0, 0), red

				record.maskRect = MakeRect(0, 0, 2, 2); // only the selection request changes
				// Only the mask request changed, so input and output keep their buffers and the
				// unsaved 200 survives.
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(input, record.inData);
				EXPECT_EQ(output, record.outData);
				EXPECT_EQ(200, output[0]);
				EXPECT_EQ(document.Get(0, 0, 0), static_cast<uint8_t*>(record.inData)[0]);

				record.outRect = MakeRect(0, 0, 2, 2); // a new output request: the old one is committed
				// The changed output request makes the host commit the old 4 x 3 output first, so
				// the new delivery shows 200 from the destination.
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(200, static_cast<uint8_t*>(record.outData)[0]); // the destination's current pixels
				static_cast<uint8_t*>(record.outData)[record.outColumnBytes + 1] = 201; // pixel (1, 0), green
				return kWPNoError; // the last output is committed when the call returns
			});
			EXPECT_EQ(200u, host.Destination().Get(0, 0, 0));
			EXPECT_EQ(201u, host.Destination().Get(1, 0, 1));
			// Only plane 1 of pixel (1, 0) was written, so its plane 0 keeps the document's value.
			EXPECT_EQ(document.Get(1, 0, 0), host.Destination().Get(1, 0, 0));
			// One commit for the 4-wide request when it was replaced, and one for the 2-wide
			// request when the call returned.
			ASSERT_EQ(2u, host.Commits().size());
			EXPECT_EQ(4, host.Commits()[0].right);
			EXPECT_EQ(2, host.Commits()[1].right);
			EXPECT_TRUE(host.Problems().empty());
		}

		// In place and reused, the host reuses a delivery's storage for the next request that
		// fits and hands out full-size input inside the image, and output of every plane, in
		// place; as a fresh copy, it copies every request into a new buffer. Either way each
		// delivery holds exactly its request, and output written before a change of request is
		// committed first.
		TEST(AdvanceState, ChangedRequestsGetTheirOwnPixelsCopiedReusedOrInPlace)
		{
			Document document = PositionDocument();
			document.SetSelection(PositionMask());
			for (bool const lean : {true, false})
			{
				SCOPED_TRACE(lean ? "lean host" : "test host");
				// Default HostOptions is the lean host; only it reuses storage and delivers in
				// place, as the comparisons with lean below show.
				HostOptions options = lean ? HostOptions() : TestHostOptions();
				TestHost host(document, options);
				CallStart(host, [&](FilterRecord& record) -> short {
					auto deliver = [&](Rect const& r, int level) {
						record.inRect = record.maskRect = r;
						record.inputRate = record.maskRate = kWPRateLevel0 << -level;
						EXPECT_EQ(kWPNoError, record.advanceState());
						int const f = 1 << -level;
						for (int y = r.top; y < r.bottom; ++y)
							for (int x = r.left; x < r.right; ++x)
							{
								int const ix = x - r.left, iy = y - r.top;
								EXPECT_EQ(PositionValue(x * f, y * f), Byte(record.inData, record.inRowBytes, ix, iy));
								EXPECT_EQ(document.SelectionAt(x * f, y * f),
										  Byte(record.maskData, record.maskRowBytes, ix, iy));
							}
						return record.inData;
					};
					void const* const coarse = deliver(MakeRect(1, 0, 9, 5), -1);
					// A second level -1 request inside the first fits the same storage on the lean
					// host.
					EXPECT_EQ(lean, coarse == deliver(MakeRect(3, 2, 8, 4), -1)); // smaller: the storage is reused
					Rect const window = MakeRect(5, 4, 16, 9);
					// In place means inData points into the document at row 4, column 5: offset 4
					// * 20 + 5 = 85, since a row is 20 bytes.
					EXPECT_EQ(lean, deliver(window, 0) == document.Data() + 4 * width + 5); // in place

					record.outRect = MakeRect(0, 0, 20, 12);
					EXPECT_EQ(kWPNoError, record.advanceState());
					// Row 5, byte 6 is pixel (6, 5) of the full-image output.
					static_cast<uint8_t*>(record.outData)[5 * record.outRowBytes + 6] = 250; // pixel (6, 5)
					record.outRect = window;
					EXPECT_EQ(kWPNoError, record.advanceState());
					EXPECT_EQ(lean, record.outData == host.Destination().Data() + 4 * width + 5); // in place
					// Window position (1, 1) is image pixel (6, 5). It shows 250 only because the
					// whole-image output was committed before the window was delivered.
					EXPECT_EQ(250, Byte(record.outData, record.outRowBytes, 1, 1)); // committed, then delivered
					static_cast<uint8_t*>(record.outData)[0] = 251; // pixel (5, 4)
					return kWPNoError;
				});
				EXPECT_EQ(250u, host.Destination().Get(6, 5, 0));
				EXPECT_EQ(251u, host.Destination().Get(5, 4, 0));
				// Pixels never written keep their values in both destination and document.
				EXPECT_EQ(PositionValue(7, 5), host.Destination().Get(7, 5, 0));
				EXPECT_EQ(PositionValue(7, 5), document.Get(7, 5, 0));
				EXPECT_TRUE(host.Problems().empty());
			}
		}

		TEST(AdvanceState, FilterRectangleAndMaskFollowTheSelection)
		{
			Document document = PositionDocument();
			TestHost whole(document);
			// With no selection the filter rectangle is the whole image and no mask is delivered.
			CallStart(whole, [](FilterRecord& record) -> short {
				EXPECT_EQ(0, record.filterRect.left);
				EXPECT_EQ(width, record.filterRect.right);
				EXPECT_EQ(height, record.filterRect.bottom);
				record.maskRect = MakeRect(0, 0, 4, 4);
				record.maskRate = kWPRateLevel0;
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(nullptr, record.maskData); // no selection: no mask
				return kWPNoError;
			});
		}

		TEST(AdvanceState, BigDocumentCoordinatesAreReadOnceThePluginUsesThem)
		{
			Document document = PositionDocument();
			std::vector<uint8_t> mask(width * height, 0);
			// Only pixels (5, 3) and (11, 7) are selected.
			mask[3 * width + 5] = mask[7 * width + 11] = 255;
			document.SetSelection(mask);
			HostOptions options = TestHostOptions();
			options.bigDocument = true;
			TestHost host(document, options);
			CallStart(host, [](FilterRecord& record) -> short {
				WPBigDocumentData& big = *record.bigDocumentData;
				EXPECT_EQ(width, big.imageSize.width);
				// The filter rectangle is the selection's bounding box, with right and bottom
				// exclusive: 5..12 by 3..8. The 16-bit filterRect carries the same values.
				EXPECT_EQ(5, big.filterRect.left);
				EXPECT_EQ(3, big.filterRect.top);
				EXPECT_EQ(12, big.filterRect.right);
				EXPECT_EQ(8, big.filterRect.bottom);
				EXPECT_EQ(5, record.filterRect.left);
				// Once the plugin says it uses 32-bit coordinates, the host reads the request from
				// big.inRect.
				big.pluginUsing32BitCoordinates = 1;
				big.inRect = VRect{1, 2, 2, 3};
				record.inRect = MakeRect(0, 0, 20, 12); // ignored in favour of the 32-bit form
				record.inputRate = kWPRateLevel0;
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(PositionValue(2, 1), Byte(record.inData, record.inRowBytes, 0, 0));
				return kWPNoError;
			});
			ASSERT_EQ(1u, host.Advances().size());
			EXPECT_EQ(2, host.Advances()[0].inRect.left);
			EXPECT_TRUE(host.Problems().empty());
		}

		TEST(AdvanceState, ADeliveryTheHostCannotAllocateIsAnsweredOutOfMemory)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer ends the program on an allocation it cannot make";
#endif
			Document document = PositionDocument();
			HostOptions options = TestHostOptions();
			options.bigDocument = true;
			TestHost host(document, options);
			short const result = CallStart(host, [](FilterRecord& record) -> short {
				WPBigDocumentData& big = *record.bigDocumentData;
				big.pluginUsing32BitCoordinates = 1;
				record.inputPadding = kWPPaddingEdgeReplicate;
				record.inputRate = kWPRateLevel0;
				// At one byte per pixel this is 2 * 10^9 * 10^9 bytes, beyond any allocation. The
				// host answers out of memory instead of failing the run.
				big.inRect = VRect{0, 0, 2000000000, 1000000000}; // padded to 2 * 10^18 bytes
				EXPECT_EQ(kWPOutOfMemory, record.advanceState());
				big.inRect = VRect{1, 2, 2, 3};
				// After an allocation failure, a small request still succeeds and the run ends
				// cleanly.
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(PositionValue(2, 1), Byte(record.inData, record.inRowBytes, 0, 0));
				return kWPNoError;
			});
			EXPECT_EQ(kWPNoError, result);
			EXPECT_TRUE(host.Problems().empty());
		}

		TEST(AdvanceState, RequestsAndDataAreClearedBeforeEachSelectorButContinue)
		{
			Document document = PositionDocument();
			TestHost host(document);
			auto plugin = MakeLinkedPlugin([](short selector, FilterRecord& record) -> short {
				if (selector == kWPSelectorPrepare || selector == kWPSelectorContinue)
				{
					// Before prepare and continue, the request, its data and its rate all read as
					// cleared.
					EXPECT_EQ(0, record.inRect.right);
					EXPECT_EQ(nullptr, record.inData);
					EXPECT_EQ(0u, record.inputRate);
				}
				if (selector == kWPSelectorStart)
				{ // asks for data at the end of the call
					record.inRect = MakeRect(0, 0, 2, 2);
					record.inputRate = kWPRateLevel0;
				}
				if (selector == kWPSelectorContinue)
				{
					ADD_FAILURE() << "continue called";
				}
				return kWPNoError;
			});
			EXPECT_EQ(kWPNoError, host.Call(*plugin, kWPSelectorParameters));
			EXPECT_EQ(kWPNoError, host.Call(*plugin, kWPSelectorPrepare));
			EXPECT_EQ(kWPNoError, host.Call(*plugin, kWPSelectorStart));
			EXPECT_EQ(2, host.Record().inRect.right);
		}

		TEST(AdvanceState, TheRunContinuesWhileThePluginAsksForData)
		{
			Document document = PositionDocument();
			TestHost host(document);
			int continues = 0;
			auto plugin = MakeLinkedPlugin([&](short selector, FilterRecord& record) -> short {
				if (selector == kWPSelectorStart || selector == kWPSelectorContinue)
				{
					if (selector == kWPSelectorContinue)
					{
						// Before each continue, the host delivers the pixel asked for at the end
						// of the previous call, still holding the document's value.
						EXPECT_EQ(PositionValue(continues, 0), Byte(record.outData, record.outRowBytes, 0, 0));
						static_cast<uint8_t*>(record.outData)[0] = 255;
						++continues;
					}
					int const x = continues;
					// An empty rectangle stops the run after the third continue, so pixel 3 is
					// never delivered.
					record.outRect = x < 3 ? MakeRect(x, 0, x + 1, 1) : Rect{0, 0, 0, 0};
				}
				return kWPNoError;
			});
			EXPECT_EQ(kWPNoError, host.Run(*plugin));
			EXPECT_EQ(3, continues);
			for (int x = 0; x < 4; ++x)
				EXPECT_EQ(x < 3 ? 255u : PositionValue(x, 0), document.Get(x, 0, 0));
		}

		TEST(AdvanceState, SixteenBitOutputAboveTheHostsFullScaleIsAProblem)
		{
			Document document(2, 1, kWPModeGrey16);
			TestHost host(document);
			CallStart(host, [](FilterRecord& record) -> short {
				record.outRect = MakeRect(0, 0, 2, 1);
				EXPECT_EQ(kWPNoError, record.advanceState());
				uint16_t const samples[2] = {32768, 32769};
				std::memcpy(record.outData, samples, sizeof samples);
				return kWPNoError;
			});
			ASSERT_EQ(1u, host.Problems().size());
			// 32768 is the host's 16-bit full scale. 32768 passes and 32769 gives exactly one
			// problem naming the value.
			EXPECT_EQ("committed 16-bit output above 32768 (32769)", host.Problems()[0]);
		}

		TEST(AdvanceState, InjectedStatusIsAnsweredAtTheNthCall)
		{
			Document document = PositionDocument();
			TestHost host(document);
			// Only the second advanceState call is answered with the injected status. The third
			// call is answered normally, and all three are recorded.
			host.FailAdvanceState(2, kWPUserCancelled);
			CallStart(host, [](FilterRecord& record) -> short {
				EXPECT_EQ(kWPNoError, record.advanceState());
				EXPECT_EQ(kWPUserCancelled, record.advanceState());
				EXPECT_EQ(kWPNoError, record.advanceState());
				return kWPNoError;
			});
			ASSERT_EQ(3u, host.Advances().size());
			EXPECT_EQ(kWPUserCancelled, host.Advances()[1].status);
		}

		TEST(Run, CallsTheSelectorsInTheHostsOrder)
		{
			struct Case
			{
				bool block;
				int16_t playInfo;
				short startResult;
				std::vector<short> expected;
			} const cases[] = {
				{false, kWPPlayWithDialog, kWPNoError, {1, 2, 3, 5}},
				{true, kWPPlayWithDialog, kWPNoError, {1, 2, 3, 5}},
				{true, kWPPlayWithoutDialog, kWPNoError, {2, 3, 5}},
				{true, kWPPlaySilent, kWPNoError, {2, 3, 5}},
				{true, kWPPlayWithDialog, kWPUserCancelled, {1, 2, 3}},
			};
			Document document = PositionDocument();
			for (Case const& c : cases)
			{
				HostOptions options = TestHostOptions();
				options.descriptorBlock = c.block;
				options.playInfo = c.playInfo;
				TestHost host(document, options);
				std::vector<short> selectors;
				auto plugin = MakeLinkedPlugin([&](short selector, FilterRecord& record) -> short {
					selectors.push_back(selector);
					// descriptorParameters is set exactly when the host has a descriptor block.
					EXPECT_EQ(c.block, record.descriptorParameters != nullptr);
					return selector == kWPSelectorStart ? c.startResult : short{kWPNoError};
				});
				EXPECT_EQ(c.startResult, host.Run(*plugin));
				EXPECT_EQ(c.expected, selectors);
			}
		}

		TEST(Run, BlendsTheCommittedOutputThroughTheSelection)
		{
			for (int16_t const mode : {int16_t(kWPModeRGB), int16_t(kWPModeGrey16)})
			{
				SCOPED_TRACE(mode);
				Document document(3, 1, mode);
				unsigned const full = document.FullScale();
				for (int x = 0; x < 3; ++x)
					for (int k = 0; k < document.Planes(); ++k)
						document.Set(x, 0, k, full / 4);
				// Selections of 0, 128 and 255: the output is not used, mixed in at 128/255, or
				// used whole.
				document.SetSelection({0, 128, 255});
				TestHost host(document);
				auto plugin = MakeLinkedPlugin([](short selector, FilterRecord& record) -> short {
					if (selector != kWPSelectorStart)
						return kWPNoError;
					// The filter rectangle leaves out pixel 0, whose selection is 0.
					record.outRect = record.filterRect; // pixels 1 and 2
					record.outHiPlane = static_cast<int16_t>(record.planes - 1);
					EXPECT_EQ(kWPNoError, record.advanceState());
					int const bytes = (record.outRect.right - record.outRect.left) * record.outColumnBytes;
					std::memset(record.outData, 0, static_cast<std::size_t>(bytes)); // black
					// An empty request ends the run after start instead of asking for continue.
					record.outRect = Rect{0, 0, 0, 0};
					return kWPNoError;
				});
				ASSERT_EQ(kWPNoError, host.Run(*plugin));
				unsigned const quarter = full / 4;
				EXPECT_EQ(quarter, document.Get(0, 0, 0));
				// Black mixed at 128/255 keeps 127/255 of the old value, rounded. For 16 bits,
				// full 32768 gives quarter 8192, so (8192 * 127 + 127) / 255 = 4080.
				EXPECT_EQ((quarter * 127 + 127) / 255, document.Get(1, 0, 0));
				EXPECT_EQ(0u, document.Get(2, 0, 0));
			}
		}

		TEST(Run, WithoutASelectionTheDestinationsPixelsBecomeTheDocumentsUncopied)
		{
			Document document = PositionDocument();
			TestHost host(document);
			unsigned char const* destinationPixels = nullptr;
			auto plugin = MakeLinkedPlugin([&](short selector, FilterRecord& record) -> short {
				if (selector != kWPSelectorStart)
					return kWPNoError;
				destinationPixels = host.Destination().Data();
				record.outRect = record.filterRect;
				record.outLoPlane = record.outHiPlane = 0;
				record.advanceState();
				// One byte per pixel at plane 0 only, so rowBytes * height covers the whole
				// output.
				std::memset(record.outData, 7, static_cast<std::size_t>(record.outRowBytes) * height);
				record.outRect = Rect{0, 0, 0, 0};
				return kWPNoError;
			});
			EXPECT_EQ(kWPNoError, host.Run(*plugin)) << ::testing::PrintToString(host.Problems());
			// With no selection, the run hands the destination's buffer to the document instead of
			// copying it, so the pointer seen during start is the document's.
			EXPECT_EQ(destinationPixels, document.Data());
			EXPECT_EQ(7u, document.Get(width - 1, height - 1, 0));
			EXPECT_EQ(&document, &host.Destination());
		}

		TEST(Run, AFailedRunLeavesTheDocumentAlone)
		{
			Document document = PositionDocument();
			Document const before = document;
			TestHost host(document);
			auto plugin = MakeLinkedPlugin([](short selector, FilterRecord& record) -> short {
				if (selector != kWPSelectorStart)
					return kWPNoError;
				record.outRect = record.filterRect;
				record.advanceState();
				std::memset(record.outData, 0, static_cast<std::size_t>(record.outRowBytes));
				// The output written before the failure was committed on return, yet Run leaves
				// the document untouched.
				return kWPErrorReported;
			});
			EXPECT_EQ(kWPErrorReported, host.Run(*plugin));
			EXPECT_TRUE(document.SamePixelsAs(before));
			// Pixel (5, 0) lies on the zeroed first row; the destination keeps that write.
			EXPECT_EQ(0u, host.Destination().Get(5, 0, 0));
		}

	} // namespace
} // namespace Wendale::TestSupport
