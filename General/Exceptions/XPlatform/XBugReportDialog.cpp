#include "XBugReportDialog.h"

#include "XBugReport.h"
#include "XDialogPresenter.h"
#include "XException.h"

bool XBugReportDialog::DoUI()
{
	if (!_exception)
		return false;
	XBugReport report(*_exception);
	bool const send = XDialogPresenter::GetPresenter().ShowErrorReport(report.GetEntireErrorString());
	if (send)
		report.SendErrorReport();
	return send;
}

bool XBugReportDialog::DoUI(XException const& exception, OpaqueWindowPtr*)
{
	_exception = exception.GetClone();
	return DoUI();
}
