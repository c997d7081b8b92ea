#pragma once

#include <string>

// The platform's standard modal alerts. Every operation takes (message,
// title): the title is the alert's main text (it may be empty), the message
// the explanation below it. Where no window is shown (see the windowing
// backends), the alert goes to standard error as "title: message".
class XDialogUtils
{
public:
	// A stop alert with an OK button.
	static void ShowErrorMessageBox(std::string const& message, std::string const& title);
	// Note alerts with an OK button.
	static void ShowInformationMessageBox(std::string const& message, std::string const& title);
	static void ShowMessageBox(std::string const& message, std::string const& title);
	static void ShowWarningBox(std::string const& message, std::string const& title);
	// A note alert with the default button "Yes" and the cancel button "No";
	// true for Yes. An alert that cannot be made or run answers No.
	static bool ShowWarningYesNoBox(std::string const& message, std::string const& title);
};
