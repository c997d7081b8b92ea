/*
 * Entry logic of a filter plug-in: PluginMain maps each host selector to a virtual Do method and
 * turns every exception into a host result code, showing a message where the plug-in must report
 * the error itself. DoStart carries the real work: it checks the image mode, builds the product's
 * algorithm and parameters, runs the dialog unless a script replays without one, saves the chosen
 * parameters and processes the image. The plug-in is a single instance made on first use.
 * XDialogLock ties the running dialog to it for the dialog's scope, so other code can reach that
 * dialog through GetPluginDialog.
 */
#include "XPSPlugin.h"

#include <exception>
#include <new>
#include <system_error>

#include "MPSPersistantDataReaderWriterUsingFile.h"
#include "XBugReportDialog.h"
#include "XDialogUtils.h"
#include "XException.h"
#include "XExceptionHolder.h"
#include "XMakerAddresses.h"
#include "XPSAboutDialog.h"
#include "XPSAlgorithm.h"
#include "XPSException.h"
#include "XPSFilterRecordLock.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSPluginDialog.h"
#include "XPSScriptingParameters.h"
#include "XRunSeed.h"

XPSPlugin::XPSPlugin() : _parametersSelectorCalled(false), _currentDialog(nullptr)
{
}

XPSPlugin::~XPSPlugin() = default;

XPSPlugin& XPSPlugin::GetPlugin()
{
	// Made on the first call only; a function-local static is initialised once, and if
	// ManufacturePlugin throws, the next call tries again.
	static boost::shared_ptr<XPSPlugin> const plugin = ManufacturePlugin();
	XASSERT(plugin);
	return *plugin;
}

void XPSPlugin::DisposePlugin()
{
}

// The data argument is unused; the result is written only for Start, for an unknown selector and
// for caught exceptions, and otherwise keeps what the host passed in.
void XPSPlugin::PluginMain(short selector, long*, short* result)
{
	// Handlers run from most to least specific: bad_alloc and system_error must come before
	// std::exception, which would otherwise take them, and catch (...) keeps any exception from
	// reaching the host.
	try
	{
		switch (selector)
		{
			case kWPSelectorAbout:
				DoAbout();
				break;
			case kWPSelectorParameters:
				DoParameters();
				break;
			case kWPSelectorPrepare:
				DoPrepare();
				break;
			case kWPSelectorStart:
				*result = DoStart() ? kWPNoError : kWPUserCancelled;
				break;
			case kWPSelectorContinue:
				DoContinue();
				break;
			case kWPSelectorFinish:
				DoFinish();
				break;
			default:
				*result = kWPBadSelector;
				break;
		}
	}
	catch (XException const& exception)
	{
		// Out of memory goes back to the host as its own error, which the host reports;
		// anything else is the plug-in's to tell the user.
		if (IsOutOfMemory(exception))
		{
			*result = kWPOutOfMemory;
			return;
		}
		*result = kWPErrorReported;
		ReportException(exception);
	}
	catch (boost::shared_ptr<XException> const& exception)
	{
		*result = kWPErrorReported;
		// An exception thrown as a shared pointer may be empty; the fallback reason still forms a
		// sentence after "because".
		ShowCouldNotComplete(exception ? exception->GetErrorString() : std::string("an internal check failed"));
	}
	catch (std::bad_alloc const&)
	{
		*result = kWPOutOfMemory;
	}
	catch (std::system_error const& exception)
	{
		// A thread that cannot be started for want of memory (its stack) is out of memory too.
		if (exception.code() == std::errc::resource_unavailable_try_again ||
			exception.code() == std::errc::not_enough_memory)
		{
			*result = kWPOutOfMemory;
			return;
		}
		*result = kWPErrorReported;
		// Reasons start with "of" because ShowCouldNotComplete places them after "because".
		ShowCouldNotComplete(std::string("of an unexpected error (") + exception.what() + ")");
	}
	catch (std::exception const& exception)
	{
		*result = kWPErrorReported;
		ShowCouldNotComplete(std::string("of an unexpected error (") + exception.what() + ")");
	}
	catch (...)
	{
		*result = kWPErrorReported;
		ShowCouldNotComplete("of an unexpected error");
	}
}

