#pragma once

#include <boost/shared_ptr.hpp>

#include "XDialog.h"

class XException;
struct OpaqueWindow;
typedef OpaqueWindow* OpaqueWindowPtr;

// The error-report dialog: shows the report of an exception that counts as a
// bug and, when the user asks, sends it.
class XBugReportDialog : public XDialog
{
public:
	XBugReportDialog() = default;
	// Shows the report of the exception last given (nothing when none was).
	bool DoUI() override;
	// Keeps a clone of the exception and shows its report; the parent window may be null.
	bool DoUI(XException const& exception, OpaqueWindowPtr* parent);

private:
	boost::shared_ptr<XException> _exception;
};
