#pragma once

#include "XDialogItem.h"
#include "XKestraneParameters.h"
#include "XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection.h"

// The lens-blur filter's dialog: the before pane (3) and the result pane (13)
// with zoom, the blur slider (11) with its box (16) and stepper (18), the
// grain slider (21) with its box (22) and stepper (23), and the camera form.
//
// The blur slider runs from 0.1 to 40 on the focus amount's exponential scale;
// the grain slider's position is the grain itself, 0 to 1/9 of full scale,
// shown as 0 to 10. Moving a slider only redraws; the preview follows on the
// slider's release ('PROC'), a stepper click or a camera command. A slider
// position made from a stored value is the nearest one.
class XDovrelDialog : public XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection
{
public:
	XDovrelDialog();
	~XDovrelDialog() override;

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override;
	OSStatus DoPluginSpecificEventHandling(HICommand const& command, void* dialog) override;

	XKestraneParameters& GetDovrelParameters();
	XKestraneParameters const& GetDovrelParameters() const;
	float GetNormalisedBlurForSlider() const;
	float GetBlurValue() const;
	void SetBlurValue(float position);
	float GetGaussianVarianceNormalised() const;
	float GetGaussianVarianceForUser() const;
	void SetGaussianVariance(float position);

	void UpDownClicked(int item, int delta);
	void SliderScrolled(int item);

	static void SliderProc(ControlRef control, ControlPartCode part);
	static void StepperProc(ControlRef control, ControlPartCode part);

	enum Item {
		kBlurSlider = 11,
		kBlurEditBox = 16,
		kBlurStepper = 18,
		kGrainSlider = 21,
		kGrainEditBox = 22,
		kGrainStepper = 23
	};

private:
	XDialogSlider _blurSlider;
	XDialogItem _blurStepper;
	XDialogSlider _grainSlider;
	XDialogItem _grainStepper;
};
