// The program's memory follows what a file holds, not what its header claims: run as a
// process on crafted files, its peak resident memory (the kernel's count for the child)
// stays small whatever size they declare, and running out of memory is one line.
#include "ChildProcess.h"
#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProgramError.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::TestSupport::TemporaryFolder;

		struct Finished
		{
			int status = -1; // the exit status; -1 when ended by a signal
			long peakMiB = 0; // peak resident memory
			std::string error; // standard error
		};

		// Runs filterhost with the filters of `plugins` (the test bundles by default),
		// optionally under an address-space limit; its settings are kept in the folder.
		Finished RunProgram(TemporaryFolder const& folder, std::vector<std::string> arguments,
							rlim_t addressSpace = RLIM_INFINITY, std::string const& pluginFolder = INVERT_BUNDLES_DIR)
		{
			arguments.insert(arguments.begin(), FILTERHOST_PATH);
			Wendale::TestSupport::ProgramStart start{arguments,
													 {"WENDALE_PLUGIN_PATH=" + pluginFolder,
													  "XDG_DATA_HOME=/nonexistent-wendale-test-data",
													  "WENDALE_PREFERENCES_DIR=" + folder.Path("preferences")}};
			start.standardOutputFile = "/dev/null";
			if (addressSpace != RLIM_INFINITY)
				start.limits.emplace_back(RLIMIT_AS, addressSpace);
			Wendale::TestSupport::ProgramResult const run = Wendale::TestSupport::RunProgram(start);
			return Finished{run.status, run.peakKiB / 1024, run.err};
		}

		void ExpectOneLine(Finished const& finished, std::string const& start, std::string const& words)
		{
			EXPECT_EQ(Wendale::HostProgram::kExitFailure, finished.status) << finished.error;
			EXPECT_EQ(0u, finished.error.rfind(start, 0)) << finished.error;
			EXPECT_NE(std::string::npos, finished.error.find(words)) << finished.error;
			EXPECT_EQ(1, std::count(finished.error.begin(), finished.error.end(), '\n')) << finished.error;
		}

		struct Crafted
		{
			char const* name;
			std::vector<std::uint8_t> (*make)(std::uint16_t width, std::uint16_t height);
		};

		Crafted const crafted[] = {
			{"rgb16.png",
			 [](std::uint16_t w, std::uint16_t h) { return Wendale::TestSupport::HeaderOnlyPng(w, h, 3, 16); }},
			{"rgb16.tif",
			 [](std::uint16_t w, std::uint16_t h) { return Wendale::TestSupport::HeaderOnlyTiff(w, h, 3, 16); }},
			{"progressive.jpg",
			 [](std::uint16_t w, std::uint16_t h) { return Wendale::TestSupport::HeaderOnlyJpeg(w, h, true); }},
			{"baseline.jpg",
			 [](std::uint16_t w, std::uint16_t h) { return Wendale::TestSupport::HeaderOnlyJpeg(w, h, false); }},
		};

		TEST(ProgramMemory, HeadersDeclaringHugeImagesCostLittle)
		{
			// 15000 x 12000 is under the default limit (1 GB at 16-bit RGB), 60000 x 60000 above it.
			struct Size
			{
				std::uint16_t width, height;
				char const* words;
			};
			Size const sizes[] = {{15000, 12000, "truncated"}, {60000, 60000, "more than the limit of 250 megapixels"}};
			TemporaryFolder folder;
			for (Crafted const& file : crafted)
			{
				for (Size const& size : sizes)
				{
					SCOPED_TRACE(std::string(file.name) + " " + std::to_string(size.width));
					std::string const path = folder.Path(file.name);
					Wendale::TestSupport::WriteBytes(path, file.make(size.width, size.height));
					Finished const run = RunProgram(folder, {"run", "test invert", path, folder.Path("out.tif")});
					ExpectOneLine(run, "filterhost: " + path + ": ", size.words);
					EXPECT_LT(run.peakMiB, 200);
				}
			}
			// One column of 249 million rows: under the limit, and nothing may be sized by the
			// row count alone (libpng refuses more than a million rows by itself).
			std::string const tall = folder.Path("tall.tif");
			Wendale::TestSupport::WriteBytes(tall, Wendale::TestSupport::HeaderOnlyTiff(1, 249000000, 1, 8));
			Finished const run = RunProgram(folder, {"run", "test invert", tall, folder.Path("out.tif")});
			ExpectOneLine(run, "filterhost: " + tall + ": ", "truncated");
			EXPECT_LT(run.peakMiB, 200);
		}

		TEST(ProgramMemory, RealImagesRunUpToTheLimitGiven)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(1000, 1000, 3, 16),
											 folder.Path("at.png"));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(1000, 1001, 3, 16),
											 folder.Path("above.png"));
			Finished const at = RunProgram(
				folder, {"run", "test invert", folder.Path("at.png"), folder.Path("out.png"), "--max-megapixels=1"});
			EXPECT_EQ(0, at.status) << at.error;
			Finished const above = RunProgram(folder, {"run", "test invert", folder.Path("above.png"),
													   folder.Path("out2.png"), "--max-megapixels", "1"});
			ExpectOneLine(
				above, "filterhost: " + folder.Path("above.png") + ": ",
				"1000x1001 pixels (1 megapixels), more than the limit of 1 megapixels (--max-megapixels raises it)");
			EXPECT_FALSE(std::ifstream(folder.Path("out2.png")).good());
		}

		TEST(ProgramMemory, RunningOutOfMemoryIsOneLineNamingTheFile)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: the program cannot start under an "
							"address-space limit";
