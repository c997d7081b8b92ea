#pragma once

#include <string>

// Standard alerts. Where no window can be shown the texts go to standard
// error; a windowed front end, or a test, installs its own handler.
class XDialogUtils
{
public:
	// A modal stop alert: the main text is the second argument, the
	// explanation the first.
	static void ShowErrorMessageBox(std::string const& first, std::string const& second);

	// A note alert with an OK button.
	static void ShowInformationMessageBox(std::string const& message, std::string const& title);
	// A note alert with the buttons Yes (default) and No; true for Yes. Both
	// reach the user through the installed XDialogPresenter.
	static bool ShowWarningYesNoBox(std::string const& message, std::string const& title);

	typedef void (*XErrorMessageHandler)(std::string const& first, std::string const& second);
	// Installs a handler (null restores the default); returns the previous one.
	static XErrorMessageHandler SetErrorMessageHandler(XErrorMessageHandler handler);
};
