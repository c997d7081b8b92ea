#pragma once

// The noise-reduction filter's dialog, from the "Quillon V2" description:
// window "Grey" for one-channel images, with the result pane (item 3) and the
// input pane (15) and the luminance level's slider (11), percentage (16) and
// stepper (18); window "Colour" for colour images, adding the chrominance
// level's slider (12), percentage (17) and stepper (19), and the result's
// chrominance alone (14) and luminance alone (13).
//
// Slider positions are 1000 x the registry's dialog value, the nearest
// position; the percentage is position / 10. Moving a slider sets the level
// and its percentage and only redraws; letting it go ('PROC'), a stepper
// click, a zoom, the end of a drag or of a resize computes the panes. A stepper
// moves its slider by 10 positions, refused where that would leave 0..1000,
// and recomputes either way.
#include "MPSPluginDialog.h"
#include "XDialogItem.h"

class XQuillonParamRegistry;

class XQuillonDialog : public MPSPluginDialog
{
public:
	static XWindowLimits const kWindowLimits;
	enum {
		kResultPane = 3,
		kLuminancePane = 13,
		kChrominancePane = 14,
		kInputPane = 15,
		kLuminanceSlider = 11,
		kChrominanceSlider = 12,
		kLuminanceText = 16,
		kChrominanceText = 17,
		kLuminanceStepper = 18,
		kChrominanceStepper = 19,
	};

	XQuillonDialog();

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) override;
	// "Grey" or "Colour" after the image's channels.
	std::string GetDialogName() override;

	static bool ImageIsGreyScale();
	static bool ImageIsColour();

	// The dialog's parameters; another class is a bad cast.
	XQuillonParamRegistry& GetQuillonParamRegistry();
	XQuillonParamRegistry const& GetQuillonParamRegistry() const;
	// The levels as slider positions, and back.
	int GetLuminance() const;
	int GetChrominance() const;
	void SetLuminance(int position);
	void SetChrominance(int position);

	// What the control action procedures pass on: a slider's new position, a
	// stepper's arrow (+1 up, -1 down).
	void SliderScrolled(int item);
	void UpDownClicked(int item, int delta);

	// The colour window's side panes from the result pane: its chrominance
	// at mid grey, and its luminance. A grey image fails an assertion.
	void UpdateLuminanceAndChrominanceProxies();

private:
	XDialogSlider _luminanceSlider;
	XDialogSlider _chrominanceSlider;
	XDialogItem _luminanceStepper;
	XDialogItem _chrominanceStepper;
};
