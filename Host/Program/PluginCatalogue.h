// The installed filters: bundles (Name.plugin/Contents/Linux/Name with its property
// resource) in the plug-in folders, searched in this order:
//   1. each folder of WENDALE_PLUGIN_PATH (colon-separated),
//   2. the user's folder, $XDG_DATA_HOME/wendale/plugins or ~/.local/share/wendale/plugins,
//   3. the program's own plug-in folder: the build's, or the one installed with it.
// A filter found twice (the same product name, in any case) runs from the first folder;
// the later copies are shadowed. Only property resources are read here; no bundle is
// loaded.
#pragma once

#include "PluginProperties.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	// Reads an environment variable: null when it is not set.
	using EnvironmentLookup = std::function<char const*(char const* name)>;

	std::vector<std::string> PluginSearchFolders(EnvironmentLookup const& environment,
												 std::string const& programPluginsFolder);

	// How a command line names the filter of that product: "orvane" for "Orvane V2",
	// quoted when it holds a space ("\"test invert\"").
	std::string FilterCommandName(std::string const& productName);

	struct InstalledFilter
	{
		std::string bundlePath; // .../Name.plugin
		std::string bundleName; // Name
		Wendale::HostStandin::PluginProperties properties;
		std::vector<std::string> shadowedBundles; // later copies of the same filter, which never run
	};

	class PluginCatalogue
	{
	public:
		// Each filter of the folders once, in search order; a folder that does not exist is
		// skipped, and a bundle whose property resource cannot be read is reported through
		// `warn` and left out.
		static PluginCatalogue Scan(std::vector<std::string> const& folders,
									std::function<void(std::string const&)> const& warn);

		std::vector<InstalledFilter> const& Filters() const { return _filters; }
		// The filter a person names, ignoring case: by its product name or a bundle's name
		// (with or without ".plugin"), either without its version suffix when `name` has
		// none ("Orvane" for "Orvane V2"), or else by the start of one that names no other
		// filter. ProgramError (usage) naming `name` otherwise, with the filters it could
		// mean: the nearest names, or those it begins.
		InstalledFilter const& Find(std::string const& name) const;

	private:
		std::vector<InstalledFilter> _filters;
	};

} // namespace Wendale::HostProgram
