#pragma once

#include <string>

// Opens web addresses in the user's browser.
class XWebBrowser
{
public:
	// The only way the foundation opens addresses: LaunchUsingMacDefaultBrowser.
	// False when the browser could not be started; the caller tells the user.
	bool OpenURL(std::string const& address);
	// Hands the address, unchanged, to the system's opener of web addresses;
	// true when it reports success.
	bool LaunchUsingMacDefaultBrowser(std::string const& address);
	// Asks the host to open the address in its browser, through its file-list
	// suite; true whatever the host answers. Defined by the host layer.
	bool LaunchThroughPhotoshop(std::string const& address);
};
