// The host's suites and callbacks: memory, handles, properties, descriptors, progress,
// abort, display pixels, the file list and messages; and what of the stand-in the
// program sees.
#include "LinkedPlugin.h"
#include "TestHost.h"
#include "WindowingFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

// Defined in a C source file, so linking it shows that the plug-in header compiles as C.
extern "C" int PluginAPIPlaneCountFromC(int mode);

namespace Wendale::TestSupport
{
	using HostStandin::HostStandin;
	using namespace HostStandin;

	namespace
	{

		// Matches by substring, so a test can check for one problem among several.
		bool HasProblem(HostStandin const& host, std::string const& text)
		{
			for (std::string const& problem : host.Problems())
				if (problem.find(text) != std::string::npos)
					return true;
			return false;
		}

		TEST(PluginAPI, HeaderCompilesAsCAndCountsPlanes)
		{
			EXPECT_EQ(3, PluginAPIPlaneCountFromC(kWPModeLab16));
			EXPECT_EQ(4, PluginAPIPlaneCountFromC(kWPModeCMYK));
			EXPECT_EQ(-1, PluginAPIPlaneCountFromC(kWPModeMultichannel));
			// WP_FOURCC puts its first character in the most significant byte.
			EXPECT_EQ(WP_FOURCC('E', 'X', 'I', 'F'), 0x45584946u);
		}

		TEST(BufferSuite, WorkerThreadsThatSerialiseTheirCallsAreServed)
		{
			Document document(4, 4, kWPModeGrey);
			HostOptions options = TestHostOptions();
			// With the offset at 0, every locked address must be a multiple of 64. The next test
			// sets 40 and expects an address that is 40 past a multiple of 64.
			options.bufferAddressOffset = 0;
			TestHost host(document, options);
			CallStart(host, [](FilterRecord& record) -> short {
				WPBufferProcs const& procs = *record.bufferProcs;
				// Allocation, locking, unlocking and release are serialised by the plug-in, and
				// the memset runs outside the lock. This is the contract the host must serve from
				// several threads.
				std::mutex serialise;
				auto work = [&](int thread) {
					for (int i = 0; i < 50; ++i)
					{
						PSBuffer* buffer = nullptr;
						std::unique_lock<std::mutex> lock(serialise);
						EXPECT_EQ(kWPNoError, procs.allocate(100 + thread, &buffer));
						char* first = procs.lock(buffer, 0);
						// Locks nest and return the same address each time, so one unlock per lock
						// is needed.
						char* second = procs.lock(buffer, 0); // locks nest
						lock.unlock();
						EXPECT_EQ(first, second);
						EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 64);
						std::memset(first, thread, 100 + thread);
						lock.lock();
						procs.unlock(buffer);
						procs.unlock(buffer);
						procs.release(buffer);
					}
				};
				std::vector<std::thread> threads;
				for (int t = 0; t < 8; ++t)
					threads.emplace_back(work, t);
				for (std::thread& thread : threads)
					thread.join();
				return kWPNoError;
			});
			// 8 threads × 50 rounds gives 400 allocations, and with two locks each, 800 locks and
			// 800 unlocks.
			BufferStatistics const buffers = host.Buffers();
			EXPECT_EQ(400, buffers.allocations);
			EXPECT_EQ(800, buffers.locks);
			EXPECT_EQ(800, buffers.unlocks);
			EXPECT_EQ(0, buffers.live);
			EXPECT_TRUE(host.Problems().empty());
		}

