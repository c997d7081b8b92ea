/*
 * Gives the lens-blur plug-in its identity for the shared plug-in framework: five scripting keys,
 * the product name, version values, the about text, and the factories that create its algorithm
 * and dialog. XPSPlugin::ManufacturePlugin is also defined here, so the framework's plug-in
 * factory returns an XDovrelPlugin.
 */
#include "XDovrelPlugin.h"

#include "ProductVersion.h"
#include "XDovrelAlgorithm.h"
#include "XDovrelDialog.h"
#include "XException.h"

namespace
{
	std::uint32_t const kScriptingKeys[] = {WP_FOURCC('d', 'o', 'V', '0'), WP_FOURCC('d', 'o', 'V', '1'),
											WP_FOURCC('d', 'o', 'V', '2'), WP_FOURCC('d', 'o', 'V', '3'),
											WP_FOURCC('d', 'o', 'V', '4')};
}

std::uint32_t XDovrelPlugin::GetPluginPSKey(int key) const
{
	// Only indices 0 to 4 exist in the key table.
	XASSERT(key >= 0 && key < 5);
	return kScriptingKeys[key];
}

std::string XDovrelPlugin::GetProductName() const
{
	return "Mirelle V2";
}

std::string XDovrelPlugin::GetVersionString() const
{
	return WENDALE_PRODUCT_VERSION;
}

int XDovrelPlugin::GetMajorVersion() const
{
	return 2;
}

bool XDovrelPlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> XDovrelPlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new XDovrelAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> XDovrelPlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XDovrelDialog);
}

std::string XDovrelPlugin::GetAboutString() const
{
	// The filter's own sentence is appended after the text the base class builds.
	return XPSPlugin::GetAboutString() +
		   "\n\nMirelle creates realistic lens blur. For more information, see our website.";
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	// This defines the base class's static factory, not a member of XDovrelPlugin.
	return boost::shared_ptr<XPSPlugin>(new XDovrelPlugin);
}
