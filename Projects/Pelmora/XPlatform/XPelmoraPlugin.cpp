/*
 * Describes the plug-in to the host framework by its name, version, about text and scripting keys,
 * and creates its algorithm and dialog. The framework's ManufacturePlugin factory is defined here
 * and returns this plug-in.
 */
#include "XPelmoraPlugin.h"

#include "ProductVersion.h"
#include "XPelmoraAlgorithm.h"
#include "XPelmoraDialog.h"

namespace
{
	std::uint32_t const kScriptingKeys[] = {WP_FOURCC('p', 'e', 'L', '0'), WP_FOURCC('p', 'e', 'L', '1'),
											WP_FOURCC('p', 'e', 'L', '2'), WP_FOURCC('p', 'e', 'L', '3')};
}

std::uint32_t XPelmoraPlugin::GetPluginPSKey(int key) const
{
	// Only indices 0 to 3 map to a key; -1 or 4 yields 0.
	bool const known = key >= 0 && key < int(sizeof kScriptingKeys / sizeof kScriptingKeys[0]);
	return known ? kScriptingKeys[key] : 0;
}

std::string XPelmoraPlugin::GetProductName() const
{
	return "Orvane V2";
}

std::string XPelmoraPlugin::GetVersionString() const
{
	return WENDALE_PRODUCT_VERSION;
}

int XPelmoraPlugin::GetMajorVersion() const
{
	return 2;
}

bool XPelmoraPlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> XPelmoraPlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new XPelmoraAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> XPelmoraPlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XPelmoraDialog);
}

std::string XPelmoraPlugin::GetAboutString() const
{
	// The base text comes first, and this product's description follows after a blank line.
	return XPSPlugin::GetAboutString() +
		   "\n\nOrvane corrects problems caused by differing exposure levels in images. For more information, see our "
		   "website.";
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new XPelmoraPlugin);
}
