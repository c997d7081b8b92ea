/*
 * Keeps one process-wide presenter that the test filter's dialog hands its work to. A
 * function-local static pointer holds the installed presenter, and while it is null a static
 * presenter that accepts every dialog is used. SetPresenter swaps the pointer and returns the old
 * one so callers can restore it in reverse order; the installed object is not owned. The dialog's
 * window hooks do nothing, and DoUISelf asks the current presenter.
 */
#include "XDialogPresenter.h"

namespace
{
	class XAcceptingPresenter : public XDialogPresenter
	{
	public:
		bool RunPluginDialog(XPSPluginDialog&) override { return true; }
	};

	XDialogPresenter*& GetInstalled()
	{
		static XDialogPresenter* installed = nullptr;
		return installed;
	}
}

XDialogPresenter::~XDialogPresenter() = default;

XDialogPresenter& XDialogPresenter::GetPresenter()
{
	static XAcceptingPresenter terminal;
	XDialogPresenter* installed = GetInstalled();
	return installed != nullptr ? *installed : terminal;
}

XDialogPresenter* XDialogPresenter::SetPresenter(XDialogPresenter* presenter)
{
	XDialogPresenter* previous = GetInstalled();
	GetInstalled() = presenter;
	return previous;
}

XPresentedPluginDialog::XPresentedPluginDialog() : XPSPluginDialog(XWindowLimits{0, 0, 0, 0})
{
}

bool XPresentedPluginDialog::DoUISelf()
{
	return XDialogPresenter::GetPresenter().RunPluginDialog(*this);
}

OSStatus XPresentedPluginDialog::DialogEventHandler(EventHandlerCallRef, EventRef)
{
	return eventNotHandledErr;
}

void XPresentedPluginDialog::FinishPluginInitialisation(OpaqueWindowPtr*, XMathVector<2, int> const&)
{
}

void XPresentedPluginDialog::InitialiseProxies()
{
}

void XPresentedPluginDialog::SetupResize()
{
}

void XPresentedPluginDialog::DoProxyProcessing(bool)
{
}

bool XPresentedPluginDialog::IsUsingLiveUpdate()
{
	return false;
}

void XPresentedPluginDialog::SetWindowAnchoring(OpaqueWindowPtr*)
{
}
