// The command line and the parameters a run hands to the filter: what is refused, and
// how given values, action files and defaults combine.
#include "CommandLine.h"
#include "ProgramError.h"
#include "ProgramTestSupport.h"
#include "RunParameters.h"

#include "ImageIOTestSupport.h"
#include "ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

namespace Wendale::HostProgramTests
{
	namespace
	{

		using Wendale::HostProgram::BuildRunParameters;
		using Wendale::HostProgram::ParameterSources;
		using Wendale::HostProgram::ProgramError;
		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::MakeKey;

		TEST(CommandLine, RunTakesOptionsAnywhereAndParametersAfterTheThreeFiles)
		{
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
			EXPECT_FALSE(line.record);
			EXPECT_TRUE(line.quiet && line.time && !line.dialog);
		}

		TEST(CommandLine, MistakesAreOneLineUsageErrorsNamingTheArgument)
		{
			struct Case
			{
				std::vector<std::string> arguments;
				char const* named;
			};
			Case const cases[] = {
				{{"frobnicate"}, "frobnicate"},
				{{"list", "extra"}, "list"},
				{{"about"}, "about"},
				{{"run", "Test Invert", "in.png"}, "run needs"},
				{{"run", "Test Invert", "in.png", "out.png", "--bogus"}, "--bogus"},
				{{"run", "Test Invert", "in.png", "out.png", "--record"}, "--record"},
				{{"run", "No Such Filter", "in.png", "out.png"}, "No Such Filter"},
				{{"about", "No Such Filter"}, "No Such Filter"},
				{{"run", "Test Invert", "in.png", "out.png", "tiN9=1"}, "tiN9"},
				{{"run", "Test Invert", "in.png", "out.png", "tiN0"}, "tiN0"},
				{{"run", "Test Invert", "in.png", "out.png", "--dialog"}, "no display"},
			};
			// No display: a dialog cannot be shown.
			ScopedEnvironmentVariable const display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
				platform("QT_QPA_PLATFORM", nullptr);
			for (Case const& c : cases)
			{
				ProgramResult const result = RunFilterHost(c.arguments);
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, result.status) << c.named;
				std::vector<std::string> const lines = Lines(result.err);
				ASSERT_EQ(1u, lines.size()) << result.err;
				EXPECT_EQ(0u, lines[0].rfind("filterhost: ", 0)) << lines[0];
				EXPECT_NE(std::string::npos, lines[0].find(c.named)) << lines[0];
			}
		}

		class RunParameters : public ::testing::Test
		{
		protected:
			Wendale::HostStandin::PluginProperties properties = Wendale::HostStandin::PluginProperties::LoadFromFile(
				std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin/Contents/Resources/PluginProperties.xml");
			Wendale::ImageIOTests::TemporaryFolder folder;

			// The filter's defaults with some values replaced.
			Descriptor DefaultsWith(std::vector<Descriptor::Item> const& changes) const
			{
				Descriptor descriptor = properties.Defaults();
				for (Descriptor::Item const& change : changes)
					descriptor.Set(change.key, change.value);
				return descriptor;
			}
		};

		TEST_F(RunParameters, GivenValuesAreTypedByTheFilterAndTheOtherKeysTakeItsDefaults)
		{
			auto const parameters =
				BuildRunParameters(properties, {{"tiN3=a b", "tiN1=2.5e-1", "tiN2=true"}, {}, false});
			ASSERT_TRUE(parameters);
			EXPECT_EQ(
				DefaultsWith({{MakeKey("tiN1"), 0.25}, {MakeKey("tiN2"), true}, {MakeKey("tiN3"), std::string("a b")}}),
				*parameters);
			// Nothing given: no descriptor, so that the filter uses its stored settings...
			EXPECT_FALSE(BuildRunParameters(properties, {}));
			// ...unless the run is recorded, which hands the filter the complete defaults.
			EXPECT_EQ(properties.Defaults(), BuildRunParameters(properties, {{}, {}, true}).value());
		}

		TEST_F(RunParameters, ValuesThatAreNotOfTheKeysTypeAreRefused)
		{
			for (char const* assignment : {"tiN0=1.5", "tiN0=", "tiN0=99999999999", "tiN1=abc", "tiN1=nan", "tiN2=yes",
										   "tiN2=1", "tin0=3", "tiN0x=3"})
			{
				try
				{
					BuildRunParameters(properties, {{assignment}, {}, false});
					ADD_FAILURE() << assignment << " was accepted";
				}
				catch (ProgramError const& error)
				{
					EXPECT_EQ(Wendale::HostProgram::kExitUsage, error.Status());
					EXPECT_EQ(0u, std::string(error.what()).rfind(assignment, 0)) << error.what();
				}
			}
			EXPECT_THROW(BuildRunParameters(properties, {{"tiN3=" + std::string(256, 'x')}, {}, false}), ProgramError);
			EXPECT_NO_THROW(BuildRunParameters(properties, {{"tiN3=" + std::string(255, 'x')}, {}, false}));
		}

		TEST_F(RunParameters, AnActionFileIsCompletedWithDefaultsAndOverriddenByGivenValues)
		{
			std::string const path = folder.Path("partial.action");
			{
				Descriptor partial;
				partial.Set(MakeKey("tiN1"), 0.5);
				partial.Set(MakeKey("zzZ9"), int32_t{7}); // another filter's key: passed on, the filter skips it
				partial.SaveToFile(path);
			}
			auto const parameters = BuildRunParameters(properties, {{"tiN0=8"}, path, false});
			EXPECT_EQ(
				DefaultsWith({{MakeKey("tiN0"), int32_t{8}}, {MakeKey("tiN1"), 0.5}, {MakeKey("zzZ9"), int32_t{7}}}),
				parameters.value());
		}

		TEST_F(RunParameters, AnActionFileThatIsNotOneOrHoldsAValueOfAnotherTypeIsRefused)
		{
			std::string const garbage = folder.Path("garbage.action");
			Wendale::ImageIOTests::WriteBytes(garbage, {'n', 'o', '\n'});
			std::string const mistyped = folder.Path("mistyped.action");
			Descriptor wrong;
			wrong.Set(MakeKey("tiN1"), int32_t{1}); // the filter reads a float
			wrong.SaveToFile(mistyped);
			for (std::string const& path : {garbage, mistyped, folder.Path("missing.action")})
			{
				try
				{
					BuildRunParameters(properties, {{}, path, false});
					ADD_FAILURE() << path << " was accepted";
				}
				catch (ProgramError const& error)
				{
					EXPECT_EQ(0u, std::string(error.what()).rfind(path + ": ", 0)) << error.what();
					EXPECT_EQ(std::string::npos, std::string(error.what()).find('\n'));
				}
			}
		}

	} // namespace
} // namespace Wendale::HostProgramTests