void XPSPlugin::ReportException(XException const& caught)
{
	// A holder carries an exception out of a dialog: judge it by what it holds.
	XExceptionHolder const* holder = dynamic_cast<XExceptionHolder const*>(&caught);
	// If the holder is empty, the holder itself is judged.
	XException const& exception = holder != nullptr && holder->HasException() ? holder->GetPayload() : caught;
	if (IsUserCancel(exception))
		return;
	// Errors marked as bugs get the bug report dialog; the static_cast relies on
	// GetBugReportPluginDialog only ever making an XBugReportDialog.
	if (exception.IsABugIfItReachesTopLevelHandler())
	{
		try
		{
			static_cast<XBugReportDialog&>(GetBugReportPluginDialog()).DoUI(exception, nullptr);
			return;
		}
		catch (...)
		{
			// The report could not be shown: fall back to the message box.
		}
	}
	ShowCouldNotComplete(exception.GetErrorString());
}

void XPSPlugin::ShowCouldNotComplete(std::string const& reason)
{
	try
	{
		// For example, the reason "of an unexpected error" yields "Could not complete the
		// <product> command because of an unexpected error.".
		XDialogUtils::ShowErrorMessageBox(
			"Could not complete the " + GetProductName() + " command because " + reason + ".", "");
	}
	catch (...)
	{
		// Nothing may reach the host; there is no other way left to tell the user.
	}
}

void XPSPlugin::DoAbout()
{
	GetAboutDialog().DoUI();
}

void XPSPlugin::DoParameters()
{
	// Only recorded in a flag; the selector does no other work.
	_parametersSelectorCalled = true;
}

void XPSPlugin::DoPrepare()
{
}

void XPSPlugin::DoContinue()
{
}

void XPSPlugin::DoFinish()
{
}

bool XPSPlugin::DoStart()
{
	WPDescriptorParameters const* scripting = GetPSFilterRecord()->descriptorParameters;
	// No descriptor means an interactive run; with one, the dialog is shown only when the host
	// asks to play with it.
	bool const showDialog = scripting == nullptr || scripting->playInfo == kWPPlayWithDialog;
	XRunSeed::StartNewRun();
	// Runs before any algorithm, parameter or dialog is made, so an unsupported mode fails at
	// once.
	DoImageTypeChecks();
	boost::shared_ptr<XPSAlgorithm> const algorithm = ManufactureAlgorithm();
	XASSERT(algorithm);
	XPersistantDataReaderWriter* storage = GetReaderWriterForParameters();
	// Parameters start from the settings storage, so a new run opens with the last saved choices.
	boost::shared_ptr<XSelfDescriber> parameters = algorithm->ManufactureParameters(*storage);
	XASSERT(parameters);
	algorithm->SetIsAutomation(*parameters, !showDialog);
	if (showDialog)
	{
		boost::shared_ptr<XPSPluginDialog> const dialog = ManufacturePluginDialog();
		XASSERT(dialog);
		// The lock makes this dialog the current one until the block ends, whether by return,
		// cancel or exception.
		XDialogLock lock(*this, *dialog);
		// On cancel the settings are not saved and nothing is processed.
		if (!dialog->DoUI(algorithm, parameters))
			return false;
		parameters = dialog->GetParameters();
		XASSERT(parameters);
		// Saved only after the user confirmed, from the dialog's own parameter copy.
		storage->SaveToStorage(parameters->GetDataHolder(), true);
	}
	else
	{
		// A replayed step keeps its parameters in the host's descriptor; the
		// settings file is left alone.
		SaveToPSStorage(*parameters->GetDataHolder());
	}
	algorithm->ProcessInToOutputImage(*parameters);
	// Run after processing, on both the 32-bit and 16-bit rectangle sets.
	SetRectanglesToZero();
	return true;
}

