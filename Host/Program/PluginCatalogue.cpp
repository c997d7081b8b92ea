#include "PluginCatalogue.h"

#include "PluginBundle.h"
#include "ProgramError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Wendale::HostProgram
{

	namespace
	{

		namespace fs = std::filesystem;

		std::string LowerCase(std::string text)
		{
			std::transform(text.begin(), text.end(), text.begin(),
						   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
			return text;
		}

		std::vector<std::string> SplitPath(std::string const& list)
		{
			std::vector<std::string> folders;
			std::size_t start = 0;
			while (start <= list.size())
			{
				std::size_t const colon = std::min(list.find(':', start), list.size());
				if (colon > start)
					folders.push_back(list.substr(start, colon - start));
				start = colon + 1;
			}
			return folders;
		}

		// The bundles of one folder, by name.
		std::vector<fs::path> BundlesIn(std::string const& folder)
		{
			std::vector<fs::path> bundles;
			std::error_code error;
			fs::directory_iterator entries(folder, error);
			if (error)
				return bundles;
			for (fs::directory_entry const& entry : entries)
			{
				fs::path const& path = entry.path();
				if (path.extension() == ".plugin" && path.stem() != "" && entry.is_directory(error))
					bundles.push_back(path);
			}
			std::sort(bundles.begin(), bundles.end());
			return bundles;
		}

	} // namespace

	std::vector<std::string> PluginSearchFolders(EnvironmentLookup const& environment,
												 std::string const& programPluginsFolder)
	{
		std::vector<std::string> folders;
		if (char const* list = environment("WENDALE_PLUGIN_PATH"))
			folders = SplitPath(list);
		char const* dataHome = environment("XDG_DATA_HOME");
		char const* home = environment("HOME");
		if (dataHome && *dataHome == '/')
			folders.push_back(std::string(dataHome) + "/wendale/plugins");
		else if (home && *home)
			folders.push_back(std::string(home) + "/.local/share/wendale/plugins");
		if (!programPluginsFolder.empty())
			folders.push_back(programPluginsFolder);
		return folders;
	}

	PluginCatalogue PluginCatalogue::Scan(std::vector<std::string> const& folders,
										  std::function<void(std::string const&)> const& warn)
	{
		PluginCatalogue catalogue;
		for (std::string const& folder : folders)
		{
			for (fs::path const& bundle : BundlesIn(folder))
			{
				InstalledFilter filter;
				filter.bundlePath = bundle.string();
				filter.bundleName = bundle.stem().string();
				try
				{
					filter.properties = Wendale::HostStandin::PluginProperties::LoadFromFile(
						filter.bundlePath + "/Contents/Resources/PluginProperties.xml");
				}
				catch (std::exception const& error)
				{
					warn(filter.bundlePath + ": skipped: " + error.what());
					continue;
				}
				catalogue.filters.push_back(std::move(filter));
			}
		}
		return catalogue;
	}

	InstalledFilter const& PluginCatalogue::Find(std::string const& name) const
	{
		std::string const wanted = LowerCase(name);
		for (InstalledFilter const& filter : filters)
			if (LowerCase(filter.properties.productName) == wanted || LowerCase(filter.bundleName) == wanted)
				return filter;
		throw ProgramError(name + ": no such filter is installed (see 'filterhost list')", kExitUsage);
	}

} // namespace Wendale::HostProgram
