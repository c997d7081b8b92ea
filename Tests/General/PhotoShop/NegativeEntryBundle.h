#pragma once

#include <memory>

#include "HostStandin.h"

extern "C" void PluginMain(short selector, FilterRecord* record, long* data, short* result);

// The negative filter linked into the test program, as a bundle the host
// stand-in calls through its entry point.
inline std::shared_ptr<WendaleHost::PluginBundle> Negative()
{
	static std::shared_ptr<WendaleHost::PluginBundle> bundle = WendaleHost::PluginBundle::FromEntryPoint(
		&PluginMain, WendaleHost::PluginProperties::LoadFromFile(NEGATIVE_FILTER_PROPERTIES));
	return bundle;
}
