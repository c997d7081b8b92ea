// The about box of a plug-in on the host layer, run as a window over the
// scripted windowing backend with the shared descriptions.
#include <gtest/gtest.h>

#include "NegativeEntryBundle.h"
#include "ProductVersion.h"
#include "SharedDialogs.h"
#include "TestHost.h"

using namespace Wendale::TestSupport;

using namespace Wendale::HostStandin;
using namespace Windowing;

TEST_F(SharedDialogs, TheAboutBoxShowsTitleAndTextAndStaysOpenForItsLinks)
{
	Document document(1, 1, kWPModeRGB);
	Wendale::TestSupport::TestHost host(document);
	std::vector<std::string> opened;
	host.SetURLOpener([&opened](std::string const& address) {
		opened.push_back(address);
		return true;
	});
	bool visible = false;
	OSStatus other = noErr;
	_backend.Script({[&] {
						 visible = Window("About")->visible;
						 EXPECT_EQ("Negative V2 - version " WENDALE_PRODUCT_VERSION, Control("About", 6)->text);
						 EXPECT_EQ(0u, Control("About", 3)->text.find("Thanks for using a Wendale product!"));
						 EXPECT_EQ("Negative V2 - version " WENDALE_PRODUCT_VERSION, Window("About")->title);
						 Input::Command(Window("About"), Code("WEBL"));
						 Input::Command(Window("About"), Code("USEG"));
						 other = Input::Command(Window("About"), Code("PRIV"));
					 },
					 [&] {
						 // Still open after the links and an unknown command.
						 ASSERT_NE(nullptr, Window("About"));
						 EXPECT_TRUE(Window("About")->visible);
						 Input::Return(Window("About"));
					 }});
	EXPECT_EQ(kWPNoError, host.Call(*Negative(), kWPSelectorAbout));
	EXPECT_TRUE(visible);
	EXPECT_EQ(eventNotHandledErr, other);
	EXPECT_EQ(
		(std::vector<std::string>{"https://wendale.example.com", "https://wendale.example.com/guides/Negative%20V2"}),
		opened);
	EXPECT_TRUE(Windows().empty());

	// A second about box opens afresh.
	_backend.Script({[&] { Input::Click(Control("About", 1)); }});
	EXPECT_EQ(kWPNoError, host.Call(*Negative(), kWPSelectorAbout));
	EXPECT_EQ(0u, _backend.StepsLeft());
}
