#pragma once

// The shadow-recovery filter's dialog, window "Orvane V2": the input in the
// before pane (item 3), the filtered preview in the after pane (item 13), the
// sigma slider (11, 10 x sigma) with its box (16) and stepper (22), the amount
// slider (12, 1000 x amount) with its box (17) and stepper (23).
//
// Moving a slider sets the parameter and its box at once and only redraws;
// letting it go (its 'PROC' command), a stepper click, a zoom, the end of a
// drag or of a resize computes the preview. A stepper moves its slider by 10
// positions and is refused where that would leave 0..1000; it recomputes
// either way. The boxes are written, never read.
#include "XDialogItem.h"
#include "XPSPluginDialogWithBeforeProxy.h"

class XOrvaneParameters;

class XPelmoraDialog : public XPSPluginDialogWithBeforeProxy
{
public:
	static XWindowLimits const kWindowLimits;
	enum {
		kBeforePane = 3,
		kAfterPane = 13,
		kSigmaSlider = 11,
		kAmountSlider = 12,
		kSigmaBox = 16,
		kAmountBox = 17,
		kSigmaStepper = 22,
		kAmountStepper = 23,
	};

	XPelmoraDialog();

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override;

	// What the control action procedures pass on: a slider's new position, a
	// stepper's arrow (+1 up, -1 down).
	void SliderScrolled(int item);
	void UpDownClicked(int item, int delta);

	// The dialog's parameters; a missing or foreign object fails an assertion.
	XOrvaneParameters& GetOrvaneParameters();
	XOrvaneParameters const& GetOrvaneParameters() const;

private:
	// The boxes from the parameters.
	void ShowSigma();
	void ShowAmount();

	XDialogSlider _sigmaSlider;
	XDialogSlider _amountSlider;
	XDialogItem _sigmaStepper;
	XDialogItem _amountStepper;
};
