/*
 * Identifies the noise filter to the host and supplies its parts: the two levels' scripting keys,
 * its names and version, the about text, and factories for XQuillonAlgorithm and XQuillonDialog.
 * XPSPlugin::ManufacturePlugin makes this class the program's plug-in.
 */
#include "XQuillonPlugin.h"

#include "ProductVersion.h"
#include "XQuillonAlgorithm.h"
#include "XQuillonDialog.h"

std::uint32_t XQuillonPlugin::GetPluginPSKey(int key) const
{
	static std::uint32_t const keys[] = {WP_FOURCC('q', 'u', 'L', '0'), WP_FOURCC('q', 'u', 'L', '1')};
	// Index 0 gives the luminance key and 1 the chrominance key; any other index, negative
	// included, gives 0.
	return key >= 0 && key < 2 ? keys[key] : 0;
}

std::string XQuillonPlugin::GetProductName() const
{
	return "Quillon V2";
}

std::string XQuillonPlugin::GetVersionString() const
{
	return WENDALE_PRODUCT_VERSION;
}

int XQuillonPlugin::GetMajorVersion() const
{
	return 2;
}

bool XQuillonPlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> XQuillonPlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new XQuillonAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> XQuillonPlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XQuillonDialog);
}

std::string XQuillonPlugin::GetAboutString() const
{
	return XPSPlugin::GetAboutString() + "\n\nQuillon helps correct noise ('grain', or 'fuzz') in photographs. For "
										 "more information, see our website.";
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new XQuillonPlugin);
}
