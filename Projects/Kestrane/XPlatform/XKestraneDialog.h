#pragma once

#include "XDialogItem.h"
#include "XKestraneParameters.h"
#include "XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection.h"

// The focus-correction filter's dialog: the before pane (3) and the result
// pane (13) with zoom, the deblur slider (11) with its box (16) and stepper
// (18), the threshold slider (12) with its box (17) and stepper (19), the
// automatic deblur group (check box 152, modes 153 "from the preview area"
// and 154 "centre-weighted", Calculate 223, message 160) and the camera form.
//
// Moving a slider only redraws; the preview follows on the slider's release
// ('PROC'), a stepper click, a camera command or Calculate. Automatic deblur
// is offered only on images larger than 255 pixels both ways whose camera
// data the camera model can use. A slider position made from a stored value
// is the nearest one; the boxes show the values truncated, after a relative
// tolerance of 1e-5 so that float error never drops a unit.
//
// Calculate in the centre-weighted mode estimates once and reuses the result
// until a camera command drops it; the preview-area mode measures the tile of
// the full-size image centred on what the result pane shows. An estimate that
// cannot be made leaves the deblur amount alone and says so in the message
// line; one that can is kept within 0.1 to 40.
class XKestraneDialog : public XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection
{
public:
	XKestraneDialog();
	~XKestraneDialog() override;

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override;
	OSStatus DoPluginSpecificEventHandling(HICommand const& command, void* dialog) override;

	XKestraneParameters& GetKestraneParameters();
	XKestraneParameters const& GetKestraneParameters() const;
	float GetDeblurForSlider() const;
	float GetRawDeblur() const;
	void SetDeblurFromSlider(float position);
	float GetFocusAdjustmentMappedToDisplayRangex(float value) const;
	float GetThresholdForSlider() const;
	int GetThresholdScaledToAPercentage() const;
	void SetThresholdFromSlider(float position);

	void UpDownClicked(int item, int delta);
	void SliderScrolled(int item);
	void DoAutoFocus();

	static void SliderProc(ControlRef control, ControlPartCode part);
	static void StepperProc(ControlRef control, ControlPartCode part);

	static char const* const sSmallImage;
	static char const* const sNoTessary;
	static char const* const sNoEstimate;

	// The pane order.
	enum { kResultPane = 0, kBeforePane = 1 };

private:
	void EnableorDisableAutoFocusDependOnTessaryStatusAndImageSize();
	void EnableAutoFocus();
	void DisableAutoFocus();
	void SetControlsSensitivity();
	void SetDeblurControlsEnabled(bool enabled);
	void SetModeControlsEnabled(bool enabled);
	void OnCheckAutoFocusCheckBox();
	void OnCheckAutoFocusRadioButton(int item);
	void SetAutoFocusButtons(int state);

	XDialogSlider _deblurSlider;
	XDialogSlider _thresholdSlider;
	XDialogItem _deblurStepper;
	XDialogItem _thresholdStepper;
	XDialogItem _deblurEditBox;
	XDialogItem _deblurLabel;
	XDialogRadioButton _previewAreaButton;
	XDialogRadioButton _centreWeightedButton;
	XDialogItem _calculateButton;
	XDialogRadioButton _autoFocusCheckBox;
	bool _previewAreaChosen;
	bool _centreWeightedChosen;
	float _centreWeightedResult;
	bool _autoFocusChecked;
	bool _autoFocusUnavailable;
};
