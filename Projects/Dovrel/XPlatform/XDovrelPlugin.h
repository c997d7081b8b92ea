#pragma once

#include <cstdint>

#include "XPSPlugin.h"

// The lens-blur filter's plug-in: "Mirelle V2", scripting keys 'doV0' to 'doV4'.
class XDovrelPlugin : public XPSPlugin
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
