#pragma once

#include "XPSPlugin.h"

// The noise filter's plug-in: its identity, scripting keys 'quL0' (luminance
// level) and 'quL1' (chrominance level), and its algorithm and dialog.
class XQuillonPlugin : public XPSPlugin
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
