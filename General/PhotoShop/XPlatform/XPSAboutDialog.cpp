/*
 * Shows the plug-in's about box. The constructor builds the title line and registers the instance
 * as the single about dialog. DoUISelf opens the "About" window, asks only for command events and
 * fills the texts once the window is made. The handler maps three commands to closing the box or
 * opening web pages.
 */
#include "XPSAboutDialog.h"

#include "MNIBLoader.h"
#include "MStringConversions.h"
#include "XBugReport.h"
#include "XMakerAddresses.h"
#include "XPSPlugin.h"
#include "XWebBrowser.h"

XPSAboutDialog* XPSAboutDialog::aboutDialogPtr = nullptr;

XPSAboutDialog::XPSAboutDialog(std::string aboutText, std::string productName)
	: _aboutText(std::move(aboutText)), _productName(std::move(productName))
{
	XPSPlugin const& plugin = XPSPlugin::GetPlugin();
	_titleLine = plugin.GetProductName() + " - version " + plugin.GetVersionString() + plugin.GetVersionSuffix();
	// A second live instance fails this assertion. The destructor clears the pointer only while it
	// still names this instance.
	XASSERT(aboutDialogPtr == nullptr);
	aboutDialogPtr = this;
}

XPSAboutDialog::~XPSAboutDialog()
{
	if (aboutDialogPtr == this)
		aboutDialogPtr = nullptr;
}

bool XPSAboutDialog::DoUISelf()
{
	MNIBLoader const loader(MNIBLoader::GetPluginBundle(), "General");
	OpaqueWindowPtr* const window = loader.GetWindow("About");
	static EventTypeSpec const commands[] = {{kEventClassCommand, kEventCommandProcess}};
	// Only command-process events are requested, so the handler sees nothing else.
	RunDialogWindow(window, commands, 1, [this, window] { FinishInitialisation(window); });
	// The result is true however the box was closed.
	return true;
}

void XPSAboutDialog::FinishInitialisation(OpaqueWindowPtr* window)
{
	FinishDialogInitialisation(window);
	SetDialogItemText(3, _aboutText);
	SetDialogItemText(6, _titleLine);
	SetWindowTitleWithCFString(window, MakeCFStringFromXString(_titleLine).Get());
}

OSStatus XPSAboutDialog::DialogEventHandler(EventHandlerCallRef, EventRef event)
{
	UInt32 const command = GetCommandOfEvent(event);
	// The browser is constructed for every command, OK and unknown ones included.
	XWebBrowser browser;
	if (command == MakeFourCharCode("OK  "))
		EndPlatformDialog(true);
	else if (command == MakeFourCharCode("WEBL"))
		browser.LaunchThroughPhotoshop(XMakerAddresses::kWebSite);
	else if (command == MakeFourCharCode("USEG"))
		browser.LaunchThroughPhotoshop(GetUserGuideAddress());
	else
		return eventNotHandledErr;
	return noErr;
}

std::string const& XPSAboutDialog::GetTitle() const
{
	return _titleLine;
}

std::string XPSAboutDialog::GetUserGuideAddress() const
{
	// The product name is query-encoded so that spaces and reserved characters do not break the
	// address.
	return std::string(XMakerAddresses::kWebSite) + "/guides/" + EncodeQueryValue(_productName);
}
