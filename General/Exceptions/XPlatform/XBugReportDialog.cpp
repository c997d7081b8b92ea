/*
 * Shows the error-report dialog for one exception and handles its three command buttons. DoUI
 * stores a clone of the exception, then DoUISelf loads the "ErrorReport" window from the plugin
 * bundle's "General" description and runs it. FinishBugReportDialogInitialisation fills control 3
 * with the report text. DialogEventHandler maps each command event to an item number, and
 * MouseClicked acts on that item. Both the report text and the send step read the stored clone, so
 * DoUI must run before either of them.
 */
#include "XBugReportDialog.h"

#include "MNIBLoader.h"
#include "XBugReport.h"
#include "XDialogUtils.h"
#include "XException.h"

XBugReportDialog::XBugReportDialog() = default;

bool XBugReportDialog::DoUI(XException const& exception, OpaqueWindowPtr*)
{
	// Replaces any clone kept from an earlier call; the parent window argument is ignored.
	_exception = exception.GetClone();
	return DoUISelf();
}

bool XBugReportDialog::DoUISelf()
{
	MNIBLoader const loader(MNIBLoader::GetPluginBundle(), "General");
	OpaqueWindowPtr* window = nullptr;
	// A loading failure becomes a null window, so the assertion below reports it instead of the
	// exception escaping.
	try
	{
		window = loader.GetWindow("ErrorReport");
	}
	catch (XException const&)
	{
		window = nullptr;
	}
	XASSERT(window != nullptr);
	static EventTypeSpec const commands[] = {{kEventClassCommand, kEventCommandProcess}};
	// The window is run with only this single command-process event kind; the lambda fills in the
	// report once the window exists.
	RunDialogWindow(window, commands, 1, [this, window] { FinishBugReportDialogInitialisation(window); });
	return true;
}

void XBugReportDialog::FinishBugReportDialogInitialisation(OpaqueWindowPtr* window)
{
	FinishDialogInitialisation(window);
	XASSERT(_exception != nullptr);
	SetDialogItemText(3, XBugReport(*_exception).GetEntireErrorString());
}

OSStatus XBugReportDialog::DialogEventHandler(EventHandlerCallRef, EventRef event)
{
	UInt32 const command = GetCommandOfEvent(event);
	int item = -1;
	// Unknown commands leave item at -1, which answers eventNotHandledErr so that default handling
	// goes on.
	if (command == MakeFourCharCode("PRIV"))
		item = 0;
	else if (command == MakeFourCharCode("SEND"))
		item = 1;
	else if (command == MakeFourCharCode("DONT"))
		item = 2;
	return item >= 0 && MouseClicked(item) ? noErr : eventNotHandledErr;
}

bool XBugReportDialog::MouseClicked(int item)
{
	switch (item)
	{
		case 0:
			ShowPrivacyStatement();
			return true;
		case 1:
			// The report is sent before the dialog ends, and the dialog then ends with true;
			// 'DONT' ends it with false.
			SendErrorReport();
			EndPlatformDialog(true);
			return true;
		case 2:
			EndPlatformDialog(false);
			return true;
		default:
			return false;
	}
}

void XBugReportDialog::ShowPrivacyStatement()
{
	XDialogUtils::ShowInformationMessageBox(GetPrivacyStatement(), "Privacy Information");
}

void XBugReportDialog::SendErrorReport()
{
	XASSERT(_exception != nullptr);
	XBugReport(*_exception).SendErrorReport();
}

std::string const& XBugReportDialog::GetPrivacyStatement()
{
	static std::string const statement =
		"Any information which you make available to us will be held and processed in accordance with the "
		"requirements of the UK 1998 Data Protection Act.\n\n"
		"We confirm that, when you send any information to us via this bug reporting module, it will remain "
		"entirely confidential and will not be made available to any other company. We will use the information "
		"for the sole means of diagnosing and fixing the issue.\n\n"
		"The only information that will be sent to us is the information displayed to you. No further information "
		"that could identify you, your machine, or the image you are working on will be be sent, except, if you "
		"wish, your email address, which we will ask for if you decide to send the report to us.";
	return statement;
}
