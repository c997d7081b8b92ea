// Opening a web address through the host's file-list suite.
#include "XPSFilterRecordLock.h"
#include "XWebBrowser.h"

bool XWebBrowser::LaunchThroughPhotoshop(std::string const& address)
{
	WPBasicSuite* basic = sSPBasic;
	// Returns true on every path, whether or not the suite was found and the address sent.
	if (basic == nullptr)
		return true;
	void const* acquired = nullptr;
	if (basic->acquireSuite(kWPFileListSuiteName, kWPFileListSuiteVersion, &acquired) != kWPNoError ||
		acquired == nullptr)
		return true;
	static_cast<WPFileListSuite const*>(acquired)->browseURL(address.c_str());
	// Released only on the path where acquiring succeeded; the failures above return before
	// holding anything.
	basic->releaseSuite(kWPFileListSuiteName, kWPFileListSuiteVersion);
	return true;
}
