/*
 * Opens an address in the default browser through Internet Config: starts a session, launches the
 * whole text as the URL, stops the session and reports success.
 */
#include "XWebBrowser.h"

#include "InternetConfig.h"

bool XWebBrowser::OpenURL(std::string const& address)
{
	return LaunchUsingMacDefaultBrowser(address);
}

bool XWebBrowser::LaunchUsingMacDefaultBrowser(std::string const& address)
{
	ICInstance instance = nullptr;
	if (ICStart(&instance, MakeFourCharCode("????")) != noErr)
		return false;
	unsigned char const noHint[] = {0};
	long start = 0;
	long end = static_cast<long>(address.size());
	OSStatus const status = ICLaunchURL(instance, noHint, address.data(), end, &start, &end);
	ICStop(instance);
	return status == noErr;
}