		TEST(BufferSuite, RefusalsLeaksAndMisuseAreReported)
		{
			Document document(4, 4, kWPModeGrey);
			HostOptions options = TestHostOptions();
			options.bufferAddressOffset = 40;
			TestHost host(document, options);
			// The first allocation succeeds and the second is refused, which gives one refusal.
			host.RefuseAllocationsAfter(1);
			CallStart(host, [](FilterRecord& record) -> short {
				WPBufferProcs const& procs = *record.bufferProcs;
				PSBuffer* kept = nullptr;
				// A zero-byte allocation is accepted.
				EXPECT_EQ(kWPNoError, procs.allocate(0, &kept));
				EXPECT_EQ(40u, reinterpret_cast<uintptr_t>(procs.lock(kept, 0)) % 64);
				// Preset to a non-null value to check that a refused allocation clears it.
				PSBuffer* refused = reinterpret_cast<PSBuffer*>(&record);
				EXPECT_EQ(kWPOutOfMemory, procs.allocate(16, &refused));
				EXPECT_EQ(nullptr, refused);
				procs.unlock(kept);
				// The second unlock has no matching lock and must be reported, not counted below
				// zero.
				procs.unlock(kept); // not locked any more
				procs.release(reinterpret_cast<PSBuffer*>(&record)); // not a host buffer
				return kWPNoError; // `kept` leaks
			});
			EXPECT_EQ(1, host.Buffers().refusals);
			EXPECT_EQ(1, host.Buffers().live);
			EXPECT_TRUE(HasProblem(host, "unlock of a buffer that is not locked"));
			EXPECT_TRUE(HasProblem(host, "release of a buffer the host did not allocate"));
			// The leaked `kept` is reported when the call ends.
			EXPECT_TRUE(HasProblem(host, "1 host buffer(s) still allocated when the call ended"));
		}

		// The block comes whole in a handle the plug-in disposes of; a document without EXIF
		// answers an empty block, and only a host that does not offer the property refuses.
		TEST(PropertySuite, TheEXIFBlockComesInAHandleThePluginDisposes)
		{
			struct Case
			{
				char const* what;
				std::vector<uint8_t> exif;
				bool offered;
			};
			Case const cases[] = {{"a block", {'M', 'M', 0, 42, 0, 0, 0, 8}, true},
								  {"a document without EXIF", {}, true},
								  {"a host without the property", {'M', 'M', 0, 42, 0, 0, 0, 8}, false}};
			for (Case const& c : cases)
			{
				// Names the case in any failure, since the loop runs all three cases in one test.
				SCOPED_TRACE(c.what);
				Document document(2, 2, kWPModeRGB);
				document.SetEXIF(c.exif);
				HostOptions options = TestHostOptions();
				options.offerEXIFProperty = c.offered;
				TestHost host(document, options);
				CallStart(host, [&](FilterRecord& record) -> short {
					WPHandle handle = nullptr;
					intptr_t simple = 1;
					WPStatus const status =
						record.propertyProcs->getProperty(record.hostSignature, kWPPropertyEXIF, 0, &simple, &handle);
					if (!c.offered)
					{
						EXPECT_EQ(kWPPropertyUnavailable, status);
						EXPECT_EQ(nullptr, handle);
						return kWPNoError;
					}
					EXPECT_EQ(kWPNoError, status);
					WPHandleProcs const& procs = *record.handleProcs;
					EXPECT_EQ(static_cast<int64_t>(c.exif.size()), procs.getSize(handle));
					char* data = procs.lock(handle, 0);
					// The handle points to its data pointer, so the locked address equals *handle.
					EXPECT_EQ(data, *handle);
					if (!c.exif.empty())
					{
						EXPECT_EQ(0, std::memcmp(data, c.exif.data(), c.exif.size()));
					}
					procs.unlock(handle);
					procs.dispose(handle);
					// Only the second dispose is misuse. When the property is not offered, the
					// lambda returns before this point, so the problem appears exactly when
					// c.offered is true.
					procs.dispose(handle); // twice
					return kWPNoError;
				});
				// The request is recorded even when it is refused, together with the host
				// signature the plug-in passed.
				ASSERT_EQ(1u, host.PropertyRequests().size());
				EXPECT_EQ(WP_FOURCC('W', 'N', 'D', 'H'), host.PropertyRequests()[0].signature);
				EXPECT_EQ(0, host.LiveHandles());
				EXPECT_EQ(c.offered, HasProblem(host, "dispose of a handle the host did not make"));
			}
		}

