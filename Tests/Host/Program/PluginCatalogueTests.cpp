// Where the program looks for filters, and how it names them.
#include "PluginCatalogue.h"
#include "ProgramError.h"

#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace Wendale::HostProgramTests
{
	namespace
	{

		using Wendale::HostProgram::PluginCatalogue;
		using Wendale::HostProgram::PluginSearchFolders;

		TEST(PluginCatalogue, FoldersAreThePluginPathThenTheUsersThenTheBuilds)
		{
			struct Case
			{
				std::map<std::string, std::string> environment;
				std::vector<std::string> folders;
			};
			Case const cases[] = {
				{{{"WENDALE_PLUGIN_PATH", "/a::/b/"}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}},
				 {"/a", "/b/", "/data/wendale/plugins", "/build/Plugins"}},
				{{{"HOME", "/home/u"}}, {"/home/u/.local/share/wendale/plugins", "/build/Plugins"}},
				{{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, // not absolute: ignored
				 {"/home/u/.local/share/wendale/plugins", "/build/Plugins"}},
				{{}, {"/build/Plugins"}},
			};
			for (Case const& c : cases)
			{
				auto const lookup = [&c](char const* name) -> char const* {
					auto const found = c.environment.find(name);
					return found == c.environment.end() ? nullptr : found->second.c_str();
				};
				EXPECT_EQ(c.folders, PluginSearchFolders(lookup, "/build/Plugins"));
			}
		}

		TEST(PluginCatalogue, AFilterIsFoundByEitherNameInAnyCaseAndTheFirstFolderWins)
		{
			Wendale::ImageIOTests::TemporaryFolder folder;
			namespace fs = std::filesystem;
			// A copy of the test bundle's resources under another bundle name, and a broken bundle.
			fs::path const copy = folder.Path("Shadow.plugin/Contents/Resources");
			fs::create_directories(copy);
			fs::copy_file(std::string(INVERT_BUNDLES_DIR) +
							  "/TestInvert.plugin/Contents/Resources/PluginProperties.xml",
						  copy / "PluginProperties.xml");
			fs::create_directories(folder.Path("Broken.plugin/Contents/Resources"));
			Wendale::ImageIOTests::WriteBytes(folder.Path("Broken.plugin/Contents/Resources/PluginProperties.xml"),
											  {'<', 'x'});

			std::vector<std::string> warnings;
			PluginCatalogue const catalogue =
				PluginCatalogue::Scan({folder.Path("missing"), folder.Path(""), INVERT_BUNDLES_DIR},
									  [&warnings](std::string const& what) { warnings.push_back(what); });
			ASSERT_EQ(1u, warnings.size());
			EXPECT_EQ(0u, warnings[0].find(folder.Path("Broken.plugin: skipped: "))) << warnings[0];
			ASSERT_EQ(2u, catalogue.Filters().size());

			EXPECT_EQ("Shadow", catalogue.Find("TEST INVERT").bundleName);
			EXPECT_EQ("TestInvert", catalogue.Find("testinvert").bundleName);
			try
			{
				catalogue.Find("Test");
				FAIL() << "a part of a name was taken";
			}
			catch (Wendale::HostProgram::ProgramError const& error)
			{
				EXPECT_EQ(Wendale::HostProgram::kExitUsage, error.Status());
			}
		}

	} // namespace
} // namespace Wendale::HostProgramTests
