// The running product's identity is the bundle's plug-in's.
#include "XPSPlugin.h"
#include "XProductInfo.h"

namespace
{
	// Name and version are asked of the bundle's plug-in on every call; nothing is kept here.
	class XPSPluginProductInfo : public XProductInfo
	{
	public:
		std::string GetProductName() const override { return XPSPlugin::GetPlugin().GetProductName(); }
		std::string GetProductVersion() const override { return XPSPlugin::GetPlugin().GetVersionString(); }
	};
}

boost::shared_ptr<XProductInfo> XProductInfo::ManufactureProductInfo()
{
	// Each call makes a new object.
	return boost::shared_ptr<XProductInfo>(new XPSPluginProductInfo);
}
