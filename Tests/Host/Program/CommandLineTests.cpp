// The command line and the parameters a run hands to the filter: what is refused, and
// how given values, action files and defaults combine.
#include "ActionFile.h"
#include "CommandLine.h"
#include "ProgramError.h"
#include "ProgramTestSupport.h"
#include "RunParameters.h"

#include "ImageIOTestSupport.h"
#include "ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::HostProgram::BuildRunParameters;
		using Wendale::HostProgram::kLargestActionFile;
		using Wendale::HostProgram::ParameterSources;
		using Wendale::HostProgram::ProgramError;
		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::MakeKey;

		// Options may come before, between or after the filter, input and output. Every other
		// argument after those three is kept as an assignment in the order given, so
		// "tiN3=--not-an-option" counts as one because it starts with a name.
		TEST(CommandLine, RunTakesOptionsAnywhereAndParametersAfterTheThreeFiles)
		{
			// Both option forms appear here: "--replay=a.action" with the value joined by "=", and
			// "--selection m.png" with the value as the next argument. The bare "--" ends the
			// options, so "tiN1=-0.5" after it is still taken as an assignment.
			Wendale::HostProgram::CommandLine const line = Wendale::HostProgram::ParseCommandLine(
				{"run", "--quiet", "Test Invert", "in.png", "--replay=a.action", "out.tif", "tiN0=3", "--selection",
				 "m.png", "tiN3=--not-an-option", "--time", "--", "tiN1=-0.5"});
			EXPECT_EQ(Wendale::HostProgram::CommandLine::Command::Run, line.command);
			EXPECT_EQ("Test Invert", line.filter);
			EXPECT_EQ("in.png", line.input);
			EXPECT_EQ("out.tif", line.output);
			EXPECT_EQ((std::vector<std::string>{"tiN0=3", "tiN3=--not-an-option", "tiN1=-0.5"}), line.assignments);
			EXPECT_EQ("a.action", line.replay.value_or(""));
			EXPECT_EQ("m.png", line.selection.value_or(""));
			// Only the options actually named are set; replaying an action file does not switch
			// recording on.
			EXPECT_FALSE(line.record);
			EXPECT_TRUE(line.quiet && line.time && !line.dialog);

			// "-" is a file (a standard stream), not an option.
			Wendale::HostProgram::CommandLine const streams =
				Wendale::HostProgram::ParseCommandLine({"run", "Test Invert", "-", "--format", "png", "-"});
			EXPECT_EQ("-", streams.input);
			EXPECT_EQ("-", streams.output);
			EXPECT_EQ("png", streams.format.value_or(""));
			// This checks the first parse, which gave no --max-megapixels, so the library default
			// applies.
			EXPECT_EQ(Wendale::ImageIO::kDefaultMaxMegapixels, line.megapixelLimit);
			// 1000000 is the largest value accepted; the next test shows 1000001 refused.
			EXPECT_EQ(1000000u, Wendale::HostProgram::ParseCommandLine(
									{"run", "f", "in.png", "out.tif", "--max-megapixels", "1000000"})
									.megapixelLimit);
		}

		// Each mistake must exit with the usage status and write exactly one line to standard
		// error. That line starts with "filterhost: " and contains the text in the case's named
		// field.
		TEST(CommandLine, MistakesAreOneLineUsageErrorsNamingTheArgument)
		{
			struct Case
			{
				std::vector<std::string> arguments;
				char const* named;
			};
			// "--record" is refused when nothing follows it. For --max-megapixels, a missing
			// value, zero, a negative number, a fraction and anything above 1000000 are all
			// refused. The message gives the "=" form even when the value came as a separate
			// argument ("-5" becomes "--max-megapixels=-5"), so "-5" is read as the value, not as
			// an option.
			Case const cases[] = {
				{{"frobnicate"}, "frobnicate"},
				{{"list", "extra"}, "list"},
				{{"about"}, "about"},
				{{"run", "Test Invert", "in.png"}, "run needs"},
				{{"run", "Test Invert", "in.png", "out.png", "--bogus"}, "--bogus"},
				{{"run", "Test Invert", "in.png", "out.png", "---"}, "---"}, // no name to compare
				{{"run", "Test Invert", "in.png", "out.png", "--=3"}, "--=3"},
				{{"run", "Test Invert", "in.png", "out.png", "--record"}, "--record"},
				{{"run", "No Such Filter", "in.png", "out.png"}, "No Such Filter"},
				{{"about", "No Such Filter"}, "No Such Filter"},
				{{"run", "Test Invert", "in.png", "out.png", "tiN9=1"}, "tiN9"},
				{{"run", "Test Invert", "in.png", "out.png", "tiN0"}, "tiN0"},
				{{"run", "Test Invert", "in.png", "out.png", "--dialog"}, "no display"},
				{{"run", "Test Invert", "in.png", "out.png", "--max-megapixels"}, "--max-megapixels needs a number"},
				{{"run", "Test Invert", "in.png", "out.png", "--max-megapixels=0"}, "--max-megapixels=0"},
				{{"run", "Test Invert", "in.png", "out.png", "--max-megapixels", "-5"}, "--max-megapixels=-5"},
				{{"run", "Test Invert", "in.png", "out.png", "--max-megapixels=1.5"}, "--max-megapixels=1.5"},
				{{"run", "Test Invert", "in.png", "out.png", "--max-megapixels=1000001"}, "from 1 to 1000000"},
			};
			// No display: a dialog cannot be shown.
			ScopedEnvironmentVariable const display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
				platform("QT_QPA_PLATFORM", nullptr);
			for (Case const& c : cases)
			{
				ProgramResult const result = RunFilterHost(c.arguments);
				// The case text is streamed into the message so a failure names the arguments that
				// caused it.
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, result.status) << c.named;
				std::vector<std::string> const lines = Lines(result.err);
				ASSERT_EQ(1u, lines.size()) << result.err;
				// rfind with position 0 returns 0 only when the line begins with the prefix, so
				// this is a starts-with test.
				EXPECT_EQ(0u, lines[0].rfind("filterhost: ", 0)) << lines[0];
				EXPECT_NE(std::string::npos, lines[0].find(c.named)) << lines[0];
			}
		}

		// Slips a newcomer makes, each answered with what run takes: an output given as other
		// programs take it (-o) named after the input instead, an option after "--" before it,
		// a filter named without run.
		TEST(CommandLine, SlipsAreAnsweredWithTheCommandRunTakes)
		{
			// Parts shared by the expected messages; each case checks the whole standard-error
			// text, including its final newline.
			std::string const seeHelp = " (see 'filterhost --help')\n";
			std::string const named = ": unknown option of run; the output is the file named after the input: ";
			// For -o, --output and -o=..., the answer rewrites the user's own command with the
			// output placed after the input. Other arguments keep their place, values with spaces
			// are double-quoted and "$out" is single-quoted. With no input to build from, a
			// generic template is shown instead.
			struct Case
			{
				std::vector<std::string> arguments;
				std::string err;
			} const cases[] = {
				{{"run", "test invert", "p.jpg", "-o", "out.jpg"},
				 "filterhost: -o" + named + "filterhost run \"test invert\" p.jpg out.jpg\n"},
				{{"run", "-q", "test invert", "--output", "my out.jpg", "p.jpg", "tiN1=0"},
				 "filterhost: --output" + named + "filterhost run -q \"test invert\" p.jpg \"my out.jpg\" tiN1=0\n"},
				{{"run", "test invert", "--format", "jpg", "p.jpg", "-o=$out"},
				 "filterhost: -o=$out" + named + "filterhost run \"test invert\" --format jpg p.jpg '$out'\n"},
				{{"run", "test invert", "-o"}, "filterhost: -o" + named + "filterhost run <filter> <input> <output>\n"},
				{{"run", "test invert", "p.jpg", "o.png", "--", "tiN1=0", "--defaults"},
				 "filterhost: --defaults: an option after --, which ends the options; give the options before --" +
					 seeHelp},
				{{"run", "test invert", "--", "-p.jpg", "o.png", "--quality=90"},
				 "filterhost: --quality=90: an option after --, which ends the options; give the options before --" +
					 seeHelp},
				{{"test invert", "p.jpg", "o.png"},
				 "filterhost: test invert: unknown command; to run the filter, give run before it: filterhost run "
				 "\"test invert\" p.jpg o.png" +
					 seeHelp},
				{{"frobnicate", "p.jpg"}, "filterhost: frobnicate: unknown command" + seeHelp},
				{{"-x"}, "filterhost: -x: unknown command" + seeHelp},
			};
			for (Case const& c : cases)
			{
				ProgramResult const result = RunFilterHost(c.arguments);
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, result.status) << c.err;
				// The comparison is exact, so any change in wording, quoting or argument order in
				// these messages breaks this test.
				EXPECT_EQ(c.err, result.err);
			}
		}

		// Each test gets a fresh fixture. It loads the Test Invert plug-in's properties from the
		// bundle directory set at build time by INVERT_BUNDLES_DIR, plus its own temporary folder.
		class RunParameters : public ::testing::Test
		{
		protected:
			Wendale::HostStandin::PluginProperties _properties = Wendale::HostStandin::PluginProperties::LoadFromFile(
				std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin/Contents/Resources/PluginProperties.xml");
			Wendale::TestSupport::TemporaryFolder _folder;

			// The filter's defaults with some values replaced.
			Descriptor DefaultsWith(std::vector<Descriptor::Item> const& changes) const
			{
				// Starting from the filter's defaults lets each expected descriptor list only the
				// keys that differ; Set replaces the value under a key.
				Descriptor descriptor = _properties.Defaults();
				for (Descriptor::Item const& change : changes)
					descriptor.Set(change.key, change.value);
				return descriptor;
			}
		};

		TEST_F(RunParameters, GivenValuesAreTypedByTheFilterAndTheOtherKeysTakeItsDefaults)
		{
			// The first member of ParameterSources holds the assignments and the second the replay
			// path. Each value is typed by its key: "2.5e-1" becomes the double 0.25, "true" a
			// bool, and "a b" a string with its space kept.
			auto const parameters = BuildRunParameters(_properties, {{"tiN3=a b", "tiN1=2.5e-1", "tiN2=true"}, {}});
			ASSERT_TRUE(parameters);
			EXPECT_EQ(
				DefaultsWith({{MakeKey("tiN1"), 0.25}, {MakeKey("tiN2"), true}, {MakeKey("tiN3"), std::string("a b")}}),
				*parameters);
			// Nothing given: no descriptor, so that the filter uses its stored settings.
			EXPECT_FALSE(BuildRunParameters(_properties, {}));
		}

		TEST_F(RunParameters, ValuesThatAreNotOfTheKeysTypeAreRefused)
		{
			// Every one of these is refused with the usage status, and the message starts with the
			// assignment itself. The integer key refuses fractions, an empty value, values outside
			// 32 bits and hexadecimal. The float key refuses words, nan, hexadecimal, hex floats,
			// a bare exponent or point, and 1e400, which overflows. The bool key takes only true
			// or false. "tiN0x" is not a key.
			for (char const* assignment :
				 {"tiN0=1.5", "tiN0=", "tiN0=99999999999", "tiN0=0x10", "tiN1=abc", "tiN1=nan", "tiN1=0x10",
				  "tiN1=0x1p4", "tiN1=1e", "tiN1=.", "tiN1=1e400", "tiN2=yes", "tiN2=1", "tiN0x=3"})
			{
				try
				{
					BuildRunParameters(_properties, {{assignment}, {}});
					ADD_FAILURE() << assignment << " was accepted";
				}
				catch (ProgramError const& error)
				{
					EXPECT_EQ(Wendale::HostProgram::kExitUsage, error.Status());
					EXPECT_EQ(0u, std::string(error.what()).rfind(assignment, 0)) << error.what();
				}
			}
			// String values are capped at 255 bytes: 255 passes and 256 is refused.
			EXPECT_THROW(BuildRunParameters(_properties, {{"tiN3=" + std::string(256, 'x')}, {}}), ProgramError);
			EXPECT_NO_THROW(BuildRunParameters(_properties, {{"tiN3=" + std::string(255, 'x')}, {}}));
		}

		TEST_F(RunParameters, ParametersAreNamedByKeyOrNameInAnyCase)
		{
			// Keys match in any case ("TIN1"), and names match in any case with "-", "_" or " "
			// between words ("Tile-Size", "extra_channels", "LABEL").
			auto const parameters =
				BuildRunParameters(_properties, {{"TIN1=0.5", "Tile-Size=8", "extra_channels=false", "LABEL=x"}, {}});
			EXPECT_EQ(DefaultsWith({{MakeKey("tiN0"), int32_t{8}},
									{MakeKey("tiN1"), 0.5},
									{MakeKey("tiN2"), false},
									{MakeKey("tiN3"), std::string("x")}}),
					  parameters.value());
			EXPECT_EQ(Descriptor::Value(true),
					  *BuildRunParameters(_properties, {{"extra channels=true"}, {}})->Find(MakeKey("tiN2")));
			// --defaults: a descriptor of the defaults, so that the stored settings are not used.
			EXPECT_EQ(_properties.Defaults(), BuildRunParameters(_properties, {{}, {}, true}).value());

			struct Case
			{
				char const* assignment;
				char const* answer;
			};
			// An unknown name gets suggestions. A near name gets one ("amout" gives amount).
			// "tiN9" gets all four keys. "zzzz" is close to nothing, so the answer lists every
			// parameter in parentheses instead of asking "did you mean".
			Case const cases[] = {
				{"amout=1", "\"Test Invert\" has no parameter \"amout\"; did you mean amount (tiN1)?"},
				{"tile=8", "\"Test Invert\" has no parameter \"tile\"; did you mean tile-size (tiN0)?"},
				{"tiN9=1", "\"Test Invert\" has no parameter \"tiN9\"; did you mean tile-size (tiN0), amount (tiN1), "
						   "extra-channels (tiN2) or label (tiN3)?"},
				{"zzzz=1", "\"Test Invert\" has no parameter \"zzzz\" (its parameters: tile-size (tiN0), amount "
						   "(tiN1), extra-channels (tiN2) and label (tiN3))"},
			};
			for (Case const& c : cases)
			{
				try
				{
					BuildRunParameters(_properties, {{c.assignment}, {}});
					ADD_FAILURE() << c.assignment << " was accepted";
				}
				catch (ProgramError const& error)
				{
					EXPECT_EQ(Wendale::HostProgram::kExitUsage, error.Status());
					// The message is exactly the assignment, ": ", then the answer, with nothing
					// added.
					EXPECT_EQ(std::string(c.assignment) + ": " + c.answer, error.what());
				}
			}
		}

		TEST_F(RunParameters, NumbersAreReadAsPlainDecimalOnes)
		{
			struct Case
			{
				char const* assignment;
				Descriptor::Value value;
			};
			// A leading "+" and surrounding spaces are accepted. INT32_MIN is written as
			// -2147483647 - 1 because 2147483648 does not fit in int, so a plain -2147483648
			// literal would not be an int32_t. Bare leading or trailing points, an uppercase E,
			// inf and Infinity are taken, although nan was refused above.
			Case const cases[] = {
				{"tiN0=+16 ", int32_t{16}},
				{"tiN0=-2147483648", int32_t{-2147483647 - 1}},
				{"tiN1= .5", 0.5},
				{"tiN1=5.", 5.0},
				{"tiN1=-2.5E-1", -0.25},
				{"tiN1=inf", HUGE_VAL},
				{"tiN1=-Infinity", -HUGE_VAL},
			};
			for (Case const& c : cases)
			{
				auto const parameters = BuildRunParameters(_properties, {{c.assignment}, {}});
				// Every key here has four characters, so the first four characters of the
				// assignment name it.
				std::string const key = std::string(c.assignment).substr(0, 4);
				EXPECT_EQ(c.value, *parameters->Find(MakeKey(key))) << c.assignment;
			}
		}

		TEST_F(RunParameters, AnActionFileIsCompletedWithDefaultsAndOverriddenByGivenValues)
		{
			std::string const path = _folder.Path("partial.action");
			{
				Descriptor partial;
				partial.Set(MakeKey("tiN1"), 0.5);
				partial.SaveToFile(path);
			}
			// The file supplies tiN1, the assignment supplies tiN0, and the remaining keys come
			// from the filter's defaults.
			auto const parameters = BuildRunParameters(_properties, {{"tiN0=8"}, path});
			EXPECT_EQ(DefaultsWith({{MakeKey("tiN0"), int32_t{8}}, {MakeKey("tiN1"), 0.5}}), parameters.value());
		}

		TEST_F(RunParameters, AnActionFileEditedElsewhereKeepsItsValues)
		{
			// A byte-order mark and CRLF line ends, as an editor may leave them.
			std::string const path = _folder.Path("edited.action");
			// The format is a header line "wendale-descriptor 1", then one "key type value" line
			// per setting, with strings in double quotes. The leading byte-order mark, the CRLF
			// ends and the blank line must all be accepted, and the 255-byte string sits exactly
			// at the limit.
			std::string const text = "\xEF\xBB\xBFwendale-descriptor 1\r\ntiN1 float 0.5\r\n\r\ntiN3 string \"" +
									 std::string(255, 'x') + "\"\r\n";
			Wendale::TestSupport::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
			EXPECT_EQ(DefaultsWith({{MakeKey("tiN1"), 0.5}, {MakeKey("tiN3"), std::string(255, 'x')}}),
					  BuildRunParameters(_properties, {{}, path}).value());
		}

		TEST_F(RunParameters, AnActionFileThatIsNotOneIsRefusedAtItsFirstFault)
		{
			// Writes the text as raw bytes under the given name in the temporary folder and
			// returns the full path.
			auto const write = [this](std::string const& name, std::string const& text) {
				Wendale::TestSupport::WriteBytes(_folder.Path(name), std::vector<uint8_t>(text.begin(), text.end()));
				return _folder.Path(name);
			};
			std::string const header = "wendale-descriptor 1\n";
			std::string manyUnknown = header + "tiN1 float 0.5\n";
			while (manyUnknown.size() < kLargestActionFile - 20)
				manyUnknown += "zzZ9 integer 7\n";
			std::filesystem::create_directory(_folder.Path("folder.action"));
			std::string const fifo = _folder.Path("fifo.action");
			ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
			struct Case
			{
				std::string path;
				char const* problem;
			};
			Case const cases[] = {
				{write("garbage.action", "no\n"), "the first line must be"},
				{write("mistyped.action", header + "tiN1 integer 1\n"), "line 2: tiN1 is of type integer"},
				{write("other.action", header + "tiN1 float 1\nzzZ9 integer 7\n"), "line 3: \"Test Invert\" has no "
																				   "parameter \"zzZ9\""},
				{write("many.action", manyUnknown), "line 3: \"Test Invert\" has no parameter \"zzZ9\""},
				{write("long.action", header + "tiN3 string \"" + std::string(256, 'x') + "\"\n"),
				 "line 2: a string value holds at most 255 bytes"},
				{write("nul.action", header + std::string("tiN1 float 2\0junk\n", 18)),
				 "line 2: not an action file: the line holds a NUL byte"},
				{write("twice.action", header + "tiN1 float 2\ntiN0 integer 1\n\ntiN1 float 3\n"),
				 "line 5: tiN1 is given twice (first on line 2)"},
				{write("hexadecimal.action", header + "tiN1 float 0x10\n"),
				 "line 2: not an action file: \"0x10\" is not a decimal number"},
				{write("large.action", header + std::string(kLargestActionFile, '\n')), "bytes"},
				{_folder.Path("missing.action"), "cannot read the action file"},
				{_folder.Path("folder.action"), "not a regular file"},
				{fifo, "not a regular file"}, // refused without waiting for a writer
				{"/dev/zero", "not a regular file"},
			};
			for (Case const& c : cases)
			{
				try
				{
					BuildRunParameters(_properties, {{}, c.path});
					ADD_FAILURE() << c.path << " was accepted";
				}
				catch (ProgramError const& error)
				{
					std::string const what = error.what();
					// Every refusal starts with the action file's path and ": ", holds the problem
					// and fits on one line.
					EXPECT_EQ(0u, what.rfind(c.path + ": ", 0)) << what;
					EXPECT_NE(std::string::npos, what.find(c.problem)) << what;
					EXPECT_EQ(std::string::npos, what.find('\n'));
				}
			}
		}

	} // namespace
} // namespace Wendale::TestSupport
