#pragma once

#include "XPSPluginDialog.h"

// Runs the test filter's dialog. By default the dialog's parameters are accepted
// as they stand (no window is shown); a test installs its own presenter.
class XDialogPresenter
{
public:
	virtual ~XDialogPresenter();

	// Runs the filter dialog; true for OK. It may change the dialog's parameters.
	virtual bool RunPluginDialog(XPSPluginDialog& dialog) = 0;

	static XDialogPresenter& GetPresenter();
	// Installs a presenter (null restores the default); returns the previous one.
	static XDialogPresenter* SetPresenter(XDialogPresenter* presenter);
};

// The test filter's dialog: no window of its own; the presenter runs it.
class XPresentedPluginDialog : public XPSPluginDialog
{
public:
	XPresentedPluginDialog();

	bool DoUISelf() override;
	OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event) override;
	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
};
