/*
 * Shows the standard Carbon alerts: each message box converts its texts, creates a standard alert
 * of the right type and runs it modally. Only the yes/no form sets button texts and reads which
 * button was hit.
 */
#include "XDialogUtils.h"

#include "Carbon.h"
#include "MStringConversions.h"

namespace
{
	// Runs one alert; the answer stays as initialised when the alert cannot run.
	void RunAlert(AlertType type, std::string const& message, std::string const& title,
				  AlertStdCFStringAlertParamRec const* parameters, DialogItemIndex& itemHit)
	{
		DialogRef alert = nullptr;
		// The converted strings are temporaries that live until this full expression ends, long
		// enough for CreateStandardAlert; when creation fails the answer is left untouched.
		if (CreateStandardAlert(type, MakeCFStringFromXString(title).Get(), MakeCFStringFromXString(message).Get(),
								parameters, &alert) == noErr &&
			alert != nullptr)
			RunStandardAlert(alert, nullptr, &itemHit);
	}

	void ShowPlainAlert(AlertType type, std::string const& message, std::string const& title)
	{
		DialogItemIndex itemHit = 0;
		RunAlert(type, message, title, nullptr, itemHit);
	}
}

void XDialogUtils::ShowErrorMessageBox(std::string const& message, std::string const& title)
{
	ShowPlainAlert(kAlertStopAlert, message, title);
}

void XDialogUtils::ShowInformationMessageBox(std::string const& message, std::string const& title)
{
	ShowPlainAlert(kAlertNoteAlert, message, title);
}

void XDialogUtils::ShowMessageBox(std::string const& message, std::string const& title)
{
	ShowPlainAlert(kAlertNoteAlert, message, title);
}

void XDialogUtils::ShowWarningBox(std::string const& message, std::string const& title)
{
	ShowInformationMessageBox(message, title);
}

bool XDialogUtils::ShowWarningYesNoBox(std::string const& message, std::string const& title)
{
	// Starting at Cancel makes an alert that never runs read as No.
	DialogItemIndex itemHit = kAlertStdAlertCancelButton;
	try
	{
		// Both texts stay alive through RunAlert because the parameters only point at them.
		MSharedCFRef<CFStringRef> const yes = MakeCFStringFromXString("Yes");
		MSharedCFRef<CFStringRef> const no = MakeCFStringFromXString("No");
		AlertStdCFStringAlertParamRec parameters;
		GetStandardAlertDefaultParams(&parameters, kStdCFStringAlertVersionOne);
		parameters.movable = true;
		parameters.helpButton = false;
		parameters.defaultText = yes.Get();
		parameters.cancelText = no.Get();
		parameters.defaultButton = kAlertStdAlertOKButton;
		parameters.cancelButton = kAlertStdAlertCancelButton;
		parameters.position = kWindowDefaultPosition;
		RunAlert(kAlertNoteAlert, message, title, &parameters, itemHit);
	}
	catch (...)
	{
		// A conversion or other throw also answers No instead of escaping.
		return false;
	}
	return itemHit == kAlertStdAlertOKButton;
}
