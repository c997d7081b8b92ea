#pragma once

// The example filter's dialog: the input in the before pane (item 3), the
// result in the after pane (item 13), the amount on a 0..1000 slider (item 11)
// with its percentage (item 16). Moving the slider only updates the text; the
// result is computed when the slider is let go, on "Preview", after a zoom, a
// drag or a completed resize.
#include "XDialogItem.h"
#include "XPSPluginDialogWithBeforeProxy.h"

class NegativeDialog : public XPSPluginDialogWithBeforeProxy
{
public:
	static XWindowLimits const kWindowLimits;
	enum {
		kBeforePane = 3,
		kAfterPane = 13,
		kAmountSlider = 11,
		kAmountText = 16,
		kAmountLabel = 9,
	};

	NegativeDialog();

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override;

private:
	// The slider's position into the parameters and the amount text.
	void AmountChanged();
	static void AmountAction(ControlRef control, ControlPartCode part);

	XDialogSlider _amount;
};