		TEST(DescriptorSuite, WrittenValuesReadBackKeyByKeyWithTheirTypes)
		{
			Document document(2, 2, kWPModeGrey);
			TestHost host(document);
			CallStart(host, [](FilterRecord& record) -> short {
				WPDescriptorParameters& block = *record.descriptorParameters;
				WPWriteDescriptorProcs const& write = *block.writeProcs;
				WPWriteToken token = write.open();
				EXPECT_EQ(kWPNoError, write.putInteger(token, WP_FOURCC('a', 'a', 'a', '0'), -3));
				EXPECT_EQ(kWPNoError, write.putFloat(token, WP_FOURCC('a', 'a', 'a', '1'), double(0.1f)));
				// A length-prefixed string: the first byte gives the count of characters that
				// follow.
				unsigned char const text[] = {3, 'a', 'b', 'c'};
				EXPECT_EQ(kWPNoError, write.putString(token, WP_FOURCC('a', 'a', 'a', '2'), text));
				// Any non-zero boolean is stored as true, so it reads back as 1.
				EXPECT_EQ(kWPNoError, write.putBoolean(token, WP_FOURCC('a', 'a', 'a', '3'), 7));
				// Closing stores the descriptor in the block. recordInfo is set so that the host
				// keeps it as the recorded descriptor, which is checked after EndRun.
				EXPECT_EQ(kWPNoError, write.close(token, &block.descriptor));
				block.recordInfo = kWPRecordDialogOptional;

				WPReadDescriptorProcs const& read = *block.readProcs;
				// With no key list, every key is read in the order it was written.
				WPReadToken reader = read.open(block.descriptor, nullptr);
				WPDescriptorKey key;
				WPDescriptorType type;
				int32_t flags;
				int32_t integer = 0;
				double real = 0;
				unsigned char string[256] = {};
				uint8_t boolean = 0;
				EXPECT_TRUE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPDescriptorInteger, type);
				EXPECT_EQ(kWPNoError, read.getInteger(reader, &integer));
				EXPECT_TRUE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPDescriptorFloat, type);
				EXPECT_EQ(kWPNoError, read.getFloat(reader, &real));
				EXPECT_TRUE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPNoError, read.getString(reader, string));
				EXPECT_TRUE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(WP_FOURCC('a', 'a', 'a', '3'), key);
				EXPECT_EQ(kWPNoError, read.getBoolean(reader, &boolean));
				EXPECT_FALSE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPNoError, read.close(reader));
				EXPECT_EQ(-3, integer);
				EXPECT_EQ(0.1f, static_cast<float>(real));
				EXPECT_EQ(0, std::memcmp(string, text, sizeof text));
				EXPECT_EQ(1, boolean);

				// A value read with the call of another type fails, and so does the close.
				WPDescriptorKey const onlyString[] = {WP_FOURCC('a', 'a', 'a', '2'), 0};
				// A zero ends the key list, so only aaa2 is offered.
				reader = read.open(block.descriptor, onlyString);
				EXPECT_TRUE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPDescriptorString, type);
				// The mismatch is remembered: the close that follows reports it again even though
				// the last getKey ended normally.
				EXPECT_EQ(kWPDescriptorTypeMismatch, read.getInteger(reader, &integer));
				EXPECT_FALSE(read.getKey(reader, &key, &type, &flags));
				EXPECT_EQ(kWPDescriptorTypeMismatch, read.close(reader));
				return kWPNoError;
			});
			host.EndRun();
			ASSERT_TRUE(host.RecordedDescriptor());
			EXPECT_EQ(4u, host.RecordedDescriptor()->Items().size());
			// The string is kept without its length byte.
			EXPECT_EQ(Descriptor::Value(std::string("abc")), *host.RecordedDescriptor()->Find(MakeKey("aaa2")));
			EXPECT_TRUE(host.Problems().empty());
		}

		TEST(ProgressAndAbort, ReportsAreRecordedAndAbortCanBeInjected)
		{
			Document document(2, 2, kWPModeGrey);
			TestHost host(document);
			// abortProc answers 0 until two progress reports have arrived and 1 after that.
			host.AbortAfterProgressReports(2);
			CallStart(host, [](FilterRecord& record) -> short {
				record.progressProc(1, 3);
				EXPECT_EQ(0, record.abortProc());
				record.progressProc(2, 3);
				EXPECT_EQ(1, record.abortProc());
				// The report from another thread is still counted (three in all), but it is
				// reported as misuse.
				std::thread([&record] { record.progressProc(3, 3); }).join();
				return kWPNoError;
			});
			EXPECT_EQ(3u, host.ProgressReports().size());
			EXPECT_EQ(2, host.AbortPolls());
			EXPECT_TRUE(HasProblem(host, "progress from a thread other than the host's calling thread"));
		}

		// The host users get, with no observer, reuses its memory and still catches the misuse
		// that matters: leaks, bad buffers, wrong threads; a requested abort reaches the plug-in.
		TEST(ProductionHost, ReusesMemoryAndStillReportsMisuse)
		{
			Document document(8, 8, kWPModeGrey);
			HostStandin host(document);
			CallStart(host, [&host](FilterRecord& record) -> short {
				// Asks for the whole 8×8 document at full resolution before advancing.
				record.inRect = Rect{0, 0, 8, 8};
				record.inputRate = kWPRateLevel0;
				EXPECT_EQ(kWPNoError, record.advanceState());
				for (int i = 0; i < 1000; ++i)
					record.progressProc(i, 1000);
				EXPECT_EQ(0, record.abortProc());
				// An abort requested during the call is seen at the next poll.
				host.RequestAbort();
				EXPECT_EQ(1, record.abortProc());
				std::thread([&record] { record.progressProc(1, 1); }).join();
				PSBuffer* kept = nullptr;
				EXPECT_EQ(kWPNoError, record.bufferProcs->allocate(64, &kept));
				EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(record.bufferProcs->lock(kept, 0)) % 64);
				// Released memory serves later blocks that fit it, aligned and whole.
				for (int32_t size : {1000, 900, 1000, 3000})
				{
					PSBuffer* block = nullptr;
					EXPECT_EQ(kWPNoError, record.bufferProcs->allocate(size, &block));
					char* bytes = record.bufferProcs->lock(block, 0);
					EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bytes) % 64);
					std::memset(bytes, size & 0xFF, static_cast<std::size_t>(size));
					record.bufferProcs->unlock(block);
					record.bufferProcs->release(block);
				}
				// A pointer the host did not allocate must be reported, not released.
				record.bufferProcs->release(reinterpret_cast<PSBuffer*>(&record));
				return kWPNoError; // `kept` leaks
			});
			EXPECT_TRUE(HasProblem(host, "progress from a thread other than the host's calling thread"));
			EXPECT_TRUE(HasProblem(host, "release of a buffer the host did not allocate"));
			EXPECT_TRUE(HasProblem(host, "1 host buffer(s) still allocated when the call ended"));
		}

		TEST(ProgressAndAbort, AUserAbortHoldsForTheRestOfTheRun)
		{
			Document document(2, 2, kWPModeGrey);
			TestHost host(document);
			// Requested before the run. The first run's start selector sees the abort, and Run
			// returns the plug-in's kWPErrorReported. The second run begins with the abort
			// cleared.
			host.RequestAbort();
			auto plugin = MakeLinkedPlugin([](short selector, FilterRecord& record) -> short {
				return selector == kWPSelectorStart && record.abortProc() ? kWPErrorReported : kWPNoError;
			});
			EXPECT_EQ(kWPErrorReported, host.Run(*plugin));
			EXPECT_EQ(kWPNoError, host.Run(*plugin)); // a new run starts without the abort
		}

		// A tightly packed 8-bit map over the bounds with the given channels.
		WPPixelMap PackedMap(VRect const& bounds, int32_t mode, int32_t channels, uint8_t* pixels)
		{
			// Channels are interleaved, so each pixel takes `channels` bytes and the next channel
			// is one byte on. Example: 3 channels over columns 20 to 22 give rowBytes 6.
			WPPixelMap map{};
			map.version = 1;
			map.bounds = bounds;
			map.imageMode = mode;
			map.columnBytes = channels;
			map.rowBytes = channels * (bounds.right - bounds.left);
			map.planeBytes = 1;
			map.baseAddress = pixels;
			return map;
		}

		TEST(DisplayPixels, EightBitMapsAreDrawnAndOthersRefused)
		{
			Document document(2, 2, kWPModeRGB);
			HostOptions options = TestHostOptions();
			int context = 0;
			options.platformData = &context;
			{
				HostOptions without = TestHostOptions();
				without.offerDisplayPixels = false;
				TestHost host(document, without);
				CallStart(host, [](FilterRecord& record) -> short {
					// Without the option, the pointer is null rather than a function that refuses.
					EXPECT_EQ(nullptr, record.displayPixels);
					return kWPNoError;
				});
			}
			TestHost host(document, options);
			CallStart(host, [](FilterRecord& record) -> short {
				uint8_t pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
				// The bounds are top 10, left 20, bottom 12, right 22. The source's pixel at row
				// 11, column 21 is byte (1×2 + 1)×3 = 9, which holds 10, 11 and 12.
				WPPixelMap map = PackedMap(VRect{10, 20, 12, 22}, kWPModeRGB, 3, pixels);
				VRect const source{11, 21, 12, 22}; // the bottom-right pixel
				EXPECT_EQ(kWPNoError, record.displayPixels(&map, &source, 5, 6, record.platformData));
				map.imageMode = kWPModeRGB16;
				// Even refused, the call is recorded, so two calls appear and the first is the
				// accepted one.
				EXPECT_EQ(kWPBadParameter, record.displayPixels(&map, &source, 5, 6, record.platformData));
				return kWPNoError;
			});
			ASSERT_EQ(2u, host.DisplayCalls().size());
			DisplayCall const& call = host.DisplayCalls()[0];
			EXPECT_EQ((std::vector<uint8_t>{10, 11, 12}), call.pixels);
			EXPECT_EQ(5, call.dstRow);
			EXPECT_EQ(6, call.dstColumn);
			// The platform data given in the options reaches the plug-in through the record and
			// comes back unchanged.
			EXPECT_EQ(&context, call.platformContext);
		}

		// With a window's port current, drawn pixels land in its content: grey as
		// grey, RGB as it is, clipped at the content's edge.
		class PortDrawing : public WindowingTest
		{
		};

		TEST_F(PortDrawing, LandsInTheCurrentPortClippedToTheContent)
		{
			WindowRef const window = Open("Plain");
			ASSERT_NE(nullptr, window);
			SetPortWindowPort(window);
			Document document(2, 2, kWPModeRGB);
			HostStandin host(document);
			CallStart(host, [](FilterRecord& record) -> short {
				uint8_t rgb[3 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
				// One row of three pixels, drawn at row 4 from column 98, covers columns 98 to
				// 100. Column 100 lies beyond the 100-pixel content and is clipped.
				WPPixelMap map = PackedMap(VRect{0, 0, 1, 3}, kWPModeRGB, 3, rgb);
				VRect const row{0, 0, 1, 3};
				EXPECT_EQ(kWPNoError, record.displayPixels(&map, &row, 4, 98, record.platformData));
				uint8_t grey[2] = {200, 100};
				// Two rows of one grey pixel, drawn at column 3 on rows 7 and 8.
				map = PackedMap(VRect{0, 0, 2, 1}, kWPModeGrey, 1, grey);
				VRect const column{0, 0, 2, 1};
				EXPECT_EQ(kWPNoError, record.displayPixels(&map, &column, 7, 3, record.platformData));
				return kWPNoError;
			});
			// RGB as it is, grey as grey, the third RGB pixel beyond the 100-pixel content.
			Windowing::PortImage const& port = window->surface;
			ASSERT_EQ(100, port.width);
			// At takes the column first. The grey values show up in green and in blue, so grey is
			// drawn as equal levels.
			EXPECT_EQ(10, port.At(98, 4).red);
			EXPECT_EQ(60, port.At(99, 4).blue);
			EXPECT_EQ(200, port.At(3, 7).green);
			EXPECT_EQ(100, port.At(3, 8).blue);
			// Column 97 lies left of the drawn row and keeps the background.
			EXPECT_EQ(Windowing::kPortBackground.red, port.At(97, 4).red);
			DisposeWindow(window);
		}

		TEST(FileListSuite, IsAcquiredByNameAndOpensAddressesThroughThePlatformOpener)
		{
			Document document(1, 1, kWPModeGrey);
			TestHost host(document);
			auto plugin = MakeLinkedPlugin([](short selector, FilterRecord& record) -> short {
				EXPECT_EQ(kWPSelectorAbout, selector);
				// The About selector gives an AboutRecord, so the FilterRecord is reinterpreted to
				// reach its basic suite.
				WPBasicSuite const& basic = *reinterpret_cast<AboutRecord&>(record).basicSuite;
				void const* suite = nullptr;
				// Both the name and the version must match. A failed acquire leaves the output
				// pointer null.
				EXPECT_EQ(kWPSuiteNotFound, basic.acquireSuite(kWPFileListSuiteName, 3, &suite));
				EXPECT_EQ(kWPSuiteNotFound, basic.acquireSuite("another suite", kWPFileListSuiteVersion, &suite));
				EXPECT_EQ(nullptr, suite);
				EXPECT_EQ(kWPNoError, basic.acquireSuite(kWPFileListSuiteName, kWPFileListSuiteVersion, &suite));
				auto const& fileList = *static_cast<WPFileListSuite const*>(suite);
				EXPECT_EQ(kWPNotSupported, fileList.listFiles());
				// The stand-in opens addresses with the platform's opener program, which tests replace.
				setenv("WENDALE_URL_OPENER", "true", 1);
				EXPECT_EQ(kWPNoError, fileList.browseURL("https://example.com/a?b=c d"));
				setenv("WENDALE_URL_OPENER", "false", 1);
				EXPECT_EQ(kWPNotSupported, fileList.browseURL("https://example.com/failing"));
				// Removed so that later tests in the process see no opener override.
				unsetenv("WENDALE_URL_OPENER");
				return kWPNoError; // the suite is not released
			});
			EXPECT_EQ(kWPNoError, host.Call(*plugin, kWPSelectorAbout));
			EXPECT_EQ((std::vector<std::string>{"https://example.com/a?b=c d", "https://example.com/failing"}),
					  host.OpenedURLs());
			// The unreleased suite is the only problem reported.
			EXPECT_EQ((std::vector<std::string>{"suites still acquired when the call ended"}), host.Problems());
		}

		// Lines reach the observer as they are shown; a null text is refused, and a
		// line from a worker thread is misuse.
		TEST(MessageSuite, LinesReachTheObserverAndAreKeptForTheRun)
		{
			Document document(2, 2, kWPModeGrey);
			TestHost host(document);
			CallStart(host, [](FilterRecord& record) -> short {
				void const* suite = nullptr;
				// Version 2 is not offered. Only the current version is.
				EXPECT_EQ(kWPSuiteNotFound, record.basicSuite->acquireSuite(kWPMessageSuiteName, 2, &suite));
				EXPECT_EQ(kWPNoError,
						  record.basicSuite->acquireSuite(kWPMessageSuiteName, kWPMessageSuiteVersion, &suite));
				auto const& messages = *static_cast<WPMessageSuite const*>(suite);
				EXPECT_EQ(kWPNoError, messages.showMessage("Test V2: read 1.22"));
				// The refused null text is not added to the messages.
				EXPECT_EQ(kWPBadParameter, messages.showMessage(nullptr));
				// The worker's line is still kept and shown, but it is reported as misuse.
				std::thread([&messages] { messages.showMessage("from a worker"); }).join();
				// Releasing the suite avoids the "suites still acquired" problem that the
				// file-list test provokes.
				EXPECT_EQ(kWPNoError, record.basicSuite->releaseSuite(kWPMessageSuiteName, kWPMessageSuiteVersion));
				return kWPNoError;
			});
			std::vector<std::string> const shown{"Test V2: read 1.22", "from a worker"};
			EXPECT_EQ(shown, host.Messages());
			EXPECT_TRUE(HasProblem(host, "show message from a thread other than the host's calling thread"));
			EXPECT_FALSE(HasProblem(host, "suites still acquired"));
		}

		// Whether Member<T> names something reachable from outside T.
		template <template <typename> class Member, typename T, typename = void>
		struct Offers : std::false_type
		{
		};
		// Chosen when Member<T> is well-formed. A member that is missing or not accessible makes
		// the substitution fail, and the primary template's false is used instead.
		template <template <typename> class Member, typename T>
		struct Offers<Member, T, std::void_t<Member<T>>> : std::true_type
		{
		};

		// Each alias names one member expression and serves as the Member argument of Offers.
		template <typename T>
		using ProgressListenerOf = decltype(std::declval<T&>().progressListener);
		template <typename T>
		using MessageListenerOf = decltype(std::declval<T&>().messageListener);
		template <typename T>
		using ExtraRowBytesOf = decltype(std::declval<T&>().extraRowBytes);
		template <typename T>
		using InnerOf = decltype(std::declval<T&>().Inner());
		template <typename T>
		using BuffersOf = decltype(std::declval<T&>().Buffers());
		template <typename T>
		using LiveHandlesOf = decltype(std::declval<T&>().LiveHandles());
		template <typename T>
		using RecordOf = decltype(std::declval<T&>().Record());
		template <typename T>
		using DescriptorBlockOf = decltype(std::declval<T&>().DescriptorBlock());
		template <typename T>
		using BigDocumentDataOf = decltype(std::declval<T&>().BigDocumentData());
		template <typename T>
		using DestinationOf = decltype(std::declval<T&>().Destination());
		template <typename T>
		using URLOpenerOf = decltype(std::declval<T&>().SetURLOpener(nullptr));

		// The program hears a run through an observer alone and sees neither the stand-in's
		// internals nor what only tests inspect, which the test host offers.
		TEST(StandinInterface, EventsReachTheObserverAloneAndInspectionIsTheTestHosts)
		{
			// The options carry no listener or layout fields, so events go only through the
			// observer.
			EXPECT_FALSE((Offers<ProgressListenerOf, HostOptions>::value));
			EXPECT_FALSE((Offers<MessageListenerOf, HostOptions>::value));
			EXPECT_FALSE((Offers<ExtraRowBytesOf, HostOptions>::value));
			EXPECT_FALSE((Offers<InnerOf, HostStandin>::value));
			EXPECT_FALSE((Offers<InnerOf, TestHost>::value));
			struct Inspection
			{
				char const* member;
				bool byStandin, byTestHost;
			};
			// Each inspection member must be absent from HostStandin and present on TestHost.
			for (Inspection const& c : {
					 Inspection{"Buffers", Offers<BuffersOf, HostStandin>::value, Offers<BuffersOf, TestHost>::value},
					 Inspection{"LiveHandles", Offers<LiveHandlesOf, HostStandin>::value,
								Offers<LiveHandlesOf, TestHost>::value},
					 Inspection{"Record", Offers<RecordOf, HostStandin>::value, Offers<RecordOf, TestHost>::value},
					 Inspection{"DescriptorBlock", Offers<DescriptorBlockOf, HostStandin>::value,
								Offers<DescriptorBlockOf, TestHost>::value},
					 Inspection{"BigDocumentData", Offers<BigDocumentDataOf, HostStandin>::value,
								Offers<BigDocumentDataOf, TestHost>::value},
					 Inspection{"Destination", Offers<DestinationOf, HostStandin>::value,
								Offers<DestinationOf, TestHost>::value},
					 Inspection{"SetURLOpener", Offers<URLOpenerOf, HostStandin>::value,
								Offers<URLOpenerOf, TestHost>::value},
				 })
			{
				EXPECT_FALSE(c.byStandin) << c.member;
				EXPECT_TRUE(c.byTestHost) << c.member;
			}
		}

		TEST(EntryPoint, AnEscapingExceptionIsCaughtAndReported)
		{
			Document document(2, 2, kWPModeGrey);
			TestHost host(document);
			// An exception of any type, here an int, is caught at the entry point and turns into
			// kWPErrorReported with a problem.
			EXPECT_EQ(kWPErrorReported, CallStart(host, [](FilterRecord&) -> short { throw 42; }));
			EXPECT_TRUE(HasProblem(host, "an exception escaped the entry point"));
			// `host` is still alive, so building a second test host throws std::logic_error.
			EXPECT_THROW(TestHost second(document),
						 std::logic_error); // one stand-in at a time
		}

	} // namespace
} // namespace Wendale::TestSupport
