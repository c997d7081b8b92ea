// The product identity of the test programs: every bundle defines its own, and
// so does each test executable that builds user texts.
#include "ProductVersion.h"
#include "XProductInfo.h"

namespace
{
	class TestProductInfo : public XProductInfo
	{
	public:
		std::string GetProductName() const override { return "Testfilter V2"; }
		std::string GetProductVersion() const override { return WENDALE_PRODUCT_VERSION; }
	};
}

boost::shared_ptr<XProductInfo> XProductInfo::ManufactureProductInfo()
{
	return boost::shared_ptr<XProductInfo>(new TestProductInfo);
}
