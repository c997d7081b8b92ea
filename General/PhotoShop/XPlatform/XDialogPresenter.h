#pragma once

class XPSPluginDialog;

// Runs the filter dialog until the filter dialogs are built over the windowing
// toolbox. By default the dialog's parameters are accepted as they stand (no
// window is shown); a test installs its own presenter.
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
