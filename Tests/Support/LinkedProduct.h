// The filter whose entry point is linked into the test or benchmark program
// (its bundle code compiled in), as a bundle the host stand-in calls directly.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "HostStandin.h"

extern "C" void PluginMain(short selector, FilterRecord* record, long* data, short* result);

namespace Wendale::HostStandin
{

	// The linked entry point with the property resource of that file, made once.
	inline std::shared_ptr<PluginBundle> GetLinkedProduct(std::string const& propertiesFile)
	{
		static std::map<std::string, std::shared_ptr<PluginBundle>> bundles;
		std::shared_ptr<PluginBundle>& bundle = bundles[propertiesFile];
		if (!bundle)
			bundle = PluginBundle::FromEntryPoint(&PluginMain, PluginProperties::LoadFromFile(propertiesFile));
		return bundle;
	}

} // namespace Wendale::HostStandin