#endif
			// 1 GB of image under a 512 MB address space.
			TemporaryFolder folder;
			std::string const path = folder.Path("big.png");
			Wendale::TestSupport::WriteBytes(path, Wendale::TestSupport::HeaderOnlyPng(15000, 12000, 3, 16));
			Finished const run =
				RunProgram(folder, {"run", "test invert", path, folder.Path("out.tif")}, rlim_t{512} << 20);
			ExpectOneLine(run, "filterhost: " + path + ": ",
						  "not enough memory to hold the 15000x12000 image (1080 MB)");
		}

		// A packet of XMP holding a 15 MiB description, under address-space limits from too
		// little for it to more than enough: each run carries it whole or ends in the one line
		// (never the packet called damaged, never it left out without a word).
		TEST(ProgramMemory, XmpUnderAMemoryLimitIsCarriedOrTheOneLine)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: the program cannot start under an "
							"address-space limit";
#endif
			TemporaryFolder folder;
			std::string const input = folder.Path("described.png");
			std::string const description(std::size_t{15} << 20, 'd');
			std::string const packet =
				"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
				"xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
				"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:description>"
				"<rdf:Alt><rdf:li xml:lang=\"x-default\">" +
				description + "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), input);
			Wendale::TestSupport::InsertPngChunk(input, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
			bool carried = false, ranOut = false;
			for (rlim_t mebibytes = 16; mebibytes <= 256; mebibytes += 16)
			{
				SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
				std::string const output = folder.Path("out.jpg");
				std::remove(output.c_str());
				Finished const run = RunProgram(folder, {"run", "test invert", input, output}, mebibytes << 20);
				if (run.status == 0)
				{
					EXPECT_EQ("", run.error);
					std::size_t held = 0;
					for (std::vector<std::uint8_t> const& segment :
						 Wendale::TestSupport::JpegSegmentPayloads(output, 0xE1))
						held += segment.size();
					EXPECT_GT(held, description.size());
					carried = true;
				}
				else
				{
					ExpectOneLine(run, "filterhost: ", "not enough memory to ");
					ranOut = true;
				}
			}
			EXPECT_TRUE(carried && ranOut) << "the limits tried no longer span the run";
		}

		// Out of memory inside a filter is the host's one line, not the filter's own message
		// (which would name another program) nor a bare "stopped with an error". For each
		// product, address spaces are halved towards the smallest in which it loads and reads
		// the image (to 1 MiB) until one is found where the filter runs out: the filter needs
		// more than reading does. Every run on the way ends in one line, or succeeds.
		TEST(ProgramMemory, AFilterRunningOutOfMemoryIsTheProgramsOneLine)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: the program cannot start under an "
							"address-space limit";
