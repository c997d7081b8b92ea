// The shadow-recovery filter's plug-in: "Orvane V2", its scripting keys
// 'peL0' to 'peL3', and the factories of its algorithm and dialog.
#pragma once

#include "XPSPlugin.h"

class XPelmoraPlugin : public XPSPlugin
{
public:
	std::uint32_t GetPluginPSKey(int key) const override;
	std::string GetProductName() const override;
	std::string GetVersionString() const override;
	int GetMajorVersion() const override;
	bool PluginIsBeta() const override;
	boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() override;
	boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override;
	std::string GetAboutString() const override;
};
