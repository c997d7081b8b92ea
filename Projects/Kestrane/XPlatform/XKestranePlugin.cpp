/*
 * Describes the focus-correction plug-in to the host: its five scripting keys, product name,
 * version and about text. It also creates the filter's algorithm and dialog as new objects held by
 * shared pointers. XPSPlugin::ManufacturePlugin is defined here so that the base receives an
 * XKestranePlugin.
 */
#include "XKestranePlugin.h"

#include "ProductVersion.h"
#include "XException.h"
#include "XKestraneAlgorithm.h"
#include "XKestraneDialog.h"
#include "XMakerAddresses.h"

namespace
{
	// The table is indexed by store key: entry n is 'keS' followed by the digit n, matching the
	// parameters' keys 0..4.
	std::uint32_t const kScriptingKeys[] = {WP_FOURCC('k', 'e', 'S', '0'), WP_FOURCC('k', 'e', 'S', '1'),
											WP_FOURCC('k', 'e', 'S', '2'), WP_FOURCC('k', 'e', 'S', '3'),
											WP_FOURCC('k', 'e', 'S', '4')};
}

std::uint32_t XKestranePlugin::GetPluginPSKey(int key) const
{
	// Only keys 0 to 4 have a code in the table.
	XASSERT(key >= 0 && key < 5);
	return kScriptingKeys[key];
}

std::string XKestranePlugin::GetProductName() const
{
	return "Kestrane V2";
}

std::string XKestranePlugin::GetVersionString() const
{
	return WENDALE_PRODUCT_VERSION;
}

int XKestranePlugin::GetMajorVersion() const
{
	return 2;
}

bool XKestranePlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> XKestranePlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new XKestraneAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> XKestranePlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XKestraneDialog);
}

std::string XKestranePlugin::GetAboutString() const
{
	// The product description and the maker's web address are appended after the base's about
	// text.
	return XPSPlugin::GetAboutString() +
		   "\n\nKestrane corrects focus blur and pre-sharpens to perfection. For more information, see " +
		   XMakerAddresses::kWebSite + ".";
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new XKestranePlugin);
}