#endif
			TemporaryFolder folder;
			std::string const input = folder.Path("in.tif");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(256, 256, 3, 16), input);
			for (std::string const product : {"Orvane V2", "Kestrane V2", "Mirelle V2", "Quillon V2"})
			{
				SCOPED_TRACE(product);
				std::string const ranOut =
					"filterhost: " + input + ": not enough memory to run \"" + product + "\"; nothing written\n";
				// Runs the filter in so many MiB; true when it got to run (it ran out of memory
				// or succeeded), keeping its error.
				std::string errorWhereItRan;
				auto const filterRan = [&](rlim_t mebibytes) {
					Finished const run = RunProgram(folder, {"run", product, input, folder.Path("out.tif")},
													mebibytes << 20, PRODUCT_BUNDLES_DIR);
					bool const oneLine = run.status == Wendale::HostProgram::kExitFailure &&
										 run.error.rfind("filterhost: ", 0) == 0 &&
										 std::count(run.error.begin(), run.error.end(), '\n') == 1;
					EXPECT_TRUE((run.status == 0 && run.error.empty()) || oneLine)
						<< mebibytes << " MiB: " << run.status << " " << run.error;
					bool const ran = run.status == 0 || run.error == ranOut;
					if (ran)
						errorWhereItRan = run.error;
					return ran;
				};
				rlim_t tooSmall = 32, enough = 160; // the program and a filter need more than 32 MiB
				while (enough - tooSmall > 1 && errorWhereItRan != ranOut)
				{
					rlim_t const middle = (tooSmall + enough) / 2;
					(filterRan(middle) ? enough : tooSmall) = middle;
				}
				EXPECT_EQ(ranOut, errorWhereItRan) << "in " << enough << " MiB";
			}
		}

		// Kestrane's focus estimate measures its tiles on worker threads, and FFTW and the
		// C library end the process when they cannot allocate. Above the least address space
		// in which the filter gets to run, a run with the estimate ends in the one line or
		// succeeds. The limits tried, 9 to 13 MiB above it, are where the first worker starts
		// with too little room left for FFTW's planner, on one processor as on eight (on a
		// photograph, whose tiles the estimate measures).
		TEST(ProgramMemory, TheFocusEstimateRunningOutOfMemoryIsTheProgramsOneLine)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: the program cannot start under an "
							"address-space limit";
#endif
			TemporaryFolder folder;
			std::string const input = ROCKET_PHOTOGRAPH;
			std::string const ranOut =
				"filterhost: " + input + ": not enough memory to run \"Kestrane V2\"; nothing written\n";
			auto const run = [&](rlim_t mebibytes) {
				return RunProgram(
					folder,
					{"run", "Kestrane V2", input, folder.Path("out.tif"), "automatic-focus=1", "pixel-size=5e-6", "-q"},
					mebibytes << 20, PRODUCT_BUNDLES_DIR);
			};
			// The least address space in which the filter runs (or the process ends).
			rlim_t tooSmall = 32, enough = 80;
			while (enough - tooSmall > 1)
			{
				rlim_t const middle = (tooSmall + enough) / 2;
				Finished const finished = run(middle);
				bool const ran = finished.status != Wendale::HostProgram::kExitFailure || finished.error == ranOut;
				(ran ? enough : tooSmall) = middle;
			}
			for (rlim_t mebibytes = enough + 9; mebibytes <= enough + 13; ++mebibytes)
			{
				Finished const finished = run(mebibytes);
				EXPECT_TRUE(finished.status == 0 ? finished.error.empty() : finished.error == ranOut)
					<< mebibytes << " MiB: " << finished.status << " " << finished.error;
			}
		}

		// Success under an address-space limit depends on the limit alone: from the least
		// limit in which the focus estimate succeeds on a photograph, every larger one tried,
		// in steps of 10 MiB, succeeds too. (The C library's per-thread arenas, reserved as
		// the estimate's workers first allocate, would make some of them fail on a machine
		// of four processors or more.)
		TEST(ProgramMemory, TheFocusEstimateSucceedsUnderEveryLimitAboveTheLeastThatSucceeds)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: the program cannot start under an "
							"address-space limit";
#endif
			TemporaryFolder folder;
			auto const succeeds = [&](rlim_t mebibytes) {
				Finished const finished = RunProgram(folder,
													 {"run", "Kestrane V2", ROCKET_PHOTOGRAPH, folder.Path("out.tif"),
													  "automatic-focus=1", "pixel-size=5e-6", "-q"},
													 mebibytes << 20, PRODUCT_BUNDLES_DIR);
				return finished.status == 0;
			};
			rlim_t tooSmall = 32, enough = 512;
			ASSERT_TRUE(succeeds(enough));
			while (enough - tooSmall > 1)
			{
				rlim_t const middle = (tooSmall + enough) / 2;
				(succeeds(middle) ? enough : tooSmall) = middle;
			}
			for (rlim_t mebibytes = enough + 10; mebibytes <= enough + 200; mebibytes += 10)
				EXPECT_TRUE(succeeds(mebibytes))
					<< mebibytes << " MiB, above " << enough << " MiB in which it succeeds";
		}

	} // namespace
} // namespace Wendale::TestSupport
