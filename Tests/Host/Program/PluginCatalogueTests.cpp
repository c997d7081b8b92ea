// Where the program looks for filters, and how it names them.
#include "PluginCatalogue.h"
#include "ProgramError.h"

#include "ImageIOTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace Wendale::TestSupport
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

		// Each filter is listed once, the copy in the first folder, which runs; a person names
		// it by either name in any case, without its version, or by a beginning that names
		// no other filter.
		TEST(PluginCatalogue, EachFilterIsListedOnceAndFoundByWhatAPersonTypes)
		{
			Wendale::TestSupport::TemporaryFolder folder;
			namespace fs = std::filesystem;
			std::string const invertProperties =
				std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin/Contents/Resources/PluginProperties.xml";
			// A copy of the test bundle's resources under another bundle name, a product with a
			// version, and a broken bundle.
			fs::create_directories(folder.Path("Shadow.plugin/Contents/Resources"));
			fs::copy_file(invertProperties, folder.Path("Shadow.plugin/Contents/Resources/PluginProperties.xml"));
			fs::create_directories(folder.Path("Sample V2.plugin/Contents/Resources"));
			std::string const sample = "<?xml version=\"1.0\"?><PluginProperties version=\"1\"><ProductName>Sample "
									   "V2</ProductName><ImageModes>1</ImageModes></PluginProperties>";
			Wendale::TestSupport::WriteBytes(folder.Path("Sample V2.plugin/Contents/Resources/PluginProperties.xml"),
											 std::vector<uint8_t>(sample.begin(), sample.end()));
			fs::create_directories(folder.Path("Broken.plugin/Contents/Resources"));
			Wendale::TestSupport::WriteBytes(folder.Path("Broken.plugin/Contents/Resources/PluginProperties.xml"),
											 {'<', 'x'});

			std::vector<std::string> warnings;
			PluginCatalogue const catalogue =
				PluginCatalogue::Scan({folder.Path("missing"), folder.Path(""), INVERT_BUNDLES_DIR, WAIT_BUNDLES_DIR},
									  [&warnings](std::string const& what) { warnings.push_back(what); });
			ASSERT_EQ(1u, warnings.size());
			EXPECT_EQ(0u, warnings[0].find(folder.Path("Broken.plugin: skipped: "))) << warnings[0];
			ASSERT_EQ(3u, catalogue.Filters().size());
			EXPECT_EQ("Sample V2", catalogue.Filters()[0].properties.productName);
			EXPECT_EQ("Shadow", catalogue.Filters()[1].bundleName);
			EXPECT_EQ(std::vector<std::string>{std::string(INVERT_BUNDLES_DIR) + "/TestInvert.plugin"},
					  catalogue.Filters()[1].shadowedBundles);
			EXPECT_EQ("Test Wait", catalogue.Filters()[2].properties.productName);

			struct Case
			{
				char const* name;
				char const* bundle; // found, or a part of the error
			};
			Case const cases[] = {
				{"TEST INVERT", "Shadow"},
				{"testinvert", "Shadow"}, // the shadowed copy's name: the filter runs from the first
				{"TestInvert.plugin", "Shadow"},
				{"shadow.PLUGIN", "Shadow"},
				{"test i", "Shadow"},
				{"Test W", "TestWait"},
				{"sample", "Sample V2"},
				{"Sample v2", "Sample V2"},
				{"sa", "Sample V2"},
				{"Test", "Test: names more than one filter: \"Test Invert\" or \"Test Wait\"; give more of the name"},
				{"Sample V3", "Sample V3: no such filter is installed; did you mean \"Sample V2\"?"},
				{"Test Invrt", "Test Invrt: no such filter is installed; did you mean \"Test Invert\"?"},
				{"Blur", "Blur: no such filter is installed (see 'filterhost list')"},
				{"", ": no such filter is installed (see 'filterhost list')"},
			};
			for (Case const& c : cases)
			{
				try
				{
					EXPECT_EQ(c.bundle, catalogue.Find(c.name).bundleName) << c.name;
				}
				catch (Wendale::HostProgram::ProgramError const& error)
				{
					EXPECT_EQ(Wendale::HostProgram::kExitUsage, error.Status());
					EXPECT_EQ(c.bundle, std::string(error.what())) << c.name;
				}
			}
		}

	} // namespace
} // namespace Wendale::TestSupport
