// The program itself, run as a process the way people run it.
#include "ChildProcess.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProductVersion.h"
#include "ProgramError.h"
#include "ProgramTestSupport.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::TestSupport::TemporaryFolder;

		// How the process is started, beyond its arguments.
		struct Launch
		{
			std::vector<std::pair<int, rlim_t>> limits; // resource limits (core and file size)
			std::vector<int> ignoredSignals; // signals ignored from the start
			bool pipeStandardInput = false; // standard input is a pipe: WriteInputAndClose
			std::string standardOutput = "/dev/null"; // the file standard output goes to; "": closed
			std::string standardInput = ""; // the file standard input reads; "": /dev/null (or the pipe)
		};

		// Which program runs, and the variables it gets beside the test bundles' path (a
		// variable given here takes the place of the tests' own of that name).
		struct Program
		{
			std::string path = FILTERHOST_PATH;
			std::vector<std::string> environment;
		};

		Wendale::TestSupport::ProgramStart Start(std::vector<std::string> arguments, Launch const& launch,
												 Program const& program)
		{
			arguments.insert(arguments.begin(), program.path);
			std::vector<std::string> environment{std::string("WENDALE_PLUGIN_PATH=") + INVERT_BUNDLES_DIR + ":" +
													 WAIT_BUNDLES_DIR,
												 "XDG_DATA_HOME=/nonexistent-wendale-test-data", "PATH=/usr/bin:/bin"};
			for (std::string const& variable : program.environment)
			{
				std::string const name = variable.substr(0, variable.find('=') + 1);
				environment.erase(std::remove_if(environment.begin(), environment.end(),
												 [&name](std::string const& v) { return v.rfind(name, 0) == 0; }),
								  environment.end());
			}
			environment.insert(environment.end(), program.environment.begin(), program.environment.end());
			Wendale::TestSupport::ProgramStart start{arguments, environment};
			start.pipeStandardInput = launch.pipeStandardInput;
			if (!launch.standardInput.empty())
				start.standardInputFile = launch.standardInput;
			if (launch.standardOutput.empty())
				start.closeStandardOutput = true;
			else
				start.standardOutputFile = launch.standardOutput;
			start.limits = launch.limits;
			start.ignoredSignals = launch.ignoredSignals;
			return start;
		}

		// filterhost with the test bundles installed, its standard error read through a pipe.
		class ProgramProcess : public Wendale::TestSupport::ChildProcess
		{
		public:
			explicit ProgramProcess(std::vector<std::string> arguments, Launch const& launch = {},
									Program const& program = {})
				: ChildProcess(Start(std::move(arguments), launch, program))
			{
			}
		};

		TEST(ProgramProcess, RunsAFilterAndAnswersErrorsWithTheirStatus)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), folder.Path("in.png"));
			ProgramProcess good({"run", "test invert", folder.Path("in.png"), folder.Path("out.tif"), "tiN1=0"});
			EXPECT_EQ(0, good.Wait());
			EXPECT_EQ("", good.Error()); // not a terminal: no progress bar
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(Wendale::ImageIO::ReadImageFile(folder.Path("in.png")),
														 Wendale::ImageIO::ReadImageFile(folder.Path("out.tif"))));

			ProgramProcess wrongType(
				{"run", "test invert", folder.Path("in.png"), folder.Path("bad.png"), "tiN2=maybe"});
			EXPECT_EQ(Wendale::HostProgram::kExitUsage, wrongType.Wait());
			EXPECT_EQ("filterhost: tiN2=maybe: tiN2 takes boolean values; \"maybe\" is not true or false\n",
					  wrongType.Error());
			EXPECT_EQ((std::vector<std::string>{"in.png", "out.tif"}), folder.Names());
		}

		TEST(ProgramProcess, EveryFileTypeAndModeGoesThroughTheProgram)
		{
			// The invert filter at amount 0 hands every pixel back: lossless files come back
			// with the same host samples (16-bit included, read on the host's scale), JPEG
			// within its coding loss.
			struct Case
			{
				char const* extension;
				int channels;
				int depth;
			};
			Case const cases[] = {{"png", 1, 8}, {"png", 4, 8},  {"png", 3, 16}, {"tif", 1, 16},
								  {"tif", 2, 8}, {"tif", 3, 16}, {"jpg", 1, 8},  {"jpg", 3, 8}};
			for (Case const& c : cases)
			{
				TemporaryFolder folder;
				std::string const in = folder.Path(std::string("in.") + c.extension);
				std::string const out = folder.Path(std::string("out.") + c.extension);
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(24, 16, c.channels, c.depth), in);
				ProgramProcess process({"run", "test invert", in, out, "tiN1=0"});
				ASSERT_EQ(0, process.Wait())
					<< c.extension << " " << c.channels << "x" << c.depth << ": " << process.Error();
				Wendale::ImageIO::HostImage const before = Wendale::ImageIO::ReadImageFile(in);
				Wendale::ImageIO::HostImage const after = Wendale::ImageIO::ReadImageFile(out);
				if (std::string(c.extension) == "jpg")
					EXPECT_LT(Wendale::TestSupport::MeanAbsoluteDifference(before, after), 2.0) << c.channels;
				else
					EXPECT_TRUE(Wendale::TestSupport::SamePixels(before, after))
						<< c.extension << " " << c.channels << "x" << c.depth;
			}
		}

		TEST(ProgramProcess, BadInputsGiveOneLineAndTheirStatus)
		{
			TemporaryFolder folder;
			Wendale::TestSupport::WriteBytes(folder.Path("broken.png"),
											 {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			struct Case
			{
				std::vector<std::string> arguments;
				int status;
				char const* mentions;
			};
			std::vector<Case> const cases = {
				{{"run", "test invert", folder.Path("broken.png"), folder.Path("a.png")},
				 Wendale::HostProgram::kExitFailure,
				 "broken.png"},
				{{"run", "no such filter", folder.Path("in.png"), folder.Path("b.png")},
				 Wendale::HostProgram::kExitUsage,
				 "no such filter"},
				{{"run", "test invert", folder.Path("in.png"), folder.Path("c.png"), "zzZ9=1"},
				 Wendale::HostProgram::kExitUsage,
				 "zzZ9"},
				{{"run", "test invert", folder.Path("missing.png"), folder.Path("d.png")},
				 Wendale::HostProgram::kExitFailure,
				 "missing.png"},
			};
			for (Case const& c : cases)
			{
				ProgramProcess process(c.arguments);
				EXPECT_EQ(c.status, process.Wait()) << c.mentions;
				std::string const& error = process.Error();
				EXPECT_EQ(0u, error.find("filterhost: ")) << error;
				EXPECT_NE(std::string::npos, error.find(c.mentions)) << error;
				EXPECT_EQ(1, std::count(error.begin(), error.end(), '\n')) << error;
			}
			EXPECT_EQ((std::vector<std::string>{"broken.png", "in.png"}), folder.Names());
		}

		// The loader's report of every library the process maps (LD_DEBUG=files).
		Program Reporting(std::vector<std::string> environment = {})
		{
			environment.push_back("LD_DEBUG=files");
			return Program{FILTERHOST_PATH, environment};
		}

		bool Mapped(ProgramProcess const& process, std::string const& library)
		{
			return process.Error().find("file=" + library) != std::string::npos ||
				   process.Error().find("/" + library) != std::string::npos;
		}

		TEST(ProgramProcess, QtIsMappedOnlyToShowAWindowAndOnlyTheBundleRunIsLoaded)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 16), folder.Path("in.tif"));
			ProgramProcess run({"run", "test invert", folder.Path("in.tif"), folder.Path("out.tif"), "tiN1=0"}, {},
							   Reporting());
			EXPECT_EQ(0, run.Wait());
			EXPECT_TRUE(Mapped(run, "TestInvert")) << run.Error();
			EXPECT_FALSE(Mapped(run, "TestWait")) << run.Error();
			EXPECT_FALSE(Mapped(run, "libQt6")) << run.Error();
			EXPECT_FALSE(Mapped(run, "libplatform_windowing_qt")) << run.Error();

			// With --dialog the backend next to the program brings Qt in before the filter starts.
			ProgramProcess dialog({"run", "Test Wait", folder.Path("in.tif"), folder.Path("wait.tif"), "--dialog"}, {},
								  Reporting({"QT_QPA_PLATFORM=offscreen"}));
			ASSERT_TRUE(dialog.WaitForError("waiting to be stopped", std::chrono::seconds(20))) << dialog.Error();
			EXPECT_TRUE(Mapped(dialog, "libplatform_windowing_qt")) << dialog.Error();
			EXPECT_TRUE(Mapped(dialog, "libQt6Widgets")) << dialog.Error();
			dialog.Signal(SIGINT);
			EXPECT_EQ(Wendale::HostProgram::kExitInterrupted, dialog.Wait());
		}

		TEST(ProgramProcess, AMissingOrBrokenOnScreenBackendFailsTheDialogWithOneLine)
		{
			// The program copied alone into a folder finds its backend there, or fails.
			TemporaryFolder folder;
			std::string const program = folder.Path("filterhost");
			std::string const backend = folder.Path(ONSCREEN_BACKEND_NAME);
			std::filesystem::copy_file(FILTERHOST_PATH, program);
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			struct Case
			{
				char const* named;
				std::function<void()> install; // puts a backend beside the program
				char const* problem;
			};
			std::string const notTheBackend =
				std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin/Contents/Linux/TestInvert";
			Case const cases[] = {
				{"missing", [] {}, "cannot load the on-screen backend"},
				{"not a library",
				 [&] {
					 Wendale::TestSupport::WriteBytes(backend, {0x7f, 'E', 'L', 'F', 0, 0});
				 },
				 "cannot load the on-screen backend"},
				{"another library",
				 [&] {
					 std::filesystem::copy_file(notTheBackend, backend,
												std::filesystem::copy_options::overwrite_existing);
				 },
				 "not the on-screen backend"},
			};
			for (Case const& c : cases)
			{
				c.install();
				ProgramProcess process(
					{"run", "test invert", folder.Path("in.png"), folder.Path("out.png"), "--dialog"}, {},
					Program{program, {"QT_QPA_PLATFORM=offscreen"}});
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, process.Wait()) << c.named;
				EXPECT_EQ(0u, process.Error().find("filterhost: " + backend + ": " + c.problem)) << process.Error();
				EXPECT_EQ(1, std::count(process.Error().begin(), process.Error().end(), '\n')) << process.Error();
			}
			EXPECT_FALSE(std::filesystem::exists(folder.Path("out.png")));
		}

		// A display that passes the check but cannot be reached when Qt starts (a server
		// gone in between) ends the run in one line with the status of a missing display.
		TEST(ProgramProcess, ADisplayThatCannotBeReachedFailsTheDialogWithOneLine)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			for (char const* display : {"DISPLAY=127.0.0.1:77", "QT_QPA_PLATFORM=no-such-platform"})
			{
				ProgramProcess process(
					{"run", "test invert", folder.Path("in.png"), folder.Path("out.png"), "--dialog"}, {},
					Program{FILTERHOST_PATH, {display}});
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, process.Wait()) << display << ": " << process.Error();
				EXPECT_EQ(0u, process.Error().find("filterhost: cannot show windows: ")) << process.Error();
				EXPECT_EQ(1, std::count(process.Error().begin(), process.Error().end(), '\n')) << process.Error();
			}
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

		// Without a display --dialog stops at once, naming the display it tried.
		TEST(ProgramProcess, ADialogWithoutADisplayNamesTheDisplayItTried)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			struct Case
			{
				std::vector<std::string> environment;
				char const* problem;
			};
			Case const cases[] = {
				{{}, "DISPLAY is not set"},
				{{"DISPLAY=:98765"}, "no X server answers at DISPLAY=:98765"},
				{{"DISPLAY=:98765.0"}, "no X server answers at DISPLAY=:98765.0"},
			};
			for (Case const& c : cases)
			{
				ProgramProcess process(
					{"run", "test invert", folder.Path("in.png"), folder.Path("out.png"), "--dialog"}, {},
					Program{FILTERHOST_PATH, c.environment});
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, process.Wait()) << c.problem;
				EXPECT_EQ(std::string("filterhost: --dialog: no display to show the dialog on (") + c.problem +
							  "); run without --dialog, with parameters given as key=value\n",
						  process.Error());
			}
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

		TEST(ProgramProcess, SigintDuringTheRunStopsTheFilterAndWritesNothing)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 1, 16), folder.Path("in.tif"));
			std::vector<uint8_t> const input = Wendale::TestSupport::ReadBytes(folder.Path("in.tif"));
			ProgramProcess process({"run", "Test Wait", folder.Path("in.tif"), folder.Path("out.tif")});
			ASSERT_TRUE(process.WaitForError("waiting to be stopped", std::chrono::seconds(20))) << process.Error();
			process.Signal(SIGINT);
			EXPECT_EQ(Wendale::HostProgram::kExitInterrupted, process.Wait()) << process.Error();
			EXPECT_NE(std::string::npos,
					  process.Error().find("filterhost: " + folder.Path("out.tif") + ": interrupted"));
			EXPECT_EQ((std::vector<std::string>{"in.tif"}), folder.Names());
			EXPECT_EQ(input, Wendale::TestSupport::ReadBytes(folder.Path("in.tif")));
		}

		// An image of noise, which no format compresses, so that writing it takes a while.
		Wendale::ImageIO::HostImage NoiseImage(int width, int height)
		{
			Wendale::ImageIO::HostImage image(width, height, 3, 16);
			std::mt19937 random(7);
			std::generate(image.Samples16(), image.Samples16() + image.SampleCount(),
						  [&random] { return static_cast<uint16_t>(random() & 0x7FFF); });
			return image;
		}

		// Whether a hidden temporary output appeared in the folder before the time was up.
		bool WaitForTemporaryFile(TemporaryFolder const& folder, std::chrono::seconds limit)
		{
			auto const end = std::chrono::steady_clock::now() + limit;
			while (std::chrono::steady_clock::now() < end)
			{
				for (std::string const& name : folder.Names())
					if (name[0] == '.')
						return true;
				::usleep(500);
			}
			return false;
		}

		// Whatever ends the program during the write, the temporary file goes with it: the
		// first SIGTERM or SIGHUP stops the run (128 + its number); SIGQUIT and a second
		// Ctrl-C end the process at once.
		TEST(ProgramProcess, SignalsDuringTheWriteLeaveNoTemporaryFile)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(NoiseImage(2000, 1500), folder.Path("in.tif"));
			struct Case
			{
				std::vector<int> signals;
				int status; // -1: ended by the last signal
			};
			Case const cases[] = {{{SIGTERM}, 143}, {{SIGHUP}, 129}, {{SIGQUIT}, -1}, {{SIGINT, SIGINT}, -1}};
			for (Case const& c : cases)
			{
				ProgramProcess process({"run", "test invert", folder.Path("in.tif"), folder.Path("out.png"), "tiN1=0"},
									   Launch{{{RLIMIT_CORE, 0}}, {}, false, "/dev/null"});
				ASSERT_TRUE(WaitForTemporaryFile(folder, std::chrono::seconds(60))) << process.Error();
				for (int signal : c.signals)
					process.Signal(signal);
				int const status = process.Wait();
				if (c.status >= 0)
				{
					EXPECT_EQ(c.status, status) << c.signals[0] << ": " << process.Error();
					EXPECT_NE(std::string::npos, process.Error().find(": interrupted by SIG")) << process.Error();
				}
				else
				{
					// The second Ctrl-C may come after the first has already stopped the write.
					EXPECT_TRUE(process.EndSignal() == c.signals.back() ||
								(c.signals.size() == 2 && status == Wendale::HostProgram::kExitInterrupted))
						<< c.signals[0] << ": " << status << " " << process.Error();
				}
				EXPECT_EQ((std::vector<std::string>{"in.tif"}), folder.Names()) << c.signals[0];
			}
		}

		TEST(ProgramProcess, AFileSizeLimitFailsTheWriteWithOneLineAndLeavesNoTemporaryFile)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(NoiseImage(200, 200), folder.Path("in.tif"));
			ProgramProcess process({"run", "test invert", folder.Path("in.tif"), folder.Path("out.png"), "tiN1=0"},
								   Launch{{{RLIMIT_FSIZE, 64 * 512}}, {}, false, "/dev/null"});
			EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.Wait()) << process.Error();
			EXPECT_EQ(0u, process.Error().find("filterhost: " + folder.Path("out.png") + ": ")) << process.Error();
			EXPECT_EQ(1, std::count(process.Error().begin(), process.Error().end(), '\n')) << process.Error();
			EXPECT_EQ((std::vector<std::string>{"in.tif"}), folder.Names());
		}

		// nohup and '&' in scripts leave SIGINT ignored: it must not stop the run, SIGTERM does.
		TEST(ProgramProcess, ASignalIgnoredByTheParentStaysIgnored)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 1, 8), folder.Path("in.png"));
			ProgramProcess process({"run", "Test Wait", folder.Path("in.png"), folder.Path("out.png")},
								   Launch{{}, {SIGINT}, false, "/dev/null"});
			ASSERT_TRUE(process.WaitForError("waiting to be stopped", std::chrono::seconds(20))) << process.Error();
			process.Signal(SIGINT); // delivered first when both are pending: it would give 130
			process.Signal(SIGTERM);
			EXPECT_EQ(Wendale::HostProgram::kExitTerminated, process.Wait()) << process.Error();
			EXPECT_NE(std::string::npos,
					  process.Error().find("filterhost: " + folder.Path("out.png") + ": interrupted by SIGTERM"));
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

		TEST(ProgramProcess, StandardInputAndNamedPipesAreReadOnce)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage const image = Wendale::TestSupport::PatternImage(24, 16, 3, 16);
			Wendale::ImageIO::WriteImageFile(image, folder.Path("in.png"));
			std::vector<uint8_t> const bytes = Wendale::TestSupport::ReadBytes(folder.Path("in.png"));
			{
				ProgramProcess process({"run", "test invert", "-", folder.Path("out.tif"), "tiN1=0"},
									   Launch{{}, {}, true, "/dev/null"});
				process.WriteInputAndClose(bytes);
				ASSERT_EQ(0, process.Wait()) << process.Error();
				EXPECT_TRUE(
					Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(folder.Path("out.tif"))));
			}
			{
				std::string const fifo = folder.Path("fifo");
				ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
				ProgramProcess process({"run", "test invert", fifo, folder.Path("out.png"), "tiN1=0"});
				Wendale::TestSupport::WriteBytes(fifo, bytes); // waits for the program to open it
				ASSERT_EQ(0, process.Wait()) << process.Error();
				EXPECT_TRUE(
					Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(folder.Path("out.png"))));
			}
			{
				ProgramProcess process({"run", "test invert", "-", folder.Path("bad.tif")},
									   Launch{{}, {}, true, "/dev/null"});
				process.WriteInputAndClose({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.Wait());
				EXPECT_EQ("filterhost: standard input: not a TIFF, PNG or JPEG image\n", process.Error());
			}
			{
				// From standard input to standard output, in the format asked for.
				ProgramProcess process({"run", "test invert", "-", "-", "--format", "tif", "tiN1=0"},
									   Launch{{}, {}, true, folder.Path("piped")});
				process.WriteInputAndClose(bytes);
				ASSERT_EQ(0, process.Wait()) << process.Error();
				EXPECT_EQ(Wendale::ImageIO::ImageFileFormat::Tiff,
						  Wendale::ImageIO::DetectImageFileFormat(folder.Path("piped")));
				EXPECT_TRUE(
					Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(folder.Path("piped"))));
			}
			EXPECT_EQ((std::vector<std::string>{"fifo", "in.png", "out.png", "out.tif", "piped"}), folder.Names());
		}

		// A standard stream redirected from or to a file is that file: the output, the action
		// file or the mask given the file standard input reads is refused in the words of a
		// named input, and so is an image written to standard output over the input.
		TEST(ProgramProcess, AStandardStreamIsTheFileItIsRedirectedTo)
		{
			TemporaryFolder folder;
			std::string const photo = folder.Path("photo.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 12, 3, 8), photo);
			std::vector<uint8_t> const bytes = Wendale::TestSupport::ReadBytes(photo);
			std::string const rule =
				"; the input, the output, the --record file and the --selection mask must be different files\n";
			struct Case
			{
				std::vector<std::string> arguments;
				std::string error; // empty: the run succeeds
			};
			Case const cases[] = {
				{{"-", photo}, "filterhost: " + photo + ": the output is the input file" + rule},
				{{"-", folder.Path("out.png"), "--record", photo},
				 "filterhost: " + photo + ": the --record file is the input file" + rule},
				{{"-", folder.Path("out.png"), "--selection", photo},
				 "filterhost: " + photo + ": the --selection mask is the input file" + rule},
				{{"-", folder.Path("out.png")}, ""},
			};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments{"run", "test invert"};
				arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
				ProgramProcess process(arguments, Launch{{}, {}, false, "/dev/null", photo});
				EXPECT_EQ(c.error.empty() ? 0 : Wendale::HostProgram::kExitUsage, process.Wait()) << c.arguments.back();
				EXPECT_EQ(c.error, process.Error());
				EXPECT_EQ(bytes, Wendale::TestSupport::ReadBytes(photo)) << c.arguments.back();
			}
			EXPECT_EQ((std::vector<std::string>{"out.png", "photo.png"}), folder.Names());

			// Standard output opened on the input (as "> photo.png" opens it) is refused too.
			ProgramProcess over({"run", "test invert", photo, "-", "--format", "png"}, Launch{{}, {}, false, photo});
			EXPECT_EQ(Wendale::HostProgram::kExitUsage, over.Wait());
			EXPECT_EQ("filterhost: standard output: the output is the input file" + rule, over.Error());
		}

		// A closed standard output is not a file the program may open: writing to it fails.
		TEST(ProgramProcess, AClosedStandardOutputFailsInOneLine)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			struct Case
			{
				std::vector<std::string> arguments;
				char const* error;
			};
			Case const cases[] = {
				{{"run", "test invert", folder.Path("in.png"), "-", "--format", "png", "tiN1=0"},
				 "filterhost: standard output: cannot write: Bad file descriptor\n"},
				{{"list"}, "filterhost: standard output: cannot write\n"},
			};
			for (Case const& c : cases)
			{
				ProgramProcess process(c.arguments, Launch{{}, {}, false, ""});
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.Wait()) << c.arguments[0];
				EXPECT_EQ(c.error, process.Error());
			}
			EXPECT_EQ((std::vector<std::string>{"in.png"}), folder.Names());
		}

		// Whether the condition came true before the time was up.
		bool Eventually(std::function<bool()> const& condition, std::chrono::milliseconds limit)
		{
			auto const end = std::chrono::steady_clock::now() + limit;
			while (!condition())
			{
				if (std::chrono::steady_clock::now() > end)
					return false;
				::usleep(2000);
			}
			return true;
		}

		// Whether the process waits in the kernel with a file open whose name passes the test.
		bool WaitsWith(pid_t pid, std::function<bool(std::string const&)> const& opened)
		{
			std::string const process = "/proc/" + std::to_string(pid);
			std::ifstream stat(process + "/stat");
			std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
			std::size_t const state = text.rfind(") ");
			if (state == std::string::npos || text[state + 2] != 'S')
				return false;
			std::error_code error;
			for (auto const& entry : std::filesystem::directory_iterator(process + "/fd", error))
				if (opened(std::filesystem::read_symlink(entry.path(), error).string()))
					return true;
			return false;
		}

		uid_t OwnerOf(std::string const& path)
		{
			struct stat status
			{
			};
			return ::lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
		}

		std::string FileType(std::string const& path)
		{
			struct stat status
			{
			};
			if (::lstat(path.c_str(), &status) != 0)
				return "missing";
			return S_ISREG(status.st_mode)    ? "file"
				   : S_ISCHR(status.st_mode)  ? "character device"
				   : S_ISBLK(status.st_mode)  ? "block device"
				   : S_ISFIFO(status.st_mode) ? "pipe"
				   : S_ISSOCK(status.st_mode) ? "socket"
				   : S_ISLNK(status.st_mode)  ? "link"
											  : "other";
		}

		// An output that is a device, a named pipe or a socket is never replaced by a file:
		// streams are written as standard output is, the others refused in one line.
		TEST(ProgramProcess, AnOutputThatIsNotARegularFileIsWrittenAsAStreamOrRefused)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage const image = Wendale::TestSupport::PatternImage(24, 16, 3, 8);
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(image, in);
			auto const run = [&in](std::string const& output, std::vector<std::string> more = {}) {
				std::vector<std::string> arguments{"run", "test invert", in, output, "--format", "png", "tiN1=0"};
				arguments.insert(arguments.end(), more.begin(), more.end());
				return ProgramProcess(arguments);
			};

			// A named pipe with a reader gets the image (smaller than the pipe holds: it is read
			// once the program has ended).
			std::string const fifo = folder.Path("fifo");
			ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
			int const reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
			ProgramProcess toPipe = run(fifo);
			EXPECT_EQ(0, toPipe.WaitAtMost(std::chrono::seconds(20))) << toPipe.Error();
			std::vector<uint8_t> received(1 << 16);
			ssize_t const got = ::read(reader, received.data(), received.size());
			received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
			::close(reader);
			Wendale::TestSupport::WriteBytes(folder.Path("received.png"), received);
			EXPECT_TRUE(
				Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(folder.Path("received.png"))));
			EXPECT_EQ("pipe", FileType(fifo));

			// A socket is refused.
			std::string const socketPath = folder.Path("socket");
			int const socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
			sockaddr_un address{};
			address.sun_family = AF_UNIX;
			std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
			ASSERT_EQ(0, ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address));
			ProgramProcess toSocket = run(socketPath);
			EXPECT_EQ(Wendale::HostProgram::kExitUsage, toSocket.Wait());
			EXPECT_EQ("filterhost: " + socketPath + ": is a socket; give a file, a named pipe or '-'\n",
					  toSocket.Error());
			EXPECT_EQ("socket", FileType(socketPath));
			::close(socketFd);

			if (::geteuid() != 0)
			{
				GTEST_SKIP() << "device nodes need root to be made (mknod); the named pipe and the socket were tested";
			}
			// Nodes of the null device and of a loop device, made here (never the real ones).
			std::string const null = folder.Path("null"), nullRecord = folder.Path("null2"), link = folder.Path("link"),
							  block = folder.Path("block");
			ASSERT_EQ(0, ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)));
			ASSERT_EQ(0, ::mknod(nullRecord.c_str(), S_IFCHR | 0666, makedev(1, 3)));
			ASSERT_EQ(0, ::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)));
			ASSERT_EQ(0, ::symlink(null.c_str(), link.c_str()));
			for (std::string const& output : {null, link})
			{
				ProgramProcess toDevice = run(output, {"--record", nullRecord});
				EXPECT_EQ(0, toDevice.Wait()) << output << ": " << toDevice.Error();
				EXPECT_EQ("", toDevice.Error());
			}
			ProgramProcess toBlock = run(block);
			EXPECT_EQ(Wendale::HostProgram::kExitUsage, toBlock.Wait());
			EXPECT_EQ("filterhost: " + block + ": is a block device; give a file, a named pipe or '-'\n",
					  toBlock.Error());
			EXPECT_EQ("character device", FileType(null));
			EXPECT_EQ("character device", FileType(nullRecord));
			EXPECT_EQ("link", FileType(link));
			EXPECT_EQ("block device", FileType(block));
			EXPECT_EQ((std::vector<std::string>{"block", "fifo", "in.png", "link", "null", "null2", "received.png",
												"socket"}),
					  folder.Names());
		}

		// An output that is a symbolic link stays a link, and the file it names gets the image,
		// as cp writes it: through a chain of links (of as many as the kernel follows, 40; one
		// more is refused in its words), and for a link that names no file yet the file it
		// names, made where its folder exists. Written beside that file and renamed
		// over it, as any output: nothing is left beside the link. A link to the input is the
		// input, and a --record file linked to the output's name is the output.
		TEST(ProgramProcess, AnOutputThatIsALinkWritesTheFileItNames)
		{
			TemporaryFolder folder;
			std::string const nas = folder.Path("nas");
			std::filesystem::create_directory(nas);
			Wendale::ImageIO::HostImage const first = Wendale::TestSupport::PatternImage(20, 14, 3, 8);
			Wendale::ImageIO::HostImage const second = Wendale::TestSupport::PatternImage(12, 10, 1, 16);
			std::string const in = folder.Path("in.png"), other = folder.Path("other.tif");
			Wendale::ImageIO::WriteImageFile(first, in);
			Wendale::ImageIO::WriteImageFile(second, other);
			std::string const real = nas + "/real.png";
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), real);
			struct Link
			{
				char const* name;
				std::string target;
			} const links[] = {
				{"link.png", "nas/real.png"}, {"chain.png", folder.Path("link.png")},
				{"new.png", "nas/made.png"},  {"nowhere.png", "missing/x.png"},
				{"input.png", "in.png"},      {"record.action", "nas/out.png"},
			};
			for (Link const& link : links)
				ASSERT_EQ(0, ::symlink(link.target.c_str(), folder.Path(link.name).c_str())) << link.name;
			auto const run = [](std::string const& input, std::string const& output,
								std::vector<std::string> const& more = {}) {
				std::vector<std::string> arguments{"run", "test invert", input, output, "tiN1=0"};
				arguments.insert(arguments.end(), more.begin(), more.end());
				ProgramProcess process(arguments);
				int const status = process.Wait();
				return std::make_pair(status, process.Error());
			};

			EXPECT_EQ(std::make_pair(0, std::string()), run(in, folder.Path("link.png")));
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(first, Wendale::ImageIO::ReadImageFile(real)));
			EXPECT_EQ(std::make_pair(0, std::string()), run(other, folder.Path("chain.png")));
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(second, Wendale::ImageIO::ReadImageFile(real)));
			EXPECT_EQ(std::make_pair(0, std::string()), run(in, folder.Path("new.png")));
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(first, Wendale::ImageIO::ReadImageFile(nas + "/made.png")));

			// l1.png -> l2.png -> ... -> l<links>.png -> target.png, each chain in a folder of its own.
			for (int const links : {40, 41})
			{
				std::string const chain = folder.Path("chain-" + std::to_string(links));
				std::filesystem::create_directory(chain);
				Wendale::TestSupport::WriteBytes(chain + "/target.png", {'o', 'l', 'd'});
				for (int link = 1; link <= links; ++link)
					ASSERT_EQ(
						0, ::symlink(link == links ? "target.png" : ("l" + std::to_string(link + 1) + ".png").c_str(),
									 (chain + "/l" + std::to_string(link) + ".png").c_str()));
				std::pair<int, std::string> const ran = run(in, chain + "/l1.png");
				EXPECT_EQ("link", FileType(chain + "/l1.png")) << links;
				EXPECT_EQ(links + 1, std::distance(std::filesystem::directory_iterator(chain),
												   std::filesystem::directory_iterator()))
					<< links;
				if (links == 40)
				{
					EXPECT_EQ(std::make_pair(0, std::string()), ran);
					EXPECT_TRUE(Wendale::TestSupport::SamePixels(
						first, Wendale::ImageIO::ReadImageFile(chain + "/target.png")));
				}
				else
				{
					EXPECT_EQ(std::make_pair(1, "filterhost: " + chain +
													"/l1.png: cannot write: " + std::strerror(ELOOP) + "\n"),
							  ran);
					EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}),
							  Wendale::TestSupport::ReadBytes(chain + "/target.png"));
				}
			}

			std::string const rule =
				"; the input, the output, the --record file and the --selection mask must be different files\n";
			EXPECT_EQ(std::make_pair(1, "filterhost: " + folder.Path("nowhere.png") + ": there is no folder \"" +
											folder.Path("missing") +
											"\"; make it first, or give an output in a folder that exists\n"),
					  run(in, folder.Path("nowhere.png")));
			EXPECT_EQ(
				std::make_pair(2, "filterhost: " + folder.Path("input.png") + ": the output is the input file" + rule),
				run(in, folder.Path("input.png")));
			EXPECT_EQ(std::make_pair(2, "filterhost: " + folder.Path("record.action") +
											": the --record file is the output file" + rule),
					  run(in, nas + "/out.png", {"--record", folder.Path("record.action")}));

			for (Link const& link : links)
			{
				EXPECT_EQ("link", FileType(folder.Path(link.name))) << link.name;
				EXPECT_EQ(link.target, std::filesystem::read_symlink(folder.Path(link.name)).string()) << link.name;
			}
			std::vector<std::string> made;
			for (auto const& entry : std::filesystem::directory_iterator(nas))
				made.push_back(entry.path().filename().string());
			std::sort(made.begin(), made.end());
			EXPECT_EQ((std::vector<std::string>{"made.png", "real.png"}), made);
			EXPECT_EQ((std::vector<std::string>{"chain-40", "chain-41", "chain.png", "in.png", "input.png", "link.png",
												"nas", "new.png", "nowhere.png", "other.tif", "record.action"}),
					  folder.Names());
		}

		// A wait on a stream that may never end (a named pipe nobody writes or reads, a full
		// pipe) ends at the first stop signal, with its status.
		TEST(ProgramProcess, AStopSignalEndsAWaitOnAStream)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.tif");
			Wendale::ImageIO::WriteImageFile(NoiseImage(160, 120), in); // more than a pipe holds
			std::string const fifo = folder.Path("fifo");
			ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
			std::string const out = folder.Path("out.tif");
			// The program waits on the pipe (or, for the output, holds its finished image in an
			// unnamed file).
			auto const onThePipe = [&fifo](std::string const& opened) { return opened == fifo; };
			auto const finished = [](std::string const& opened) {
				return opened.find(" (deleted)") != std::string::npos;
			};
			struct Case
			{
				char const* name;
				std::vector<std::string> arguments;
				std::function<bool(std::string const&)> waitsWith;
				int signal;
				std::string error;
				bool standardOutputIntoThePipe = false;
			};
			std::vector<Case> const cases = {
				{"an input nobody writes",
				 {"run", "test invert", fifo, out},
				 onThePipe,
				 SIGTERM,
				 "filterhost: " + out + ": interrupted by SIGTERM; nothing written\n"},
				{"a selection nobody writes",
				 {"run", "test invert", in, out, "--selection", fifo},
				 onThePipe,
				 SIGHUP,
				 "filterhost: " + out + ": interrupted by SIGHUP; nothing written\n"},
				{"an output nobody reads",
				 {"run", "test invert", in, fifo, "--format", "tif"},
				 finished,
				 SIGTERM,
				 "filterhost: " + fifo + ": interrupted by SIGTERM; nothing written\n"},
				{"a full standard output",
				 {"run", "test invert", in, "-", "--format", "tif"},
				 onThePipe,
				 SIGTERM,
				 "filterhost: standard output: interrupted by SIGTERM; the output is incomplete\n",
				 true},
			};
			for (Case const& c : cases)
			{
				// Standard output into the pipe, which the test holds open and never reads.
				int const held = c.standardOutputIntoThePipe ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
				ProgramProcess process(c.arguments, Launch{{}, {}, false, held >= 0 ? fifo : "/dev/null"});
				if (held >= 0)
				{
					int const capacity = ::fcntl(held, F_GETPIPE_SZ);
					EXPECT_TRUE(Eventually(
						[&] {
							int queued = 0;
							return ::ioctl(held, FIONREAD, &queued) == 0 && queued >= capacity;
						},
						std::chrono::seconds(10)))
						<< c.name;
				}
				EXPECT_TRUE(Eventually([&] { return WaitsWith(process.Pid(), c.waitsWith); }, std::chrono::seconds(10)))
					<< c.name;
				process.Signal(c.signal);
				EXPECT_EQ(128 + c.signal, process.WaitAtMost(std::chrono::seconds(5))) << c.name;
				EXPECT_EQ(c.error, process.Error()) << c.name;
				if (held >= 0)
					::close(held);
				EXPECT_EQ("pipe", FileType(fifo)) << c.name;
			}
			EXPECT_EQ((std::vector<std::string>{"fifo", "in.tif"}), folder.Names());
		}

		// A piped input is copied only as far as the largest image file the megapixel limit
		// allows: four 16-bit channels, uncompressed, and 32 MiB of metadata.
		TEST(ProgramProcess, APipedInputIsCopiedOnlyAsFarAsTheMegapixelLimitAllows)
		{
			TemporaryFolder folder;
			struct sigaction ignore
			{
			}, previous{};
			ignore.sa_handler = SIG_IGN; // the program stops reading before all is written
			::sigaction(SIGPIPE, &ignore, &previous);
			ProgramProcess process({"run", "test invert", "-", folder.Path("out.tif"), "--max-megapixels", "1"},
								   Launch{{}, {}, true, "/dev/null"});
			process.WriteInputAndClose(std::vector<uint8_t>(std::size_t{40} << 20, 0));
			EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.WaitAtMost(std::chrono::seconds(20)));
			::sigaction(SIGPIPE, &previous, nullptr);
			EXPECT_EQ("filterhost: standard input: more than 39 MiB, more than an image file of at most 1 megapixels "
					  "holds (--max-megapixels raises it)\n",
					  process.Error());
			EXPECT_TRUE(folder.Names().empty());
		}

		// The products declare the ranges their dialogs offer; a value outside one (said in its
		// unit), or a value of a key without one, or of one the image may override, that the
		// filter does not take as given, is named in one warning with what the filter used,
		// after the input's name. Values as a dialog records them are in range.
		TEST(ProgramProcess, ValuesTheProductsChangeAreNamedWithWhatTheyUsed)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), in);
			struct Case
			{
				std::vector<std::string> values;
				std::vector<std::string> warnings;
			};
			Case const cases[] = {
				{{"Kestrane V2", "keS1=inf", "keS3=-1", "keS4=7", "keS0=0.1"},
				 {"threshold (keS1)=inf is outside its range 0..0.75; \"Kestrane V2\" used 0",
				  "pixel-size (keS3)=-1 is outside its range 0..5e-05 metres; \"Kestrane V2\" used 0",
				  "automatic-focus (keS4)=7 is outside its range 0..2; \"Kestrane V2\" used 2"}},
				{{"Kestrane V2", "pixel-size=1e-7"},
				 {"pixel-size (keS3)=1e-07 is taken as none: \"Kestrane V2\" takes values under 3e-07 as none (0)"}},
				{{"Mirelle V2", "doV3=2.9e-7"},
				 {"pixel-size (doV3)=2.9e-07 is taken as none: \"Mirelle V2\" takes values under 3e-07 as none (0)"}},
				{{"Mirelle V2", "doV2=inf", "doV1=0.75", "doV3=5"},
				 {"grain (doV2)=inf is outside its range 0..0.111111 of full scale; \"Mirelle V2\" used 0.0204",
				  "pixel-size (doV3)=5 is outside its range 0..5e-05 metres; \"Mirelle V2\" used 0"}},
				{{"Quillon V2", "quL0=-1", "quL1=1.00000001"},
				 {"luminance-noise (quL0)=-1 is outside its range 0..0.2 of full scale; \"Quillon V2\" used 0"}},
			};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments{"run", c.values[0], in, folder.Path("out.png")};
				arguments.insert(arguments.end(), c.values.begin() + 1, c.values.end());
				ProgramProcess process(
					arguments, {}, Program{FILTERHOST_PATH, {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings")}});
				EXPECT_EQ(0, process.Wait()) << process.Error();
				std::vector<std::string> expected;
				for (std::string const& warning : c.warnings)
					expected.push_back("filterhost: warning: " + in + ": " + warning);
				// The filter's own note (Kestrane's automatic focus says what it kept) aside.
				std::vector<std::string> warnings = Lines(process.Error());
				warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
											  [&c, &in](std::string const& line) {
												  return line.rfind(in + ": " + c.values[0] + ":", 0) == 0;
											  }),
							   warnings.end());
				EXPECT_EQ(expected, warnings) << c.values[0];
			}
		}

		// Warnings name only the values the user gave (on the command line or in a replayed
		// action file), by the names help gives them, after the input's name: a camera
		// photograph whose EXIF gives the pixel size gets none for a pixel size nobody gave,
		// nor for an action file's 0 (recorded where there was none), and a given one that
		// gives way to the EXIF's is said to. --quiet silences every warning and notice, not
		// the errors.
		TEST(ProgramProcess, WarningsNameOnlyTheValuesGivenAndQuietSilencesThem)
		{
			TemporaryFolder folder;
			std::string const camera = folder.Path("camera.jpg"); // 5 micrometre pixels
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), camera);
			Wendale::TestSupport::AddExifToFile(
				camera, Wendale::TestSupport::CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
			std::string const action = folder.Path("kestrane.action"), none = folder.Path("none.action");
			for (auto const& [path, text] : {std::pair<std::string, std::string>{action, "keS3 float 6e-06"},
											 std::pair<std::string, std::string>{none, "keS3 float 0"}})
			{
				std::string const file = "wendale-descriptor 1\n" + text + "\n";
				Wendale::TestSupport::WriteBytes(path, std::vector<uint8_t>(file.begin(), file.end()));
			}
			std::string const warning = "filterhost: warning: " + camera + ": ";
			std::string const givenWay = " 6e-06 given; the photograph's EXIF gives 5e-06, which is used\n";
			std::string const notWebp =
				"filterhost: " + folder.Path("o.webp") +
				": .webp is not a format filterhost writes; it writes TIFF (.tif, .tiff), PNG (.png) and JPEG "
				"(.jpg, .jpeg): name the output so, or give --format\n";
			struct Case
			{
				std::vector<std::string> arguments; // the filter, the output's name, the rest
				std::string error;
			};
			Case const cases[] = {
				{{"Kestrane V2", "k.png", "focus=2"}, ""},
				{{"Mirelle V2", "m.png", "blur=2"}, ""},
				{{"Kestrane V2", "k.png", "--defaults"}, ""},
				{{"Kestrane V2", "k.png", "pixel-size=6e-6"}, warning + "pixel-size (keS3)" + givenWay},
				{{"Mirelle V2", "m.png", "doV3=6e-6"}, warning + "pixel-size (doV3)" + givenWay},
				{{"Kestrane V2", "k.png", "--replay", action},
				 warning + "pixel-size (keS3) 6e-06 from the action file " + action +
					 "; the photograph's EXIF gives 5e-06, which is used\n"},
				{{"Kestrane V2", "k.png", "--replay", action, "keS3=6e-6"}, warning + "pixel-size (keS3)" + givenWay},
				{{"Kestrane V2", "k.png", "--replay", none}, ""},
				{{"Kestrane V2", "k.png", "pixel-size=5e-6"}, ""},
				{{"Orvane V2", "o.png", "amount=5"},
				 warning + "amount (peL1)=5 is outside its range 0..1; \"Orvane V2\" used 1\n"},
				{{"Orvane V2", "o.png", "--quality", "80"},
				 warning + "--quality=80 is not used: the output is written as PNG, and only JPEG has a quality\n"},
				{{"Orvane V2", "o.tif", "--quality=80"},
				 warning + "--quality=80 is not used: the output is written as TIFF, and only JPEG has a quality\n"},
				{{"Orvane V2", "o.jpg", "--quality=80"}, ""},
				{{"Kestrane V2", "k.png", "pixel-size=6e-6", "keS1=5", "-q"}, ""},
				{{"Orvane V2", "o.png", "amount=5", "--quality=80", "--quiet"}, ""},
				{{"Orvane V2", "o.webp", "amount=5", "-q"}, notWebp},
			};
			Program const program{FILTERHOST_PATH, {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings")}};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments{"run", c.arguments[0], camera, folder.Path(c.arguments[1])};
				arguments.insert(arguments.end(), c.arguments.begin() + 2, c.arguments.end());
				ProgramProcess process(arguments, {}, program);
				EXPECT_EQ(c.error == notWebp ? Wendale::HostProgram::kExitUsage : 0, process.Wait())
					<< c.arguments[0] << " " << c.arguments.back();
				EXPECT_EQ(c.error, process.Error()) << c.arguments[0] << " " << c.arguments.back();
			}

			// A damaged camera list is a notice of the filter's, silenced too.
			std::string const list = folder.Path("damaged/Wendale V2/Common/cameradetails.xml");
			std::filesystem::create_directories(std::filesystem::path(list).parent_path());
			Wendale::TestSupport::WriteBytes(list, {'<', 'a', '>', 0x01, 0x02});
			Program const damaged{FILTERHOST_PATH, {"WENDALE_PREFERENCES_DIR=" + folder.Path("damaged")}};
			for (bool const quiet : {false, true})
			{
				std::vector<std::string> arguments{"run", "Kestrane V2", camera, folder.Path("k.png")};
				if (quiet)
					arguments.push_back("-q");
				ProgramProcess process(arguments, {}, damaged);
				EXPECT_EQ(0, process.Wait()) << process.Error();
				if (quiet)
					EXPECT_EQ("", process.Error());
				else
					EXPECT_EQ(0u, process.Error().find("Camera list damaged: " + list + " is not read: it is not XML"))
						<< process.Error();
			}
		}

		// --time's line names its photograph, as every line of a run does: on standard output,
		// or on standard error where standard output holds the image.
		TEST(ProgramProcess, TheTimeLineNamesItsPhotograph)
		{
			TemporaryFolder folder;
			std::string const input = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(10, 10, 3, 8), input);
			std::string const line = input + ": time: read ";
			for (std::string const& output : {folder.Path("out.png"), std::string("-")})
			{
				SCOPED_TRACE(output);
				ProgramProcess process({"run", "test invert", input, output, "--format=png", "--time"},
									   Launch{{}, {}, false, folder.Path("stdout")});
				EXPECT_EQ(0, process.Wait()) << process.Error();
				std::vector<uint8_t> const bytes = Wendale::TestSupport::ReadBytes(folder.Path("stdout"));
				std::string const timed = output == "-" ? process.Error() : std::string(bytes.begin(), bytes.end());
				EXPECT_EQ(0u, timed.find(line)) << timed;
				EXPECT_NE(std::string::npos, timed.find(" s, filter ")) << timed;
				EXPECT_EQ('\n', timed.back());
			}
		}

		// What a person meets first: names, parameters, help and the settings of the dialog.

		// The program's standard output (in `folder`, under `name`), its standard error and
		// its status.
		struct Answer
		{
			int status;
			std::string out;
			std::string err;
		};
		Answer Ask(TemporaryFolder const& folder, std::vector<std::string> const& arguments,
				   Program const& program = {}, std::string const& name = "answer.txt")
		{
			ProgramProcess process(arguments, Launch{{}, {}, false, folder.Path(name)}, program);
			Answer answer;
			answer.status = process.Wait();
			answer.err = process.Error();
			std::vector<uint8_t> const out = Wendale::TestSupport::ReadBytes(folder.Path(name));
			answer.out.assign(out.begin(), out.end());
			std::filesystem::remove(folder.Path(name));
			return answer;
		}

		// The help of a filter gives each parameter its name, range, default, what it does and
		// how the dialog shows it, or says that it changes nothing, and after them what the
		// filter says of itself; list --long holds every filter's help. Every help fits 80
		// columns, but for the lines naming a folder.
		TEST(ProgramProcess, TheHelpOfAFilterDescribesEachParameterAsItsDialogShowsIt)
		{
			TemporaryFolder folder;
			Answer const orvane = Ask(folder, {"help", "orvane"});
			EXPECT_EQ(0, orvane.status) << orvane.err;
			for (char const* line : {"  amount (peL1): float, 0 to 1, default 0.3\n"
									 "      How far the lighting is evened out: 0 not at all, 1 fully.\n"
									 "      Dialog: \"Amount %\" 0 to 100, the value x 100.\n",
									 "  shadow (peL2): float, default 0.5\n"
									 "      Not used by this filter: it changes nothing (recorded actions keep it).\n",
									 "Give a parameter by name or key, in any case: sigma=60 or peL0=60.\n"})
				EXPECT_NE(std::string::npos, orvane.out.find(line)) << orvane.out;

			Answer const all = Ask(folder, {"list", "--long"});
			EXPECT_EQ(0, all.status) << all.err;
			for (char const* line :
				 {"      Dialog: \"Threshold\" 0 to 100, exponential: 50 is 0.25.\n",
				  "      Dialog: \"Grain\" 0 to 10, the value x 90.\n",
				  "      Dialog: \"Luminance %\" or \"Noise %\" 0 to 100, exponential: 50 is 0.0732.\n",
				  "  pixel-size (doV3): float, 0 to 5e-05 metres, default 0\n",
				  "  grain (keS2): float, 0 to 0.111111, default 0.0204\n      Not used by this filter"})
				EXPECT_NE(std::string::npos, all.out.find(line)) << line;
			EXPECT_NE(std::string::npos, all.out.find(orvane.out));

			// What a recorded action holds and what a replay takes from each photograph, in
			// --help and in the camera filters' help; what the dialogs' "Tessary" is. The texts
			// are wrapped: compared with their white space as one space.
			auto const flat = [&folder](std::vector<std::string> const& asked) {
				std::istringstream words(Ask(folder, asked).out);
				std::string text;
				for (std::string word; words >> word;)
					text += word + " ";
				return text;
			};
			struct Said
			{
				std::vector<std::string> asked;
				std::vector<char const*> phrases;
			};
			std::string const tessary = "\"Tessary\" (the dialog's Camera group): the blur modelled on the camera, a "
										"lens at the f-number on pixels of the pixel size; on once both are known";
			std::string const replay = "A recorded action (--record) holds the five values above, not the f-number. A "
									   "replay takes from each photograph the f-number of its EXIF (one chosen in the "
									   "dialog is not recorded; without one the blur is a disc) and its EXIF's pixel "
									   "size, else the recorded one";
			Said const said[] = {
				{{"--help"},
				 {"A replay takes the rest from each photograph: Kestrane's and Mirelle's f-number from its EXIF (one "
				  "chosen in the dialog is not recorded) and, with automatic focus on, a new estimate of the focus "
				  "(automatic-focus=0 given with --replay keeps the recorded one)"}},
				{{"help", "kestrane"},
				 {"without the dialog the two are the same, centre-weighted.", tessary.c_str(), replay.c_str(),
				  "; with automatic-focus 1 or 2 it estimates the focus anew (automatic-focus=0 given with --replay "
				  "replays exactly the focus recorded)."}},
				{{"help", "mirelle"}, {tessary.c_str(), replay.c_str()}},
			};
			for (Said const& c : said)
			{
				std::string const text = flat(c.asked);
				for (char const* phrase : c.phrases)
					EXPECT_NE(std::string::npos, text.find(phrase)) << c.asked.back() << ": " << phrase;
			}

			for (std::vector<std::string> const& asked :
				 std::vector<std::vector<std::string>>{{"--help"}, {"help", "run"}, {"list"}, {"list", "--long"}})
				for (std::string const& line : Lines(Ask(folder, asked).out))
					EXPECT_TRUE(line.size() <= 80 || line.find('/') != std::string::npos) << asked[0] << ": " << line;
		}

		TEST(ProgramProcess, ParametersAreGivenByTheirNamesOrKeysInAnyCase)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(48, 40, 3, 8), in);
			Program const program{FILTERHOST_PATH, {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings")}};
			std::vector<std::vector<std::string>> const spellings = {{"peL0=20", "peL1=0.6"},
																	 {"sigma=20", "AMOUNT=0.6", "Auto-Contrast=true"},
																	 {"Sigma=20", "pel1=0.6", "auto contrast=true"}};
			for (std::size_t i = 0; i < spellings.size(); ++i)
			{
				std::vector<std::string> arguments{"run", "Orvane V2", in, folder.Path(std::to_string(i) + ".png")};
				arguments.insert(arguments.end(), spellings[i].begin(), spellings[i].end());
				Answer const run = Ask(folder, arguments, program);
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
			}
			EXPECT_EQ(Wendale::TestSupport::ReadBytes(folder.Path("0.png")),
					  Wendale::TestSupport::ReadBytes(folder.Path("1.png")));
			EXPECT_EQ(Wendale::TestSupport::ReadBytes(folder.Path("0.png")),
					  Wendale::TestSupport::ReadBytes(folder.Path("2.png")));

			Answer const mistyped = Ask(folder, {"run", "Orvane V2", in, folder.Path("3.png"), "amout=0.5"}, program);
			EXPECT_EQ(Wendale::HostProgram::kExitUsage, mistyped.status);
			EXPECT_EQ("filterhost: amout=0.5: \"Orvane V2\" has no parameter \"amout\"; did you mean amount (peL1)?\n",
					  mistyped.err);
			EXPECT_FALSE(std::filesystem::exists(folder.Path("3.png")));
		}

		TEST(ProgramProcess, AFilterIsNamedInAnyCaseWithoutItsVersionOrByABeginning)
		{
			TemporaryFolder folder;
			struct Named
			{
				char const* name;
				char const* product;
			};
			Named const named[] = {
				{"Orvane", "Orvane V2"}, {"kestrane", "Kestrane V2"},  {"Kestrane.plugin", "Kestrane V2"},
				{"orv", "Orvane V2"},    {"MIRELLE v2", "Mirelle V2"}, {"quil", "Quillon V2"}};
			for (Named const& n : named)
			{
				Answer const help = Ask(folder, {"help", n.name});
				EXPECT_EQ(0, help.status) << n.name << ": " << help.err;
				EXPECT_EQ(0u, help.out.find(std::string(n.product) + "  (")) << n.name;
			}
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), folder.Path("in.png"));
			Answer const run =
				Ask(folder, {"run", "test inv", folder.Path("in.png"), folder.Path("out.png"), "tiN1=0"});
			EXPECT_EQ(0, run.status) << run.err;

			struct Case
			{
				char const* name;
				char const* error;
			};
			Case const cases[] = {
				{"Kestrel", "filterhost: Kestrel: no such filter is installed; did you mean \"Kestrane V2\"?\n"},
				{"test", "filterhost: test: names more than one filter: \"Test Invert\" or \"Test Wait\"; give more of "
						 "the name\n"},
			};
			for (Case const& c : cases)
			{
				Answer const refused = Ask(folder, {"run", c.name, folder.Path("in.png"), folder.Path("no.png")});
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, refused.status);
				EXPECT_EQ(c.error, refused.err);
			}
			EXPECT_EQ((std::vector<std::string>{"in.png", "out.png"}), folder.Names());
		}

		// Settings stored by a dialog of Orvane's: a run given no parameters takes them, a run
		// given one takes the defaults for the others, --defaults ignores them.
		TEST(ProgramProcess, ARunWithoutParametersTakesTheSettingsOfTheLastDialog)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(48, 40, 3, 8), in);
			std::filesystem::create_directories(folder.Path("settings/Wendale V2/Orvane V2"));
			std::string const stored = "0:30\n1:0.9\n2:0.5\n3:0\n";
			Wendale::TestSupport::WriteBytes(folder.Path("settings/Wendale V2/Orvane V2/Orvane V2"),
											 std::vector<uint8_t>(stored.begin(), stored.end()));
			Program const program{FILTERHOST_PATH, {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings")}};
			auto const output = [&](std::string const& name, std::vector<std::string> const& more) {
				std::vector<std::string> arguments{"run", "Orvane V2", in, folder.Path(name)};
				arguments.insert(arguments.end(), more.begin(), more.end());
				Answer const run = Ask(folder, arguments, program);
				EXPECT_EQ(0, run.status) << name << ": " << run.err;
				return Wendale::TestSupport::ReadBytes(folder.Path(name));
			};
			EXPECT_EQ(output("stored.png", {}), output("given.png", {"sigma=30", "amount=0.9"}));
			EXPECT_EQ(output("one.png", {"sigma=30"}), output("one-and-defaults.png", {"sigma=30", "amount=0.3"}));
			EXPECT_EQ(output("defaults.png", {"--defaults"}), output("default-values.png", {"sigma=60", "amount=0.3"}));
			EXPECT_NE(output("stored-again.png", {}), output("defaults-again.png", {"--defaults"}));
			EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()),
					  Wendale::TestSupport::ReadBytes(folder.Path("settings/Wendale V2/Orvane V2/Orvane V2")));
		}

		// Bare, asking for the help of run, an action file of another filter, a format that
		// contradicts the output's name, and the short options.
		TEST(ProgramProcess, CommonSlipsGetTheUsualAnswers)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), in);
			// Action files of one line: Orvane's, Test Invert's and one of no filter installed.
			auto const actionFile = [&folder](std::string const& name, std::string const& line) {
				std::string const text = "wendale-descriptor 1\n" + line + "\n";
				Wendale::TestSupport::WriteBytes(folder.Path(name), std::vector<uint8_t>(text.begin(), text.end()));
				return folder.Path(name);
			};
			std::string const action = actionFile("orvane.action", "peL0 float 60");
			std::string const invertAction = actionFile("invert.action", "tiN1 float 0.5");
			std::string const strangeAction = actionFile("strange.action", "zzZ0 float 0.5");
			struct Case
			{
				std::vector<std::string> arguments;
				int status;
				std::string out; // its beginning
				std::string err; // all of it; for "Usage" its beginning
			};
			std::string const runUsage = "Usage: filterhost run <filter> <input> <output>";
			Case const cases[] = {
				{{}, Wendale::HostProgram::kExitUsage, "", "Usage: filterhost list"},
				{{"-h"}, 0, "Usage: filterhost list", ""},
				{{"--version"}, 0, "filterhost " WENDALE_PRODUCT_VERSION "\n", ""},
				{{"run", "--help"}, 0, runUsage, ""},
				{{"run", "-h"}, 0, runUsage, ""},
				{{"help", "run"}, 0, runUsage, ""},
				{{"run", "test invert", in, "--help", folder.Path("out.png")}, 0, runUsage, ""},
				// An action of another installed filter names it.
				{{"run", "test invert", in, folder.Path("out.png"), "--replay", action},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + action +
					 ": line 2: \"Test Invert\" has no parameter \"peL0\": this action was recorded by \"Orvane V2\"; "
					 "replay it with that filter (filterhost run orvane ...)\n"},
				{{"run", "orvane", in, folder.Path("out.png"), "--replay", invertAction},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + invertAction +
					 ": line 2: \"Orvane V2\" has no parameter \"tiN1\": this action was recorded by \"Test Invert\"; "
					 "replay it with that filter (filterhost run \"test invert\" ...)\n"},
				// A key of no installed filter lists the filter's own.
				{{"run", "test invert", in, folder.Path("out.png"), "--replay", strangeAction},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + strangeAction +
					 ": line 2: \"Test Invert\" has no parameter \"zzZ0\" (its keys: tiN0, tiN1, tiN2, tiN3)\n"},
				// photos/*.jpg gives run a third file.
				{{"run", "test invert", in, folder.Path("out.png"), folder.Path("third.png")},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + folder.Path("third.png") +
					 ": not a parameter (name=value); run takes one input and one output: for many files, run it "
					 "once for each (see \"Many files\" in the README)\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "amount"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: amount: give the parameter a value, for example amount=1\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "amount=0,5"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: amount=0,5: write the decimal with a point: amount=0.5\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "--qualty=3"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: --qualty=3: unknown option of run; did you mean --quality?\n"},
				// An option given twice, either way, as a parameter given twice.
				{{"run", "test invert", in, folder.Path("out.jpg"), "--quality", "80", "--quality", "90"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: --quality 90: --quality is given twice (first as --quality 80)\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "--record=a.action", "--record", "b.action"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: --record b.action: --record is given twice (first as --record=a.action)\n"},
				// An output's folder that is not there, or not a folder.
				{{"run", "test invert", in, folder.Path("none/out.png")},
				 Wendale::HostProgram::kExitFailure,
				 "",
				 "filterhost: " + folder.Path("none/out.png") + ": there is no folder \"" + folder.Path("none") +
					 "\"; make it first, or give an output in a folder that exists\n"},
				{{"run", "test invert", in, in + "/out.png"},
				 Wendale::HostProgram::kExitFailure,
				 "",
				 "filterhost: " + in + "/out.png: \"" + in + "\" is not a folder; give an output in a folder\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "--format", "jpg"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + folder.Path("out.png") +
					 ": --format=jpg but the name ends in .png; drop one of them\n"},
				{{"run", "test invert", in, folder.Path("out.tif"), "--format=TIFF", "-q", "tiN1=0"}, 0, "", ""},
				// A parameter given twice, by its name or its key, as in an action file.
				{{"run", "test invert", in, folder.Path("out.png"), "amount=0.5", "amount=0.7"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: amount=0.7: amount (tiN1) is given twice (first as amount=0.5)\n"},
				{{"run", "test invert", in, folder.Path("out.png"), "amount=0.5", "TIN1=0.7"},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: TIN1=0.7: amount (tiN1) is given twice (first as amount=0.5)\n"},
				{{"run", "test invert", in, folder.Path("out.webp")},
				 Wendale::HostProgram::kExitUsage,
				 "",
				 "filterhost: " + folder.Path("out.webp") +
					 ": .webp is not a format filterhost writes; it writes TIFF (.tif, .tiff), PNG (.png) and JPEG "
					 "(.jpg, .jpeg): name the output so, or give --format\n"},
			};
			for (Case const& c : cases)
			{
				Answer const answer = Ask(folder, c.arguments);
				std::string const named = c.arguments.empty() ? "(none)" : c.arguments.back();
				EXPECT_EQ(c.status, answer.status) << named << ": " << answer.err;
				EXPECT_EQ(0u, answer.out.find(c.out)) << named << ": " << answer.out;
				if (c.err.rfind("Usage", 0) == 0)
				{
					EXPECT_EQ(0u, answer.err.find(c.err)) << answer.err;
				}
				else
				{
					EXPECT_EQ(c.err, answer.err) << named;
				}
			}
			EXPECT_EQ(
				(std::vector<std::string>{"in.png", "invert.action", "orvane.action", "out.tif", "strange.action"}),
				folder.Names());
		}

		// A file whose name begins with '-' is taken for an option, with a word of "--", after
		// which it is a file, as the help of run (and so the manual page) says.
		TEST(ProgramProcess, AFileNamedWithADashIsGivenAfterTwoDashes)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage const image = Wendale::TestSupport::PatternImage(16, 12, 3, 8);
			Wendale::ImageIO::WriteImageFile(image, folder.Path("-in.png"));
			auto const run = [&folder](std::vector<std::string> arguments) {
				Wendale::TestSupport::ProgramStart start = Start(std::move(arguments), {}, {});
				start.workingFolder = folder.Path("");
				Wendale::TestSupport::ChildProcess process(start);
				int const status = process.Wait();
				return std::make_pair(status, process.Error());
			};
			EXPECT_EQ(std::make_pair(2, std::string("filterhost: -in.png: unknown option of run; a file whose name "
													"begins with '-' is given after -- (see 'filterhost --help')\n")),
					  run({"run", "test invert", "-in.png", "-out.png", "tiN1=0"}));
			EXPECT_EQ(std::make_pair(0, std::string()),
					  run({"run", "test invert", "-q", "--", "-in.png", "-out.png", "tiN1=0"}));
			EXPECT_TRUE(
				Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(folder.Path("-out.png"))));

			std::string const help = Ask(folder, {"run", "--help"}).out;
			EXPECT_NE(std::string::npos, help.find("\n  --                end the options: every argument after it is"))
				<< help;
		}

		// An existing output the user may not write is kept, as cp keeps it, and so is an
		// output into a folder the user may not write, given there or by a link that names a
		// file there; root may replace it, as with cp. Run as root, the refusals are asked of
		// the program run as nobody.
		TEST(ProgramProcess, AWriteProtectedOutputIsKeptUnlessTheUserIsRoot)
		{
			bool const root = ::geteuid() == 0;
			std::string const setpriv = "/usr/bin/setpriv";
			if (root && !std::filesystem::exists(setpriv))
				GTEST_SKIP() << setpriv << " is needed to run the program as another user than root";
			TemporaryFolder folder;
			std::filesystem::permissions(folder.Path(""), std::filesystem::perms::all);
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), in);
			std::string const original = folder.Path("original.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), original);
			std::vector<uint8_t> const originalBytes = Wendale::TestSupport::ReadBytes(original);
			std::filesystem::permissions(original, std::filesystem::perms::owner_read |
													   std::filesystem::perms::group_read |
													   std::filesystem::perms::others_read);
			if (root) // the user's own (another's is named as theirs)
			{
				ASSERT_EQ(0, ::chown(original.c_str(), 65534, 65534));
			}
			std::string const locked = folder.Path("locked");
			std::filesystem::create_directory(locked);
			std::filesystem::permissions(locked,
										 std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
											 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
											 std::filesystem::perms::others_exec);
			std::string const link = folder.Path("link.png");
			ASSERT_EQ(0, ::symlink("locked/out.png", link.c_str()));
			std::vector<std::string> const asUser =
				root ? std::vector<std::string>{"--reuid=nobody", "--regid=nogroup", "--clear-groups", FILTERHOST_PATH}
					 : std::vector<std::string>{};
			Program const user{root ? setpriv : FILTERHOST_PATH, {}};
			struct Case
			{
				std::string output;
				std::string error;
			} const cases[] = {
				{original, "filterhost: " + original +
							   ": permission denied: the file is write-protected; give another output, or allow "
							   "writing it (chmod u+w)\n"},
				{locked + "/out.png", "filterhost: " + locked + "/out.png: cannot write into the folder \"" + locked +
										  "\": permission denied; give an output in a folder you may write\n"},
				{link, "filterhost: " + link + ": cannot write into the folder \"" + locked +
						   "\": permission denied; give an output in a folder you may write\n"},
			};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments = asUser;
				arguments.insert(arguments.end(), {"run", "test invert", in, c.output, "tiN1=0"});
				ProgramProcess process(arguments, {}, user);
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.Wait()) << c.output;
				EXPECT_EQ(c.error, process.Error());
			}
			EXPECT_EQ(originalBytes, Wendale::TestSupport::ReadBytes(original));
			EXPECT_TRUE(std::filesystem::is_empty(locked));
			EXPECT_EQ((std::vector<std::string>{"in.png", "link.png", "locked", "original.png"}), folder.Names());

			if (!root)
				return;
			ProgramProcess replaced({"run", "test invert", in, original, "tiN1=0"});
			EXPECT_EQ(0, replaced.Wait()) << replaced.Error();
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(Wendale::ImageIO::ReadImageFile(in),
														 Wendale::ImageIO::ReadImageFile(original)));
		}

		// A file a run replaces stays its owner's, with its group, mode and extended attributes
		// (a file manager's tags), whoever runs it; a second name of it (a hard link) keeps the
		// old photograph. A replacement that could not keep them (a user other than root over
		// another's file, one that user may write or not, in a sticky folder too, where the
		// rename would fail; a file of a group the user is not in) is refused in one line
		// before the input (missing here) is read, the file left as it was.
		TEST(ProgramProcess, AReplacedOutputStaysItsOwnersWithItsAttributes)
		{
			std::string const setpriv = "/usr/bin/setpriv";
			if (::geteuid() != 0)
				GTEST_SKIP() << "files of other users are made by root";
			if (!std::filesystem::exists(setpriv))
				GTEST_SKIP() << setpriv << " is needed to run the program as another user than root";
			TemporaryFolder folder;
			std::filesystem::permissions(folder.Path(""), std::filesystem::perms::all);
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), in);
			auto const make = [](std::string const& path, uid_t owner, gid_t group, mode_t mode) {
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), path);
				EXPECT_EQ(0, ::chown(path.c_str(), owner, group));
				EXPECT_EQ(0, ::chmod(path.c_str(), mode));
				return Wendale::TestSupport::ReadBytes(path);
			};
			auto const tag = [](std::string const& path) {
				return ::setxattr(path.c_str(), "user.xdg.tags", "harbour", 7, 0) == 0;
			};
			auto const tagOf = [](std::string const& path) {
				char value[16];
				ssize_t const size = ::getxattr(path.c_str(), "user.xdg.tags", value, sizeof value);
				return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
			};
			auto const expectKept = [](std::string const& path, uid_t owner, gid_t group, mode_t mode) {
				struct stat status
				{
				};
				ASSERT_EQ(0, ::stat(path.c_str(), &status));
				EXPECT_EQ(owner, status.st_uid) << path;
				EXPECT_EQ(group, status.st_gid) << path;
				EXPECT_EQ(mode, status.st_mode & 07777) << path;
			};

			// Root replaces nobody's photograph, which has a second name.
			std::string const theirs = folder.Path("theirs.png"), second = folder.Path("second-name.png");
			std::vector<uint8_t> const old = make(theirs, 65534, 65534, 0600);
			ASSERT_EQ(0, ::link(theirs.c_str(), second.c_str()));
			bool const tags = tag(theirs);
			ProgramProcess byRoot({"run", "test invert", in, theirs, "tiN1=0"});
			EXPECT_EQ(0, byRoot.Wait()) << byRoot.Error();
			expectKept(theirs, 65534, 65534, 0600);
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(Wendale::ImageIO::ReadImageFile(in),
														 Wendale::ImageIO::ReadImageFile(theirs)));
			EXPECT_EQ(old, Wendale::TestSupport::ReadBytes(second));
			if (tags)
			{
				EXPECT_EQ("harbour", tagOf(theirs));
			}

			// Run as nobody.
			std::vector<std::string> const asNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
													   FILTERHOST_PATH};
			// In `workingFolder` ("": the test's own), entered as root.
			auto const runAsNobody = [&](std::string const& input, std::string const& output,
										 std::string const& workingFolder = "") {
				std::vector<std::string> arguments = asNobody;
				arguments.insert(arguments.end(), {"run", "test invert", input, output, "tiN1=0"});
				Wendale::TestSupport::ProgramStart start = Start(arguments, {}, Program{setpriv, {}});
				start.workingFolder = workingFolder;
				Wendale::TestSupport::ChildProcess process(start);
				int const status = process.Wait();
				return std::make_pair(status, process.Error());
			};
			std::string const own = folder.Path("own.png");
			make(own, 65534, 65534, 0640);
			tag(own);
			EXPECT_EQ(std::make_pair(0, std::string()), runAsNobody(in, own));
			expectKept(own, 65534, 65534, 0640);
			if (tags)
			{
				EXPECT_EQ("harbour", tagOf(own));
			}

			std::string const sticky = folder.Path("sticky");
			std::filesystem::create_directory(sticky);
			ASSERT_EQ(0, ::chmod(sticky.c_str(), 01777));
			std::string const notRoots = "the file belongs to root, and only root may replace it (a replaced file "
										 "keeps its owner); give another output";
			struct Case
			{
				std::string output;
				uid_t owner;
				gid_t group;
				mode_t mode;
				std::string problem;
			} const cases[] = {
				{folder.Path("shared.png"), 0, 0, 0666, notRoots},
				{sticky + "/shared.png", 0, 0, 0666, notRoots},
				{folder.Path("protected.png"), 0, 0, 0644, notRoots},
				{folder.Path("group.png"), 65534, 0, 0664,
				 "the file's group is root, which you are not in, and a replaced file keeps its group; give another "
				 "output"},
			};
			for (Case const& c : cases)
			{
				std::vector<uint8_t> const before = make(c.output, c.owner, c.group, c.mode);
				EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure),
										 "filterhost: " + c.output + ": " + c.problem + "\n"),
						  runAsNobody(folder.Path("missing.png"), c.output));
				EXPECT_EQ(before, Wendale::TestSupport::ReadBytes(c.output));
				expectKept(c.output, c.owner, c.group, c.mode);
			}
			EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(sticky),
									   std::filesystem::directory_iterator())); // nothing left beside it

			// A folder nobody may write but not search, where no file can be made: the line says what
			// is missing.
			std::string const unsearchable = folder.Path("unsearchable");
			ASSERT_EQ(0, ::mkdir(unsearchable.c_str(), 0622));
			ASSERT_EQ(0, ::chown(unsearchable.c_str(), 65534, 65534));
			ASSERT_EQ(0, ::chmod(unsearchable.c_str(), 0622));
			EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure),
									 "filterhost: " + unsearchable + "/out.png: cannot make a file in the folder \"" +
										 unsearchable +
										 "\": you may write it but not search it (its x permission), which making a "
										 "file there takes; give an output in a folder you may write and search\n"),
					  runAsNobody(folder.Path("missing.png"), unsearchable + "/out.png"));
			// One nobody may neither write nor search: the line names both, so that whoever adds
			// the one does not then meet the line of the other.
			std::string const closed = folder.Path("closed");
			ASSERT_EQ(0, ::mkdir(closed.c_str(), 0744));
			ASSERT_EQ(0, ::chmod(closed.c_str(), 0744));
			EXPECT_EQ(
				std::make_pair(int(Wendale::HostProgram::kExitFailure),
							   "filterhost: " + closed + "/out.png: cannot make a file in the folder \"" + closed +
								   "\": you may neither write it nor search it (its w and x permissions), which "
								   "making a file there takes; give an output in a folder you may write and search\n"),
				runAsNobody(folder.Path("missing.png"), closed + "/out.png"));
			// One nobody may write and search, in root's that nobody may not search: the line names
			// the folder that lacks the right, the one whose x permission reaching it takes.
			std::string const roots = folder.Path("roots"), theirsInRoots = roots + "/theirs";
			ASSERT_EQ(0, ::mkdir(roots.c_str(), 0700));
			ASSERT_EQ(0, ::mkdir(theirsInRoots.c_str(), 0777));
			ASSERT_EQ(0, ::chmod(theirsInRoots.c_str(), 0777));
			ASSERT_EQ(0, ::chown(theirsInRoots.c_str(), 65534, 65534));
			EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure),
									 "filterhost: " + theirsInRoots + "/out.png: cannot make a file in the folder \"" +
										 theirsInRoots + "\": you may not search the folder \"" + roots +
										 "\" on the way to it (its x permission), which reaching it takes; give an "
										 "output in a folder you may reach\n"),
					  runAsNobody(folder.Path("missing.png"), theirsInRoots + "/out.png"));
			// The way as the system walks it: a relative path from the current folder (root's
			// here), and a symbolic link's target in its place, relative to the link's folder or
			// from the top; the folder is named as it is reached, and the link that leads there.
			std::string const m1 = folder.Path("m1"), m2 = m1 + "/m2", m3 = m2 + "/m3";
			ASSERT_EQ(0, ::mkdir(m1.c_str(), 0755));
			ASSERT_EQ(0, ::mkdir(m2.c_str(), 0700));
			ASSERT_EQ(0, ::mkdir(m3.c_str(), 0777));
			ASSERT_EQ(0, ::chmod(m3.c_str(), 0777));
			ASSERT_EQ(0, ::symlink("m1/m2/m3", folder.Path("link").c_str()));
			ASSERT_EQ(0, ::symlink(m1.c_str(), folder.Path("to-m1").c_str()));
			struct Way
			{
				std::string workingFolder, output, outputFolder, unsearchable, link;
			} const ways[] = {
				{roots, "theirs/out.png", "theirs", ".", ""},
				{folder.Path("."), "link/out.png", "link", "m1/m2", "link"},
				{"", folder.Path("to-m1/m2/m3/out.png"), folder.Path("to-m1/m2/m3"), m2, folder.Path("to-m1")},
			};
			for (Way const& w : ways)
				EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure),
										 "filterhost: " + w.output + ": cannot make a file in the folder \"" +
											 w.outputFolder + "\": you may not search the folder \"" + w.unsearchable +
											 "\" on the way " +
											 (w.link.empty() ? "" : "the link \"" + w.link + "\" leads ") +
											 "to it (its x permission), which reaching it takes; give an output in a "
											 "folder you may reach\n"),
						  runAsNobody(folder.Path("missing.png"), w.output, w.workingFolder));
			EXPECT_TRUE(std::filesystem::is_empty(theirsInRoots));
			EXPECT_TRUE(std::filesystem::is_empty(m3));

			// The user's own link to another's file: the file it links to is named as theirs.
			std::string const link = folder.Path("link.png");
			ASSERT_EQ(0, ::symlink("protected.png", link.c_str()));
			ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
			EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure),
									 "filterhost: " + link + ": links to " + folder.Path("protected.png") +
										 ", which belongs to root, and only root may replace it (a replaced file "
										 "keeps its owner); give another output\n"),
					  runAsNobody(folder.Path("missing.png"), link));
			EXPECT_EQ((std::vector<std::string>{"closed", "group.png", "in.png", "link", "link.png", "m1", "own.png",
												"protected.png", "roots", "second-name.png", "shared.png", "sticky",
												"theirs.png", "to-m1", "unsearchable"}),
					  folder.Names());
		}

		// A run's exit status and standard error, run by root (the tests' user).
		std::pair<int, std::string> RunTestInvert(std::string const& input, std::string const& output,
												  std::vector<std::string> const& more = {})
		{
			std::vector<std::string> arguments{"run", "test invert", input, output, "tiN1=0"};
			arguments.insert(arguments.end(), more.begin(), more.end());
			ProgramProcess process(arguments);
			int const status = process.Wait();
			return std::make_pair(status, process.Error());
		}

		// An output, with more arguments, and the line that refuses it.
		struct RefusedOutput
		{
			std::string output;
			std::vector<std::string> more;
			std::string error;
		};

		// Each output is refused before the run: its input, missing, is never read.
		void ExpectRefusedBeforeTheRun(TemporaryFolder const& folder, std::vector<RefusedOutput> const& refused)
		{
			for (RefusedOutput const& c : refused)
				EXPECT_EQ(std::make_pair(int(Wendale::HostProgram::kExitFailure), "filterhost: " + c.error),
						  RunTestInvert(folder.Path("missing.png"), c.output, c.more))
					<< c.output;
		}

		// In a sticky folder that anyone may write (as a system's shared temporary folder), a
		// symbolic link is followed, and a file or a named pipe written, only when it is the
		// user's own or the folder owner's, as the kernel's protection of such folders has it:
		// another user's link there, which may name a file that user may neither write nor
		// make, and another user's file or named pipe there, which would take what root writes,
		// are refused before the run (the input, missing here, is never read) as the output (a
		// file or a stream), at the end of a chain and as the --record file, the file a link
		// names neither made nor replaced, the file or pipe left as it was. The user's own link,
		// file or pipe there, the folder owner's, and another's in a folder that is not sticky
		// are followed or written.
		TEST(ProgramProcess, AnotherUsersLinkFileOrPipeInASharedFolderIsNeitherFollowedNorWritten)
		{
			if (::geteuid() != 0)
				GTEST_SKIP() << "links of another user are made by root";
			TemporaryFolder folder;
			std::string const shared = folder.Path("shared"), theirs = folder.Path("theirs"),
							  open = folder.Path("open"), hidden = folder.Path("private");
			for (std::string const& made : {shared, theirs, open, hidden})
				ASSERT_EQ(0, ::mkdir(made.c_str(), 0700));
			ASSERT_EQ(0, ::chmod(shared.c_str(), 01777));
			ASSERT_EQ(0, ::chmod(theirs.c_str(), 01777));
			ASSERT_EQ(0, ::chown(theirs.c_str(), 65534, 65534));
			ASSERT_EQ(0, ::chmod(open.c_str(), 0777));
			std::string const in = folder.Path("in.png"), existing = hidden + "/existing.png";
			Wendale::ImageIO::HostImage const image = Wendale::TestSupport::PatternImage(16, 12, 3, 8);
			Wendale::ImageIO::WriteImageFile(image, in);
			std::vector<uint8_t> const old = {'o', 'l', 'd'};
			Wendale::TestSupport::WriteBytes(existing, old);
			struct Link
			{
				std::string at;
				char const* target;
				uid_t owner;
			} const links[] = {
				{shared + "/out.png", "../private/planted.png", 65534},
				{shared + "/over.png", "../private/existing.png", 65534},
				{shared + "/record.action", "../private/planted.action", 65534},
				{shared + "/stream.png", "/dev/null", 65534},
				{folder.Path("chain.png"), "shared/out.png", 0},
				{shared + "/mine.png", "../private/mine.png", 0},
				{theirs + "/owners.png", "../private/owners.png", 65534},
				{open + "/plain.png", "../private/plain.png", 65534},
			};
			for (Link const& link : links)
			{
				ASSERT_EQ(0, ::symlink(link.target, link.at.c_str())) << link.at;
				ASSERT_EQ(0, ::lchown(link.at.c_str(), link.owner, link.owner)) << link.at;
			}
			// Files and a named pipe of nobody's that anyone may write.
			std::vector<uint8_t> const hers = {'h', 'e', 'r', 's'};
			std::string const pipe = shared + "/pipe.png";
			ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0666));
			std::vector<std::string> const planted = {shared + "/hers.png", shared + "/hers.action",
													  theirs + "/owners-file.png", open + "/plain-file.png"};
			for (std::string const& file : planted)
			{
				Wendale::TestSupport::WriteBytes(file, hers);
				ASSERT_EQ(0, ::chmod(file.c_str(), 0666));
			}
			for (std::string const& file : planted)
				ASSERT_EQ(0, ::chown(file.c_str(), 65534, 65534)) << file;
			ASSERT_EQ(0, ::chown(pipe.c_str(), 65534, 65534));
			std::string const toHers = shared + "/to-hers.png";
			ASSERT_EQ(0, ::symlink("hers.png", toHers.c_str()));

			std::string const nobodys = " that belongs to nobody, in a sticky folder that anyone may write, where only "
										"your own links and the folder owner's are followed; give another output\n";
			auto const writtenOnlyOwn = [](std::string const& kind) {
				return " belongs to nobody, in a sticky folder that anyone may write, where only your own " + kind +
					   " and the folder owner's are written; give another output\n";
			};
			ExpectRefusedBeforeTheRun(
				folder,
				{
					{shared + "/out.png", {}, shared + "/out.png: is a symbolic link" + nobodys},
					{shared + "/over.png", {}, shared + "/over.png: is a symbolic link" + nobodys},
					{shared + "/stream.png", {}, shared + "/stream.png: is a symbolic link" + nobodys},
					{folder.Path("chain.png"),
					 {},
					 folder.Path("chain.png") + ": links through " + shared + "/out.png, a symbolic link" + nobodys},
					{folder.Path("out.png"),
					 {"--record", shared + "/record.action"},
					 shared + "/record.action: is a symbolic link" + nobodys},
					{shared + "/hers.png", {}, shared + "/hers.png: the file" + writtenOnlyOwn("files")},
					{toHers, {}, toHers + ": links to " + shared + "/hers.png, which" + writtenOnlyOwn("files")},
					{pipe, {}, pipe + ": the named pipe" + writtenOnlyOwn("named pipes")},
					{folder.Path("out.png"),
					 {"--record", shared + "/hers.action"},
					 shared + "/hers.action: the file" + writtenOnlyOwn("files")},
				});
			for (std::string const& file : {shared + "/hers.png", shared + "/hers.action"})
			{
				EXPECT_EQ(hers, Wendale::TestSupport::ReadBytes(file)) << file;
				EXPECT_EQ(65534u, OwnerOf(file)) << file;
			}
			EXPECT_EQ((std::vector<std::string>{"existing.png"}), Wendale::TestSupport::FolderNames(hidden));
			EXPECT_EQ(old, Wendale::TestSupport::ReadBytes(existing));

			for (std::string const& output : {shared + "/mine.png", theirs + "/owners.png", open + "/plain.png",
											  theirs + "/owners-file.png", open + "/plain-file.png"})
				EXPECT_EQ(std::make_pair(0, std::string()), RunTestInvert(in, output)) << output;
			for (std::string const& written : {theirs + "/owners-file.png", open + "/plain-file.png"})
			{
				EXPECT_TRUE(Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(written)))
					<< written;
				EXPECT_EQ(65534u, OwnerOf(written)) << written;
			}
			for (char const* const made : {"mine.png", "owners.png", "plain.png"})
				EXPECT_TRUE(
					Wendale::TestSupport::SamePixels(image, Wendale::ImageIO::ReadImageFile(hidden + "/" + made)))
					<< made;
			for (Link const& link : links)
				EXPECT_EQ("link", FileType(link.at)) << link.at;
			EXPECT_EQ((std::vector<std::string>{"existing.png", "mine.png", "owners.png", "plain.png"}),
					  Wendale::TestSupport::FolderNames(hidden));
			EXPECT_EQ((std::vector<std::string>{"hers.action", "hers.png", "mine.png", "out.png", "over.png",
												"pipe.png", "record.action", "stream.png", "to-hers.png"}),
					  Wendale::TestSupport::FolderNames(shared));
		}

		// The name of the pending file a run made in `folder`, once it is there ("" when none
		// appears within seconds).
		std::string PendingFileIn(std::string const& folder)
		{
			for (int wait = 0; wait < 2000; ++wait)
			{
				for (std::string const& name : Wendale::TestSupport::FolderNames(folder))
					if (name.rfind(".partial-", 0) == 0)
						return folder + "/" + name;
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			}
			return "";
		}

		// Root writes into a folder another user may write (mode 777). While the run waits for
		// its input (a named pipe the test feeds only once it has turned what it turns), that
		// user turns its output: she renames the pending file away and puts her own file under
		// its name, and makes the output a link to root's secret file; or she puts a link to
		// that file at the pending name, over her own output. The run puts nothing in place,
		// in one line that says so: the secret file keeps its contents and mode, her files are
		// left as they were. So for the --record file, made a link while the image is made.
		TEST(ProgramProcess, AnOutputTurnedByAnotherUserDuringTheRunIsRefusedWithNothingWritten)
		{
			if (::geteuid() != 0)
				GTEST_SKIP() << "files of another user are made by root";
			TemporaryFolder folder;
			std::string const open = folder.Path("open"), hidden = folder.Path("private");
			ASSERT_EQ(0, ::mkdir(open.c_str(), 0777));
			ASSERT_EQ(0, ::chmod(open.c_str(), 0777));
			ASSERT_EQ(0, ::mkdir(hidden.c_str(), 0700));
			std::string const secret = hidden + "/secret", input = folder.Path("in.png"), fifo = folder.Path("fifo");
			std::vector<uint8_t> const secrets = {'s', 'e', 'c', 'r', 'e', 't'}, hers = {'h', 'e', 'r', 's'};
			Wendale::TestSupport::WriteBytes(secret, secrets);
			ASSERT_EQ(0, ::chmod(secret.c_str(), 0600));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 12, 3, 8), input);
			std::vector<uint8_t> const photograph = Wendale::TestSupport::ReadBytes(input);
			ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
			auto const herFile = [&hers](std::string const& path) {
				Wendale::TestSupport::WriteBytes(path, hers);
				EXPECT_EQ(0, ::chmod(path.c_str(), 0666));
				EXPECT_EQ(0, ::chown(path.c_str(), 65534, 65534));
			};
			auto const herLink = [](std::string const& at) {
				EXPECT_EQ(0, ::symlink("../private/secret", at.c_str()));
				EXPECT_EQ(0, ::lchown(at.c_str(), 65534, 65534));
			};
			struct Case
			{
				std::string output;
				std::vector<std::string> more;
				std::function<void(std::string const& pending)> turn;
				std::string problem;
			};
			std::string const out = open + "/out.png", record = open + "/run.action";
			std::string const nothing = "; nothing was written\n";
			Case const cases[] = {
				{out,
				 {},
				 [&](std::string const& pending) {
					 EXPECT_EQ(0, ::rename(pending.c_str(), (open + "/moved").c_str()));
					 herFile(pending);
					 herLink(out);
				 },
				 out + ": was made a symbolic link during the run, which is not followed" + nothing},
				{out,
				 {},
				 [&](std::string const& pending) {
					 herFile(out);
					 EXPECT_EQ(0, ::rename(pending.c_str(), (open + "/moved").c_str()));
					 herLink(pending);
				 },
				 ""},
				{folder.Path("out.png"),
				 {"--record", record},
				 [&](std::string const&) { herLink(record); },
				 record + ": was made a symbolic link during the run, which is not followed" + nothing},
			};
			for (Case const& c : cases)
			{
				for (std::string const& name : Wendale::TestSupport::FolderNames(open))
					std::filesystem::remove(open + "/" + name);
				std::vector<std::string> arguments{"run", "test invert", fifo, c.output, "tiN1=0"};
				arguments.insert(arguments.end(), c.more.begin(), c.more.end());
				ProgramProcess process(arguments);
				std::string const pending = PendingFileIn(open);
				ASSERT_NE("", pending);
				c.turn(pending);
				Wendale::TestSupport::WriteBytes(fifo, photograph); // waits for the program to open it
				EXPECT_EQ(int(Wendale::HostProgram::kExitFailure), process.Wait());
				EXPECT_EQ("filterhost: " + (c.problem.empty() ? c.output + ": its temporary file " + pending +
																	" was removed or replaced during the run" + nothing
															  : c.problem),
						  process.Error());
				EXPECT_EQ(secrets, Wendale::TestSupport::ReadBytes(secret));
				struct stat status
				{
				};
				ASSERT_EQ(0, ::stat(secret.c_str(), &status));
				EXPECT_EQ(0600u, status.st_mode & 07777);
				EXPECT_EQ(0u, status.st_uid);
				for (std::string const& name : Wendale::TestSupport::FolderNames(open))
					if (FileType(open + "/" + name) == "file" && name != "moved")
					{
						EXPECT_EQ(hers, Wendale::TestSupport::ReadBytes(open + "/" + name)) << name;
					}
			}
			EXPECT_EQ((std::vector<std::string>{"secret"}), Wendale::TestSupport::FolderNames(hidden));
		}

		// A file or folder that is append-only or immutable (chattr +a, +i), in which root too
		// may neither replace nor rename a file, is refused before the run (the input, missing
		// here, is never read) in one line that names the flag and how root lifts it: as the
		// output, through a link and as the --record file. Nothing is made beside it, where a
		// temporary file could not be removed.
		TEST(ProgramProcess, AnAppendOnlyOrImmutableOutputOrFolderIsRefusedBeforeTheRun)
		{
			if (::geteuid() != 0)
				GTEST_SKIP() << "only root may set the append-only and immutable flags";
			TemporaryFolder folder;
			std::string const appending = folder.Path("appending"), frozen = folder.Path("frozen"),
							  files = folder.Path("files");
			std::vector<uint8_t> const old = {'o', 'l', 'd'};
			for (std::string const& made : {appending, frozen, files})
				ASSERT_EQ(0, ::mkdir(made.c_str(), 0755));
			for (std::string const& made :
				 {appending + "/out.png", frozen + "/out.png", files + "/appending.png", files + "/frozen.png"})
				Wendale::TestSupport::WriteBytes(made, old);
			std::string const link = folder.Path("link.png");
			ASSERT_EQ(0, ::symlink("files/appending.png", link.c_str()));
			Wendale::TestSupport::InodeFlagsSet flags;
			if (!flags.Set(appending, FS_APPEND_FL))
				GTEST_SKIP() << "this file system or process may not set the append-only flag";
			ASSERT_TRUE(flags.Set(frozen, FS_IMMUTABLE_FL));
			ASSERT_TRUE(flags.Set(files + "/appending.png", FS_APPEND_FL));
			ASSERT_TRUE(flags.Set(files + "/frozen.png", FS_IMMUTABLE_FL));

			std::string const appendingFolder =
				": the folder \"" + appending +
				"\" is append-only (chattr +a): no file in it may be renamed or removed, as writing an output does, "
				"until root lifts the flag (chattr -a " +
				appending + "); give another output\n";
			std::string const appendingFile = " is append-only (chattr +a): it may grow but not be replaced until root "
											  "lifts the flag (chattr -a " +
											  files + "/appending.png); give another output\n";
			ExpectRefusedBeforeTheRun(
				folder,
				{
					{appending + "/out.png", {}, appending + "/out.png" + appendingFolder},
					{appending + "/new.png", {}, appending + "/new.png" + appendingFolder},
					{folder.Path("out.png"),
					 {"--record", appending + "/run.action"},
					 appending + "/run.action" + appendingFolder},
					{frozen + "/out.png",
					 {},
					 frozen + "/out.png: the folder \"" + frozen +
						 "\" is immutable (chattr +i): no file in it may be made, renamed or removed until root lifts "
						 "the flag (chattr -i " +
						 frozen + "); give another output\n"},
					{files + "/appending.png", {}, files + "/appending.png: the file" + appendingFile},
					{link, {}, link + ": links to " + files + "/appending.png, which" + appendingFile},
					{files + "/frozen.png",
					 {},
					 files +
						 "/frozen.png: the file is immutable (chattr +i): it may not be replaced until root lifts the "
						 "flag (chattr -i " +
						 files + "/frozen.png); give another output\n"},
				});
			EXPECT_EQ((std::vector<std::string>{"out.png"}), Wendale::TestSupport::FolderNames(appending));
			EXPECT_EQ((std::vector<std::string>{"out.png"}), Wendale::TestSupport::FolderNames(frozen));
			EXPECT_EQ((std::vector<std::string>{"appending.png", "frozen.png"}),
					  Wendale::TestSupport::FolderNames(files));
			for (std::string const& kept :
				 {appending + "/out.png", frozen + "/out.png", files + "/appending.png", files + "/frozen.png"})
				EXPECT_EQ(old, Wendale::TestSupport::ReadBytes(kept)) << kept;
		}

		// Qt's own notes (a missing XDG_RUNTIME_DIR among them) stay off standard error: a
		// dialog run whose input is missing says that alone.
		TEST(ProgramProcess, QtsNotesStayOffStandardError)
		{
			TemporaryFolder folder;
			std::string const missing = folder.Path("missing.png");
			ProgramProcess process({"run", "test invert", missing, folder.Path("out.png"), "--dialog"}, {},
								   Program{FILTERHOST_PATH, {"QT_QPA_PLATFORM=offscreen"}});
			EXPECT_EQ(Wendale::HostProgram::kExitFailure, process.Wait());
			EXPECT_EQ("filterhost: " + missing + ": cannot open: No such file or directory\n", process.Error());
		}

		// A bundle in two plug-in folders: the first one runs, list shows it alone and list
		// --long names the other.
		TEST(ProgramProcess, AFilterInTwoFoldersIsListedOnceAndTheFirstRuns)
		{
			TemporaryFolder folder;
			std::string const original = std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin";
			std::filesystem::copy(original, folder.Path("TestInvert.plugin"), std::filesystem::copy_options::recursive);
			Program const program{
				FILTERHOST_PATH,
				{"WENDALE_PLUGIN_PATH=" + folder.Path("") + ":" + INVERT_BUNDLES_DIR + ":" + WAIT_BUNDLES_DIR}};
			Answer const list = Ask(folder, {"list"}, program, "list.txt");
			EXPECT_EQ(list.out.find("Test Invert  ("), list.out.rfind("Test Invert  (")) << list.out;
			EXPECT_NE(std::string::npos, list.out.find("Test Invert  (" + folder.Path("TestInvert.plugin") + ")\n"));
			EXPECT_EQ(std::string::npos, list.out.find(original)) << list.out;
			Answer const detailed = Ask(folder, {"list", "--long"}, program, "list.txt");
			EXPECT_NE(std::string::npos,
					  detailed.out.find("  Also installed as " + original + ", which does not run.\n"))
				<< detailed.out;

			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			Program reporting = Reporting({program.environment[0]});
			ProgramProcess run({"run", "test invert", folder.Path("in.png"), folder.Path("out.png")}, {}, reporting);
			EXPECT_EQ(0, run.Wait());
			EXPECT_TRUE(Mapped(run, folder.Path("TestInvert.plugin/Contents/Linux/TestInvert"))) << run.Error();
			EXPECT_FALSE(Mapped(run, original + "/Contents/Linux/TestInvert")) << run.Error();
		}

		// Eight runs at once sharing one preferences folder (settings stored for each product,
		// read by the runs given no parameters) write what the same runs write one after
		// another; grain is drawn from a fixed seed.
		TEST(ProgramProcess, EightRunsSharingOnePreferencesFolderWriteWhatTheyWriteOneAfterAnother)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), in);
			struct Stored
			{
				char const* product;
				std::string settings;
			};
			Stored const stored[] = {{"Kestrane V2", "0:2\n1:0.05\n2:0.0204\n3:0\n4:0\n"},
									 {"Mirelle V2", "0:2\n1:0\n2:0.03\n3:0\n4:0\n"},
									 {"Quillon V2", "0:0.05\n1:0.2\n"},
									 {"Orvane V2", "0:30\n1:0.7\n2:0.5\n3:0\n"}};
			std::vector<std::vector<std::string>> runs;
			for (Stored const& s : stored)
			{
				std::string const product = folder.Path(std::string("settings/Wendale V2/") + s.product);
				std::filesystem::create_directories(product);
				Wendale::TestSupport::WriteBytes(product + "/" + s.product,
												 std::vector<uint8_t>(s.settings.begin(), s.settings.end()));
				runs.push_back({"run", s.product, in});
				runs.push_back({"run", s.product, in, "--defaults"});
			}
			Program const program{FILTERHOST_PATH,
								  {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings"), "WENDALE_SEED=12345"}};
			auto const outputs = [&](char const* way, bool atOnce) {
				std::filesystem::create_directory(folder.Path(way));
				std::vector<std::unique_ptr<ProgramProcess>> processes;
				for (std::size_t i = 0; i < runs.size(); ++i)
				{
					std::vector<std::string> arguments = runs[i];
					arguments.insert(arguments.begin() + 3, folder.Path(way + ("/" + std::to_string(i) + ".png")));
					processes.push_back(std::make_unique<ProgramProcess>(arguments, Launch{}, program));
					if (!atOnce)
					{
						EXPECT_EQ(0, processes.back()->Wait()) << processes.back()->Error();
					}
				}
				std::vector<std::vector<uint8_t>> written;
				for (std::size_t i = 0; i < runs.size(); ++i)
				{
					if (atOnce)
					{
						EXPECT_EQ(0, processes[i]->Wait()) << runs[i][1] << ": " << processes[i]->Error();
					}
					written.push_back(
						Wendale::TestSupport::ReadBytes(folder.Path(way + ("/" + std::to_string(i) + ".png"))));
				}
				return written;
			};
			std::vector<std::vector<uint8_t>> const together = outputs("together", true);
			std::vector<std::vector<uint8_t>> const inTurn = outputs("in-turn", false);
			for (std::size_t i = 0; i < runs.size(); ++i)
			{
				EXPECT_FALSE(together[i].empty()) << runs[i][1];
				EXPECT_EQ(inTurn[i], together[i]) << runs[i][1] << " " << runs[i].size();
			}
			for (std::size_t i = 0; i < runs.size(); i += 2) // the stored settings were read
				EXPECT_NE(together[i], together[i + 1]) << runs[i][1];
		}

		// What the help calls "not used by this filter" changes nothing: runs with those
		// parameters far from their defaults write what runs at the defaults write. Mirelle's
		// pixel size is used: on a camera's image whose EXIF gives the f-number but no pixel
		// size, a run without the dialog models the lens with it.
		TEST(ProgramProcess, TheParametersNotUsedByAFilterChangeNothing)
		{
			TemporaryFolder folder;
			std::string const in = folder.Path("in.jpg");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), in);
			Exiv2::ExifData exif;
			exif["Exif.Image.Make"] = "Testmaker";
			exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
			Exiv2::Blob block;
			Exiv2::ExifParser::encode(block, Exiv2::littleEndian, exif);
			Wendale::TestSupport::AddExifToFile(in, block);
			Program const program{FILTERHOST_PATH,
								  {"WENDALE_PREFERENCES_DIR=" + folder.Path("settings"), "WENDALE_SEED=7"}};
			std::size_t runs = 0;
			auto const output = [&](std::string const& product, std::vector<std::string> const& given) {
				std::string const name = std::to_string(runs++) + ".png";
				std::vector<std::string> arguments{"run", product, in, folder.Path(name), "--defaults", "-q"};
				arguments.insert(arguments.end(), given.begin(), given.end());
				Answer const run = Ask(folder, arguments, program);
				EXPECT_EQ(0, run.status) << product << ": " << run.err;
				return Wendale::TestSupport::ReadBytes(folder.Path(name));
			};
			struct Case
			{
				char const* product;
				std::vector<std::string> given; // name=value, away from the defaults
				bool used;
			};
			Case const cases[] = {
				{"Kestrane V2", {"grain=0.1"}, false},
				{"Mirelle V2", {"threshold=0.5", "automatic-focus=2"}, false},
				{"Orvane V2", {"shadow=0.9", "auto-contrast=true"}, false},
				{"Mirelle V2", {"pixel-size=5e-6"}, true},
			};
			for (Case const& c : cases)
			{
				std::string const help = Ask(folder, {"help", c.product}).out;
				for (std::string const& assignment : c.given)
				{
					std::string const name = assignment.substr(0, assignment.find('='));
					std::size_t const line = help.find("  " + name + " (");
					ASSERT_NE(std::string::npos, line) << c.product << " " << name;
					std::size_t const next = help.find('\n', line) + 1;
					EXPECT_EQ(!c.used, help.compare(next, 30, "      Not used by this filter:") == 0)
						<< c.product << " " << name;
				}
				std::vector<uint8_t> const changed = output(c.product, c.given);
				EXPECT_FALSE(changed.empty());
				EXPECT_EQ(c.used, changed != output(c.product, {})) << c.product << " " << c.given[0];
			}
		}

	} // namespace
} // namespace Wendale::TestSupport
