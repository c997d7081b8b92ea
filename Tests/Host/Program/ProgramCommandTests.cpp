// The program's commands driven through its library against the stand-in's test bundle
// (an inverter whose amount 0 is the identity): image files in and out, selections,
// recorded actions, bad inputs and Ctrl-C.
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProgramError.h"
#include "ProgramTestSupport.h"
#include "ProgressBar.h"
#include "RecordingURLOpener.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::ImageIO::HostImage;
		using Wendale::TestSupport::TemporaryFolder;

		TEST(ProgramList, ShowsEachFilterWithItsModesAndTypedParameters)
		{
			ProgramResult const result = RunFilterHost({"list"});
			// ASSERT rather than EXPECT stops the test on a failed run, so the error text is shown
			// once instead of every find below failing too.
			ASSERT_EQ(0, result.status) << result.err;
			EXPECT_NE(std::string::npos, result.out.find("Test Invert  ("));
			EXPECT_NE(std::string::npos, result.out.find("Test Wait  ("));
			EXPECT_NE(std::string::npos,
					  result.out.find("modes: 8-bit greyscale, 8-bit RGB, 16-bit greyscale, 16-bit RGB"));
			// The searched text includes the column padding and the trailing newline, so changing
			// a column width or the range column breaks these checks even when the values are
			// right.
			EXPECT_NE(std::string::npos,
					  result.out.find("  tile-size (tiN0)       integer  default 64       1..4096\n"));
			// Unlike tile-size, amount and label have no range column, and their expected lines
			// end right after the default.
			EXPECT_NE(std::string::npos, result.out.find("  amount (tiN1)          float    default 1\n"));
			EXPECT_NE(std::string::npos, result.out.find("  label (tiN3)           string   default \"invert\"\n"));
		}

		TEST(ProgramAbout, RunsTheAboutSelectorOfTheFilterNamedByItsBundle)
		{
			RecordingURLOpener opener(0); // the test bundle's about box opens its web page
			ProgramResult const result = RunFilterHost({"about", "testinvert"});
			EXPECT_EQ(0, result.status) << result.err;
			EXPECT_NE(std::string::npos, result.out.find("Test Invert"));
			// The opener's whole record must equal this text, so opening no page or a second page
			// fails here.
			EXPECT_EQ("1\nhttps://example.com/test-invert\n", opener.GetRecord());
		}

		// One round trip. The two extensions differ in some cases, so conversions between formats
		// are covered as well as same-format copies. channels and bitDepth describe the pattern
		// image written as the input.
		struct FileCase
		{
			char const* input;
			char const* output;
			int channels;
			int bitDepth;
		};

		// Through the identity every lossless file comes out as it went in, alpha included; a
		// JPEG input comes out as the pixels it decodes to.
		TEST(ProgramRun, IdentitySettingsKeepEveryFileTypeAndMode)
		{
			// Two and four channels carry alpha. JPEG inputs appear only at 8 bits with one or
			// three channels.
			FileCase const cases[] = {
				{"in.png", "out.png", 3, 8},  {"in.png", "out.png", 1, 16}, {"in.png", "out.png", 2, 8},
				{"in.tif", "out.tif", 4, 16}, {"in.tif", "out.tif", 1, 8},  {"in.tif", "out.png", 3, 16},
				{"in.jpg", "out.png", 3, 8},  {"in.jpg", "out.tif", 1, 8},
			};
			for (FileCase const& c : cases)
			{
				// Labels any failure with its case, for example "in.tif -> out.png, 3 channels, 16
				// bits".
				SCOPED_TRACE(std::string(c.input) + " -> " + c.output + ", " + std::to_string(c.channels) +
							 " channels, " + std::to_string(c.bitDepth) + " bits");
				TemporaryFolder folder;
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(37, 21, c.channels, c.bitDepth),
												 folder.Path(c.input));
				// tiN1 is amount, and amount 0 makes the filter the identity. With tile-size 16,
				// the 37x21 image is 2×16+5 wide and 16+5 high, so it does not divide into whole
				// tiles.
				ProgramResult const result = RunFilterHost(
					{"run", "Test Invert", folder.Path(c.input), folder.Path(c.output), "tiN1=0", "tiN0=16"});
				ASSERT_EQ(0, result.status) << result.err;
				EXPECT_EQ("", result.err);
				// The expected pixels are read back from the input file rather than taken from the
				// pattern. A JPEG is compared with what it decodes to, not with what was encoded.
				HostImage const expected = Wendale::ImageIO::ReadImageFile(folder.Path(c.input));
				HostImage const written = Wendale::ImageIO::ReadImageFile(folder.Path(c.output));
				EXPECT_EQ(expected.BitDepth(), written.BitDepth());
				EXPECT_TRUE(Wendale::TestSupport::SamePixels(expected, written));
				// Exactly the input and the output may remain. Any temporary file left from
				// writing the output would show up here.
				EXPECT_EQ((std::vector<std::string>{c.input, c.output}), folder.Names()); // no temporary file left
			}
		}

		// 16-bit file values pass through the host's 0..32768 scale: each comes back within one
		// level, and a second pass through the identity changes nothing.
		TEST(ProgramRun, SixteenBitFileValuesComeBackWithinOneLevelAndExactlyOnASecondPass)
		{
			TemporaryFolder folder;
			// 768 samples are spread over 0..65535, and i % 3 is added so that neighbouring
			// samples fall between levels. For example, i=1 gives 1*65535/767 + 1 = 86, and i=767
			// gives 65535+2, which is clamped to 65535.
			std::vector<uint16_t> values(256 * 3);
			for (std::size_t i = 0; i < values.size(); ++i)
				values[i] =
					static_cast<uint16_t>(std::min<std::size_t>(i * 65535 / (values.size() - 1) + i % 3, 65535));
			// memcpy keeps the machine's byte order. 16×16 pixels × 3 channels is 768 samples, the
			// size of values.
			std::vector<uint8_t> bytes(values.size() * 2);
			std::memcpy(bytes.data(), values.data(), bytes.size());
			WriteRawTiff(folder.Path("in.tif"), 16, 16, 3, 16, PHOTOMETRIC_RGB, bytes);

			// The second pass reads the first pass's output, so twice.tif has gone through the
			// identity twice.
			for (auto const& [input, output] : {std::pair{"in.tif", "once.tif"}, std::pair{"once.tif", "twice.tif"}})
			{
				ProgramResult const result =
					RunFilterHost({"run", "Test Invert", folder.Path(input), folder.Path(output), "tiN1=0"});
				ASSERT_EQ(0, result.status) << result.err;
			}
			std::vector<uint16_t> const once = ReadRawTiff16(folder.Path("once.tif"));
			ASSERT_EQ(values.size(), once.size());
			// There are 65536 file levels but only 32769 host levels, so the mapping cannot be
			// one-to-one. Each sample is allowed to move by at most one level.
			for (std::size_t i = 0; i < values.size(); ++i)
				ASSERT_LE(std::abs(int{values[i]} - int{once[i]}), 1) << "sample " << i << " was " << values[i];
			EXPECT_NE(values, once); // some values have no host level of their own
			// Values from the first pass already sit on host levels, so a second pass must
			// reproduce them exactly.
			EXPECT_EQ(once, ReadRawTiff16(folder.Path("twice.tif")));
		}

		TEST(ProgramRun, ASoftSelectionBlendsTheFilteredPixelsWithTheInput)
		{
			TemporaryFolder folder;
			HostImage const image = Wendale::TestSupport::PatternImage(40, 30, 3, 8);
			Wendale::ImageIO::WriteImageFile(image, folder.Path("in.png"));
			// Columns 0..9 are unselected, columns 10..19 ramp from 120 to 228 (x*12), and columns
			// 20 onward are fully selected.
			HostImage mask(40, 30, 1, 8);
			for (int y = 0; y < 30; ++y)
				for (int x = 0; x < 40; ++x)
					mask.Samples8()[y * 40 + x] = x < 10 ? 0 : (x < 20 ? static_cast<uint8_t>(x * 12) : 255);
			Wendale::ImageIO::WriteImageFile(mask, folder.Path("mask.png"));

			// No tiN1 is given, so amount keeps its default of 1 and a fully selected sample
			// becomes 255 - in.
			ProgramResult const result =
				RunFilterHost({"run", "Test Invert", folder.Path("in.png"), folder.Path("out.png"), "--selection",
							   folder.Path("mask.png")});
			ASSERT_EQ(0, result.status) << result.err;
			HostImage const written = Wendale::ImageIO::ReadImageFile(folder.Path("out.png"));
			for (std::size_t i = 0; i < image.SampleCount(); ++i)
			{
				unsigned const in = image.Samples8()[i];
				// The mask has one sample per pixel and the image has three, so sample i uses mask
				// sample i / 3.
				unsigned const m = mask.Samples8()[i / 3];
				// The input is blended with its inverse by weight m/255, rounded to nearest. For
				// example, in=100 and m=120 gives 100*135 + 155*120 = 32100, and (32100+127)/255 =
				// 126.
				ASSERT_EQ((in * (255 - m) + (255 - in) * m + 127) / 255, written.Samples8()[i]) << "sample " << i;
			}
		}

		TEST(ProgramRun, ARecordedActionReplaysToTheSameOutput)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(50, 20, 1, 16), folder.Path("in.tif"));
			ProgramResult const recorded =
				RunFilterHost({"run", "Test Invert", folder.Path("in.tif"), folder.Path("a.tif"), "tiN1=0.375",
							   "tiN0=8", "--record", folder.Path("run.action")});
			ASSERT_EQ(0, recorded.status) << recorded.err;
			// The action file must hold tiN1 with exactly the value given on the command line.
			Wendale::HostStandin::Descriptor const action =
				Wendale::HostStandin::Descriptor::LoadFromFile(folder.Path("run.action"));
			ASSERT_NE(nullptr, action.Find(Wendale::HostStandin::MakeKey("tiN1")));
			EXPECT_EQ(Wendale::HostStandin::Descriptor::Value(0.375),
					  *action.Find(Wendale::HostStandin::MakeKey("tiN1")));

			// The replay gives no tiN settings, so matching a.tif shows the settings came from the
			// action file.
			ProgramResult const replayed = RunFilterHost({"run", "Test Invert", folder.Path("in.tif"),
														  folder.Path("b.tif"), "--replay", folder.Path("run.action")});
			ASSERT_EQ(0, replayed.status) << replayed.err;
			HostImage const a = Wendale::ImageIO::ReadImageFile(folder.Path("a.tif"));
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(a, Wendale::ImageIO::ReadImageFile(folder.Path("b.tif"))));
			EXPECT_FALSE(Wendale::TestSupport::SamePixels(a, Wendale::ImageIO::ReadImageFile(folder.Path("in.tif"))));
		}

		// Every bad input ends the run before anything is written, with one line naming the file.
		TEST(ProgramRun, BadInputsGiveOneLineNamingTheFileAndWriteNothing)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(30, 20, 3, 8), folder.Path("good.png"));
			std::vector<uint8_t> bytes = Wendale::TestSupport::ReadBytes(folder.Path("good.png"));
			// Half of a valid PNG gives a file that opens but ends early.
			bytes.resize(bytes.size() / 2);
			Wendale::TestSupport::WriteBytes(folder.Path("truncated.png"), bytes);
			Wendale::TestSupport::WriteBytes(folder.Path("text.png"), {'h', 'e', 'l', 'l', 'o', '\n'});
			// PHOTOMETRIC_SEPARATED marks the four 8-bit channels as CMYK, a mode the run refuses.
			WriteRawTiff(folder.Path("cmyk.tif"), 8, 8, 4, 8, PHOTOMETRIC_SEPARATED,
						 std::vector<uint8_t>(8 * 8 * 4, 100));
			// The mask is one column narrower than the 30x20 image, and the error is expected to
			// state its 29x20 size.
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(29, 20, 1, 8),
											 folder.Path("small-mask.png"));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(30, 20, 3, 8),
											 folder.Path("colour-mask.png"));

			struct Case
			{
				char const* input;
				std::vector<std::string> options;
				char const* named;
				char const* problem;
			};
			// The truncated case has an empty problem, and find("") always matches at 0, so for
			// that case only the naming of the file is checked.
			Case const cases[] = {
				{"missing.png", {}, "missing.png", "cannot open"},
				{"truncated.png", {}, "truncated.png", ""},
				{"text.png", {}, "text.png", "not a TIFF, PNG or JPEG image"},
				{"cmyk.tif", {}, "cmyk.tif", "CMYK"},
				{"good.png", {"--selection", folder.Path("small-mask.png")}, "small-mask.png", "29x20"},
				{"good.png", {"--selection", folder.Path("colour-mask.png")}, "colour-mask.png", "greyscale"},
				{"good.png", {"--selection", folder.Path("missing-mask.png")}, "missing-mask.png", "cannot open"},
			};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments{"run", "Test Invert", folder.Path(c.input), folder.Path("out.png")};
				arguments.insert(arguments.end(), c.options.begin(), c.options.end());
				ProgramResult const result = RunFilterHost(arguments);
				EXPECT_EQ(Wendale::HostProgram::kExitFailure, result.status) << c.input;
				std::vector<std::string> const lines = Lines(result.err);
				ASSERT_EQ(1u, lines.size()) << result.err;
				// The single line must begin with the program name and the full path of the file
				// at fault, which for the mask cases is the mask rather than the input.
				EXPECT_EQ(0u, lines[0].find("filterhost: " + folder.Path(c.named) + ": ")) << lines[0];
				EXPECT_NE(std::string::npos, lines[0].find(c.problem)) << lines[0];
			}
			// out.png is absent, and so are the missing files, so no case wrote anything.
			EXPECT_EQ((std::vector<std::string>{"cmyk.tif", "colour-mask.png", "good.png", "small-mask.png", "text.png",
												"truncated.png"}),
					  folder.Names());
		}

		TEST(ProgramRun, AnOutputThatCannotBeWrittenOrIsTheInputIsRefusedBeforeTheRun)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(10, 10, 3, 8), folder.Path("in.png"));
			std::vector<uint8_t> const before = Wendale::TestSupport::ReadBytes(folder.Path("in.png"));
			std::filesystem::create_directory(folder.Path("folder.png"));
			std::filesystem::create_directory(folder.Path("folder"));
			struct Case
			{
				std::string output;
				int status;
				char const* problem;
			};
			// Statuses differ by cause. An unwritable format, the input itself or a folder is a
			// usage error, while a missing parent folder is a failure. "./in.png" must still be
			// recognised as the input.
			Case const cases[] = {
				{folder.Path("out.bmp"), Wendale::HostProgram::kExitUsage, ".bmp is not a format filterhost writes"},
				{folder.Path("no-folder/out.png"), Wendale::HostProgram::kExitFailure, "there is no folder"},
				{folder.Path("in.png"), Wendale::HostProgram::kExitUsage, "is the input file"},
				{folder.Path("./in.png"), Wendale::HostProgram::kExitUsage, "is the input file"},
				{folder.Path("folder.png"), Wendale::HostProgram::kExitUsage, "is a folder"},
				{folder.Path("folder"), Wendale::HostProgram::kExitUsage, "is a folder, not a file"},
			};
			for (Case const& c : cases)
			{
				ProgramResult const result = RunFilterHost({"run", "Test Invert", folder.Path("in.png"), c.output});
				EXPECT_EQ(c.status, result.status) << c.output;
				EXPECT_EQ(0u, result.err.find("filterhost: " + c.output + ": ")) << result.err;
				EXPECT_NE(std::string::npos, result.err.find(c.problem)) << result.err;
			}
			// Refusing an output that is the input must leave the input's bytes unchanged.
			EXPECT_EQ(before, Wendale::TestSupport::ReadBytes(folder.Path("in.png")));
			EXPECT_EQ((std::vector<std::string>{"folder", "folder.png", "in.png"}), folder.Names());
		}

		// The output must not replace the action file, the mask or the input, nor the action
		// file any of them, however they are spelled: refused before the run, files untouched.
		TEST(ProgramRun, TheFilesOfARunMustBeFourDifferentFiles)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(10, 10, 3, 8), folder.Path("in.png"));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(10, 10, 1, 8), folder.Path("mask.png"));
			Wendale::TestSupport::WriteBytes(folder.Path("run.action"), {'o', 'l', 'd'});
			// The links give one file two names, so sameness has to be decided by the file itself,
			// not by how the path is spelled.
			std::filesystem::create_symlink(folder.Path("run.action"), folder.Path("link.png"));
			std::filesystem::create_symlink(folder.Path("mask.png"), folder.Path("mask-link.tif"));
			std::vector<std::string> const names = folder.Names();
			std::string const in = folder.Path("in.png");
			std::string const mask = folder.Path("mask.png");
			struct Case
			{
				std::vector<std::string> files; // input, output, then options
				std::string named;
				char const* problem;
			};
			// new.png does not exist yet, so two spellings of one path must be caught before
			// either file is created.
			Case const cases[] = {
				{{in, folder.Path("run.png"), "--record", folder.Path("run.png")},
				 folder.Path("run.png"),
				 "the --record file is the output file"},
				{{in, folder.Path("new.png"), "--record", folder.Path("./new.png")},
				 folder.Path("./new.png"),
				 "the --record file is the output file"},
				{{in, folder.Path("link.png"), "--record", folder.Path("run.action")},
				 folder.Path("run.action"),
				 "the --record file is the output file"},
				{{in, folder.Path("mask-link.tif"), "--selection", mask},
				 folder.Path("mask-link.tif"),
				 "the output is the --selection mask file"},
				{{in, folder.Path("out.png"), "--record", mask, "--selection", mask},
				 mask,
				 "the --record file is the --selection mask file"},
				{{in, folder.Path("out.png"), "--record", in}, in, "the --record file is the input file"},
				{{in, folder.Path("out.png"), "--selection", in}, in, "the --selection mask is the input file"},
			};
			for (Case const& c : cases)
			{
				std::vector<std::string> arguments{"run", "Test Invert"};
				arguments.insert(arguments.end(), c.files.begin(), c.files.end());
				ProgramResult const result = RunFilterHost(arguments);
				// Each clash is a usage error whose line names the file, given as spelled on the
				// command line, followed by the exact problem.
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, result.status) << c.problem;
				EXPECT_EQ(0u, result.err.find("filterhost: " + c.named + ": " + c.problem)) << result.err;
				EXPECT_EQ(1u, Lines(result.err).size()) << result.err;
			}
			// No file was created or removed, and run.action keeps its old bytes, so nothing was
			// written before the refusal.
			EXPECT_EQ(names, folder.Names());
			EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}),
					  Wendale::TestSupport::ReadBytes(folder.Path("run.action")));
		}

		TEST(ProgramRun, OutputsOfAnyLegalNameLengthAreWritten)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			for (std::size_t const length : {240u, 255u})
			{
				// Each name is exactly length characters long. For example, 255 is 251 'n's plus
				// ".tif" and 248 'r's plus ".action".
				std::string const name = std::string(length - 4, 'n') + ".tif";
				std::string const record = std::string(length - 7, 'r') + ".action";
				ProgramResult const result = RunFilterHost(
					{"run", "Test Invert", folder.Path("in.png"), folder.Path(name), "--record", folder.Path(record)});
				EXPECT_EQ(0, result.status) << length << ": " << result.err;
				EXPECT_EQ((std::vector<std::string>{"in.png", name, record}), folder.Names()) << length;
				// Removing both outputs means the next length starts again with only in.png.
				std::filesystem::remove(folder.Path(name));
				std::filesystem::remove(folder.Path(record));
			}
		}

		TEST(ProgramRun, ValuesOutsideTheirRangeAreNamedAndNumbersAreReadLeniently)
		{
			// The filter keeps tile sizes to 1..4096; a number too small for a double is 0, and
			// trailing blanks are as good as leading ones.
			std::string const recorded = "wendale-descriptor 1\ntiN0 integer 4096\ntiN1 float 0\ntiN2 boolean "
										 "false\ntiN3 string \"invert\"\n";
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(8, 8, 3, 8), folder.Path("in.png"));
			ProgramResult const result =
				RunFilterHost({"run", "Test Invert", folder.Path("in.png"), folder.Path("out.png"), "tiN0=5000",
							   "tiN1=-1e-400 ", "--record", folder.Path("run.action")});
			// A value outside its range only warns: the run still succeeds, and the warning is the
			// whole of standard error.
			EXPECT_EQ(0, result.status);
			EXPECT_EQ("filterhost: warning: " + folder.Path("in.png") +
						  ": tile-size (tiN0)=5000 is outside its range 1..4096; \"Test Invert\" used 4096\n",
					  result.err);
			std::vector<uint8_t> const action = Wendale::TestSupport::ReadBytes(folder.Path("run.action"));
			EXPECT_EQ(recorded, std::string(action.begin(), action.end()));
		}

		TEST(ProgramRun, CtrlCStopsTheFilterAndLeavesTheOutputAndTheInputAsTheyWere)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), folder.Path("in.png"));
			std::vector<uint8_t> const input = Wendale::TestSupport::ReadBytes(folder.Path("in.png"));
			// out.png already exists with known bytes, so an interrupted run must not replace it.
			Wendale::TestSupport::WriteBytes(folder.Path("out.png"), {'o', 'l', 'd'});
			int reports = 0;
			ProgramResult const result =
				RunFilterHost({"run", "Test Invert", folder.Path("in.png"), folder.Path("out.png"), "tiN0=8",
							   "--record", folder.Path("run.action")},
							  [&reports](int32_t, int32_t) {
								  // The progress callback raises SIGINT during the third report.
								  if (++reports == 3)
									  std::raise(SIGINT);
							  });
			EXPECT_EQ(Wendale::HostProgram::kExitInterrupted, result.status);
			EXPECT_EQ(3, reports); // the filter stopped at the next poll of abort
			// Besides leaving out.png and in.png unchanged, the interrupted run must create no
			// action file and leave no temporary file, as the name list below checks.
			EXPECT_EQ("filterhost: " + folder.Path("out.png") + ": interrupted; nothing written\n", result.err);
			EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), Wendale::TestSupport::ReadBytes(folder.Path("out.png")));
			EXPECT_EQ(input, Wendale::TestSupport::ReadBytes(folder.Path("in.png")));
			EXPECT_EQ((std::vector<std::string>{"in.png", "out.png"}), folder.Names());

			// The handlers are back: a later run is not stopped by the earlier signal.
			EXPECT_EQ(0, RunFilterHost({"run", "Test Invert", folder.Path("in.png"), folder.Path("out.png")}).status);
		}

		TEST(ProgramRun, TimePrintsTheSecondsOfEachStep)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(10, 10, 1, 8), folder.Path("in.png"));
			ProgramResult const result =
				RunFilterHost({"run", "Test Invert", folder.Path("in.png"), folder.Path("out.png"), "--time"});
			ASSERT_EQ(0, result.status) << result.err;
			// Timings go to standard output, starting with the input path.
			EXPECT_EQ(0u, result.out.find(folder.Path("in.png") + ": time: read ")) << result.out;
			EXPECT_NE(std::string::npos, result.out.find(" s, filter ")) << result.out;
		}

		TEST(ProgressBar, DrawsOnlyWhenEnabledAndClearsItsLine)
		{
			std::ostringstream terminal;
			{
				Wendale::HostProgram::ProgressBar bar(terminal, true, "Blur");
				bar.Report(1, 4);
				bar.Report(1, 4); // unchanged: not drawn again
				bar.Report(4, 4);
			}
			std::string const text = terminal.str();
			// The bar has 30 cells. At 1 of 4, 30/4 = 7.5 is drawn as 7 '#' and 23 '.'.
			EXPECT_NE(std::string::npos, text.find("Blur [#######.......................] 25%"));
			EXPECT_NE(std::string::npos, text.find("Blur [##############################] 100%"));
			// "25%" appears only once, so the repeated report at 1 of 4 drew nothing.
			EXPECT_EQ(text.find("25%"), text.rfind("25%"));
			// Leaving scope ends the bar's line with a carriage return and never a newline, so
			// later output overwrites it.
			EXPECT_EQ('\r', text.back());
			EXPECT_EQ(std::string::npos, text.find('\n'));

			std::ostringstream phases;
			{
				Wendale::HostProgram::ProgressBar bar(phases, true, "Blur");
				bar.Phase("filtering");
				bar.Report(1, 1);
				bar.Phase("writing");
				bar.Report(1, 1); // the same percentage in a new phase is drawn
			}
			EXPECT_NE(std::string::npos, phases.str().find("Blur, filtering [##############################] 100%"));
			// The two trailing spaces cover the last characters of the longer "filtering" line:
			// "filtering" has 9 letters and "writing" has 7.
			EXPECT_NE(std::string::npos, phases.str().find("Blur, writing [##############################] 100%  "));

			std::ostringstream quiet;
			// A bar that is not enabled writes nothing, whether it reports progress or is
			// destroyed.
			Wendale::HostProgram::ProgressBar(quiet, false, "Blur").Report(1, 2);
			EXPECT_EQ("", quiet.str());
		}

	} // namespace
} // namespace Wendale::TestSupport
