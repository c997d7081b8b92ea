/*
 * Builds the list of installed filters from the plug-in folders, and resolves a name given on a
 * command line to one of them. The folders are ordered first. Scan then reads each bundle's
 * property file in that order and folds a product name met again, compared in lower case, into the
 * first filter as a shadowed bundle. Find matches a name against product and bundle names, full
 * names before beginnings, and falls back on NearestNames to suggest filters in its error.
 */
#include "PluginCatalogue.h"

#include "NearestNames.h"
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
			// Each char goes through unsigned char because std::tolower is undefined for negative
			// values other than EOF.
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
				// `colon` is clamped to the end when none is left, so the last entry is still
				// taken. Empty entries are skipped: "a::b:" gives {"a","b"}.
				std::size_t const colon = std::min(list.find(':', start), list.size());
				if (colon > start)
					folders.push_back(list.substr(start, colon - start));
				start = colon + 1;
			}
			return folders;
		}

		// A name without a version suffix such as " V2" or " v2.1".
		std::string WithoutVersion(std::string const& name)
		{
			// Only the last space counts, and at least two characters must follow it. "Orvane
			// v2.1" gives "Orvane"; "Orvane V" and "Orvane V2b" are kept whole.
			std::size_t const space = name.rfind(' ');
			if (space == std::string::npos || space + 2 >= name.size() ||
				(name[space + 1] != 'v' && name[space + 1] != 'V'))
				return name;
			std::string const number = name.substr(space + 2);
			bool const isVersion = std::isdigit(static_cast<unsigned char>(number[0])) &&
								   number.find_first_not_of("0123456789.") == std::string::npos;
			return isVersion ? name.substr(0, space) : name;
		}

		// The names of a filter a person may give: its product name and its bundles' names.
		std::vector<std::string> NamesOf(InstalledFilter const& filter)
		{
			std::vector<std::string> names{filter.properties.productName, filter.bundleName};
			for (std::string const& bundle : filter.shadowedBundles)
				names.push_back(fs::path(bundle).stem().string());
			return names;
		}

		// The bundles of one folder, by name.
		std::vector<fs::path> BundlesIn(std::string const& folder)
		{
			std::vector<fs::path> bundles;
			std::error_code error;
			// With the error_code overload, a missing or unreadable folder gives no bundles
			// instead of throwing.
			fs::directory_iterator entries(folder, error);
			if (error)
				return bundles;
			for (fs::directory_entry const& entry : entries)
			{
				fs::path const& path = entry.path();
				if (path.extension() == ".plugin" && path.stem() != "" && entry.is_directory(error))
					bundles.push_back(path);
			}
			// Sorted so that, within a folder, which copy of a product comes first does not depend
			// on directory order.
			std::sort(bundles.begin(), bundles.end());
			return bundles;
		}

	} // namespace

	std::string FilterCommandName(std::string const& productName)
	{
		std::string const name = LowerCase(WithoutVersion(productName));
		// For example, "Test Invert" gives "\"test invert\"".
		return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
	}

	std::vector<std::string> PluginSearchFolders(EnvironmentLookup const& environment,
												 std::string const& programPluginsFolder)
	{
		std::vector<std::string> folders;
		if (char const* list = environment("WENDALE_PLUGIN_PATH"))
			folders = SplitPath(list);
		char const* dataHome = environment("XDG_DATA_HOME");
		char const* home = environment("HOME");
		// XDG_DATA_HOME counts only when it is absolute; otherwise a non-empty HOME is used, and
		// with neither there is no user folder.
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
					// A bundle that fails to load is only reported; the scan goes on with the
					// next.
					continue;
				}
				std::string const product = LowerCase(filter.properties.productName);
				// Folders are visited in search order, so the copy kept is the one from the
				// earliest folder.
				auto const first = std::find_if(
					catalogue._filters.begin(), catalogue._filters.end(),
					[&product](InstalledFilter const& f) { return LowerCase(f.properties.productName) == product; });
				if (first != catalogue._filters.end())
					first->shadowedBundles.push_back(filter.bundlePath);
				else
					catalogue._filters.push_back(std::move(filter));
			}
		}
		return catalogue;
	}

	InstalledFilter const& PluginCatalogue::Find(std::string const& name) const
	{
		std::string wanted = LowerCase(name);
		// ".plugin" is removed only when something precedes it.
		if (wanted.size() > 7 && wanted.compare(wanted.size() - 7, 7, ".plugin") == 0)
			wanted.resize(wanted.size() - 7);
		// A name with its own version must equal a name exactly; one without may also match a name
		// whose version is dropped, so "orvane" fully names "Orvane V2".
		bool const versioned = WithoutVersion(wanted) != wanted;
		// Named in full first, then by a beginning.
		std::vector<InstalledFilter const*> named, begun;
		for (InstalledFilter const& filter : _filters)
		{
			bool full = false, start = false;
			for (std::string const& given : NamesOf(filter))
			{
				std::string const candidate = LowerCase(given);
				full = full || candidate == wanted || (!versioned && WithoutVersion(candidate) == wanted);
				start = start || (!wanted.empty() && candidate.rfind(wanted, 0) == 0);
			}
			if (full)
				named.push_back(&filter);
			else if (start)
				begun.push_back(&filter);
		}
		// Full matches win over beginnings. For example, with "Blur" and "Blur Pro" installed,
		// "blur" fully names only the first.
		std::vector<InstalledFilter const*> const& found = named.empty() ? begun : named;
		if (found.size() == 1)
			return *found.front();
		std::vector<std::string> meant;
		for (InstalledFilter const* filter : found)
			meant.push_back("\"" + filter->properties.productName + "\"");
		// Two or more candidates make the name ambiguous; none falls through to suggestions.
		if (!meant.empty())
			throw ProgramError(name + ": names more than one filter: " + ListText(meant, "or") +
								   "; give more of the name",
							   kExitUsage);
		std::vector<std::string> products;
		for (InstalledFilter const& filter : _filters)
			products.push_back(WithoutVersion(filter.properties.productName));
		// The indices refer to `_filters`, since `products` was built in the same order.
		for (std::size_t near : NearestNames(WithoutVersion(wanted), products))
			meant.push_back("\"" + _filters[near].properties.productName + "\"");
		throw ProgramError(name + ": no such filter is installed" +
							   (meant.empty() ? std::string(" (see 'filterhost list')")
											  : "; did you mean " + ListText(meant, "or") + "?"),
						   kExitUsage);
	}

} // namespace Wendale::HostProgram
