// The texts of 'filterhost list' and 'filterhost help <filter>': each installed filter
// with the image modes it takes and its parameters as the command line names them, with
// their types, ranges and defaults; the help adds what each one does and how the
// filter's dialog shows it, all from the filter's property resource.
#pragma once

#include "PluginCatalogue.h"

#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	// Each filter in a few lines, or (detailed) with its help and its shadowed copies.
	std::string FilterListText(std::vector<InstalledFilter> const& filters, bool detailed);

	std::string FilterHelpText(InstalledFilter const& filter);

} // namespace Wendale::HostProgram
