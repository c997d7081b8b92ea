#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "XDialog.h"

class XException;

// The error-report dialog: window "ErrorReport" of the description "General",
// with the report of the exception in control 3. 'PRIV' shows the privacy
// statement over it, 'SEND' sends the report and closes it, 'DONT' closes it
// without sending. An exception stored by its handler is not raised again.
class XBugReportDialog : public XDialog
{
public:
	XBugReportDialog();

	// Keeps a clone of the exception (replacing the last one) and shows its report.
	bool DoUI(XException const& exception, OpaqueWindowPtr* parent);
	bool DoUISelf() override;
	OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event) override;
	void FinishBugReportDialogInitialisation(OpaqueWindowPtr* window);
	// 0 privacy statement, 1 send and close, 2 close; false for any other item.
	bool MouseClicked(int item);
	void ShowPrivacyStatement();
	void SendErrorReport();

	static std::string const& GetPrivacyStatement();

private:
	boost::shared_ptr<XException const> _exception;
};