void XPSPlugin::DoImageTypeChecks() const
{
	std::set<long> const allowed = GetAllowedImageModes();
	if (allowed.find(GetImageMode()) == allowed.end())
		throw XPSException(XPSException::kUnsupportedImageMode);
}

std::set<long> XPSPlugin::GetAllowedImageModes() const
{
	// Default set of modes: greyscale and RGB at 8 and 16 bits, matching the modes the pixel map
	// functions handle; products may override it.
	return std::set<long>{kWPModeGrey, kWPModeRGB, kWPModeGrey16, kWPModeRGB16};
}

std::string XPSPlugin::GetAboutString() const
{
	return std::string("Thanks for using a Wendale product!\n\nVisit us at ") + XMakerAddresses::kWebSite +
		   ", for information, help and frequently asked questions.";
}

XDialog& XPSPlugin::GetAboutDialog()
{
	// Made on first use and kept for the plug-in's life, so later calls reuse the same dialog.
	if (!_aboutDialog)
		_aboutDialog.reset(new XPSAboutDialog(GetAboutString(), GetProductName()));
	return *_aboutDialog;
}

XDialog& XPSPlugin::GetBugReportPluginDialog()
{
	if (!_bugReportDialog)
		_bugReportDialog.reset(new XBugReportDialog);
	return *_bugReportDialog;
}

XPSPluginDialog& XPSPlugin::GetPluginDialog()
{
	XASSERT(_currentDialog != nullptr);
	return *_currentDialog;
}

std::string XPSPlugin::GetVersionSuffix() const
{
	return PluginIsBeta() ? "b" : "";
}

XPersistantDataReaderWriter* XPSPlugin::GetReaderWriterForParameters()
{
	// A single store shared by every caller, created on the first call with the product name from
	// GetPlugin.
	static MPSPersistantDataReaderWriterUsingFile storage(GetPlugin().GetProductName(),
														  XPathRepresentation::kProductSettingsFolder);
	return &storage;
}

void XPSPlugin::SetRectanglesToZero()
{
	FilterRecord* record = GetPSFilterRecord();
	// The big-document rectangles are cleared only with 32-bit coordinates; the 16-bit ones are
	// always cleared.
	if (XPSFilterRecordLock::Using32BitCoordinates())
	{
		WPBigDocumentData* big = record->bigDocumentData;
		SetRectangleToZero(big->inRect);
		SetRectangleToZero(big->outRect);
		SetRectangleToZero(big->filterRect);
		SetRectangleToZero(big->maskRect);
	}
	SetRectangleToZero(record->inRect);
	SetRectangleToZero(record->outRect);
	SetRectangleToZero(record->filterRect);
	SetRectangleToZero(record->maskRect);
}

void XPSPlugin::SetRectangleToZero(VRect& rect)
{
	rect = VRect();
}

void XPSPlugin::SetRectangleToZero(Rect& rect)
{
	rect = Rect();
}

XPSPlugin::XDialogLock::XDialogLock(XPSPlugin& plugin, XPSPluginDialog& dialog) : _plugin(plugin)
{
	// Dialogs may not nest: a second lock while one is current fails the assertion.
	XASSERT(_plugin._currentDialog == nullptr);
	_plugin._currentDialog = &dialog;
}

XPSPlugin::XDialogLock::~XDialogLock() noexcept(false)
{
	bool const hadDialog = _plugin._currentDialog != nullptr;
	_plugin._currentDialog = nullptr;
	// The assertion can throw, hence noexcept(false), but it runs only when no exception is
	// already unwinding, since throwing then would terminate the program; the pointer is cleared
	// first either way.
	if (std::uncaught_exceptions() == 0)
		XASSERT(hadDialog);
}
