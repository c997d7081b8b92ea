/*
 * Checks that product-name and version tokens are replaced everywhere, even inside words, and only
 * in upper case, and that the product info is one object shared by the whole process.
 */
#include <gtest/gtest.h>

#include "ProductVersion.h"
#include "XProductInfo.h"

TEST(ProductInfo, SubstitutesNameThenVersionWithoutWordBoundaries)
{
	struct Case
	{
		char const* text;
		char const* expected;
	};
	// Lower-case tokens stay as they are; the name's token is replaced even with letters on both
	// sides.
	Case const cases[] = {
		{"no tokens here", "no tokens here"},
		{"PRODUCT_NAME PRODUCT_NAME", "Testfilter V2 Testfilter V2"},
		{"product_name", "product_name"},
		{"PRODUCT_VERSION of PRODUCT_NAME", WENDALE_PRODUCT_VERSION " of Testfilter V2"},
		{"xPRODUCT_NAMEy", "xTestfilter V2y"},
	};
	for (Case const& c : cases)
		EXPECT_EQ(c.expected, GetSubstitutedString(c.text)) << c.text;
}

TEST(ProductInfo, IsOneObjectForTheProcess)
{
	EXPECT_EQ(&XProductInfo::GetProductInfo(), &XProductInfo::GetProductInfo());
	EXPECT_EQ("Testfilter V2", XProductInfo::GetProductInfo().GetProductName());
}
