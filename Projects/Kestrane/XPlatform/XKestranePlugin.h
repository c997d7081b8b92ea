#pragma once

#include <cstdint>

#include "XPSPlugin.h"

// The focus-correction filter's plug-in: "Kestrane V2", scripting keys 'keS0' to 'keS4'.
class XKestranePlugin : public XPSPlugin
{
public:
	// Store keys 0 to 4.
	std::uint32_t GetPluginPSKey(int key) const override;
	std::string GetProductName() const override;
	std::string GetVersionString() const override;
	int GetMajorVersion() const override;
	bool PluginIsBeta() const override;
	boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() override;
	boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override;
	std::string GetAboutString() const override;
};
