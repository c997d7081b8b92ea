#pragma once

#include <string>

class XPSPluginDialog;

// Shows the host layer's dialogs to the user. Where no window can be shown the
// default presenter writes the about text and the error report to standard
// error and accepts the filter dialog's parameters as they stand; a windowed
// front end, or a test, installs its own presenter.
class XDialogPresenter
{
public:
	virtual ~XDialogPresenter();

	virtual void ShowAbout(std::string const& title, std::string const& text) = 0;
	// Shows the error report; true when the user asks for it to be sent.
	virtual bool ShowErrorReport(std::string const& reportText) = 0;
	// Runs the filter dialog; true for OK. It may change the dialog's parameters.
	virtual bool RunPluginDialog(XPSPluginDialog& dialog) = 0;
	// The standard alerts of XDialogUtils, (message, title). By default the
	// texts go to standard error and the question is answered No.
	virtual void ShowInformationMessageBox(std::string const& message, std::string const& title);
	// True for Yes.
	virtual bool ShowWarningYesNoBox(std::string const& message, std::string const& title);

	static XDialogPresenter& GetPresenter();
	// Installs a presenter (null restores the default); returns the previous one.
	static XDialogPresenter* SetPresenter(XDialogPresenter* presenter);
};
