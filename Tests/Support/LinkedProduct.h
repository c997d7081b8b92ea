// The filter whose entry point is linked into the test or benchmark program
// (its bundle code compiled in), as a bundle the host stand-in calls directly.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "HostStandin.h"

extern "C" void PluginMain(short selector, FilterRecord* record, long* data, short* result);

namespace Wendale::TestSupport
{

	// The linked entry point with the property resource of that file, made once.
	inline std::shared_ptr<HostStandin::PluginBundle> GetLinkedProduct(std::string const& propertiesFile)
	{
		static std::map<std::string, std::shared_ptr<HostStandin::PluginBundle>> bundles;
		std::shared_ptr<HostStandin::PluginBundle>& bundle = bundles[propertiesFile];
		if (!bundle)
			bundle = HostStandin::PluginBundle::FromEntryPoint(
				&PluginMain, HostStandin::PluginProperties::LoadFromFile(propertiesFile));
		return bundle;
	}

} // namespace Wendale::TestSupport
