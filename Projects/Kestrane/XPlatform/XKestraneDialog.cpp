/*
 * Drives the focus-correction dialog. The deblur and threshold controls (slider, stepper and edit
 * box) all write to the shared XKestraneParameters, and each change is followed by a redraw of the
 * before and result panes. Automatic deblur is gated by image size and Tessary status through
 * _autoFocusUnavailable, and SetControlsSensitivity rebuilds the enabled state from that flag and
 * the check box. It also stores the mode (0 off, 1 preview area, 2 centre-weighted) in the
 * parameters. FinishPluginInitialisation has to run the availability check before it replays the
 * stored mode, so that a mode stored for an image that cannot use it is dropped.
 */
#include "XKestraneDialog.h"

#include <algorithm>
#include <cmath>

#include "MPSProductDialog.h"
#include "XCalculateW.h"
#include "XException.h"
#include "XPSBeforeAndResultProxies.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPointerManager.h"

char const* const XKestraneDialog::sSmallImage = "Image is too small for automatic deblur";
char const* const XKestraneDialog::sNoTessary = "Turn on Tessary to use automatic deblur";
char const* const XKestraneDialog::sNoEstimate = "No part of the image could be measured for automatic deblur";

namespace
{
	enum Item {
		kOK = 1,
		kCancel = 2,
		kBeforePaneItem = 3,
		kZoomIn = 5,
		kZoomOut = 6,
		kDeblurSlider = 11,
		kThresholdSlider = 12,
		kResultPaneItem = 13,
		kDeblurEditBox = 16,
		kThresholdEditBox = 17,
		kDeblurStepper = 18,
		kThresholdStepper = 19,
		kDeblurLabel = 101,
		kAutoFocusCheckBox = 152,
		kPreviewAreaButton = 153,
		kCentreWeightedButton = 154,
		kMessage = 160,
		kCalculate = 223
	};

	int const kSliderRange = 1000;
	float const kLeastFocus = 0.1f;
	float const kMostFocus = 40.0f;
}

// _centreWeightedResult is -1 until a centre-weighted estimate succeeds; DoAutoFocus recomputes it
// whenever it is not positive.
XKestraneDialog::XKestraneDialog()
	: XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(XWindowLimits{500, 638, 1000, 800}),
	  _previewAreaChosen(false), _centreWeightedChosen(false), _centreWeightedResult(-1.0f), _autoFocusChecked(false),
	  _autoFocusUnavailable(false)
{
}

XKestraneDialog::~XKestraneDialog() = default;

XKestraneParameters& XKestraneDialog::GetKestraneParameters()
{
	XKestraneParameters* const parameters = dynamic_cast<XKestraneParameters*>(GetParameters().get());
	XASSERT(parameters != nullptr);
	return *parameters;
}

XKestraneParameters const& XKestraneDialog::GetKestraneParameters() const
{
	// The const overload reuses the non-const lookup, which only reads, through const_cast.
	return const_cast<XKestraneDialog*>(this)->GetKestraneParameters();
}

float XKestraneDialog::GetDeblurForSlider() const
{
	return GetKestraneParameters().GetFocusAdjustmentMappedToDisplayRange();
}

float XKestraneDialog::GetRawDeblur() const
{
	return GetKestraneParameters().GetRawFocusAdjustmentValue();
}

void XKestraneDialog::SetDeblurFromSlider(float position)
{
	GetKestraneParameters().SetFocusAdjustmentWithValueInMappedDisplayRange(position);
}

// Maps a raw focus amount to the slider's display range without storing it; DoAutoFocus uses it to
// place the slider.
float XKestraneDialog::GetFocusAdjustmentMappedToDisplayRangex(float value) const
{
	return GetKestraneParameters().GetFocusAdjustmentMappedToDisplayRanget(value);
}

float XKestraneDialog::GetThresholdForSlider() const
{
	return GetKestraneParameters().GetThresholdMappedToDisplayRange();
}

int XKestraneDialog::GetThresholdScaledToAPercentage() const
{
	// For example, a stored threshold whose percentage computes as 28.99998 gets about 0.0003
	// added, which gives 29.0003 and truncates to 29 instead of 28.
	float const percentage = GetThresholdForSlider() * 100.0f;
	// Truncated, after a tolerance that keeps float error from dropping a unit.
	return static_cast<int>(percentage + std::fabs(percentage) * 1e-5f);
}

void XKestraneDialog::SetThresholdFromSlider(float position)
{
	GetKestraneParameters().SetThresholdWithValueInMappedDisplayRange(position);
}

void XKestraneDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	FinishCameraSelectionInitialisation(window, pointer);

	// Both sliders have 1000 steps. The parameters are set from the normalised position, so a
	// value placed via SetSliderToNearest is quantised to one of those steps.
	_deblurSlider.FinishCreateSlider(window, kDeblurSlider, 0, kSliderRange, 0, 0, nullptr, false);
	_thresholdSlider.FinishCreateSlider(window, kThresholdSlider, 0, kSliderRange, 0, 0, nullptr, false);
	MPSProductDialog::SetSliderToNearest(_deblurSlider, GetDeblurForSlider());
	MPSProductDialog::SetSliderToNearest(_thresholdSlider, GetThresholdForSlider());
	SetEditBoxWithFloat(kDeblurEditBox, GetRawDeblur());
	SetEditBoxWithInt(kThresholdEditBox, GetThresholdScaledToAPercentage());

	struct
	{
		XDialogItem& item;
		int number;
	} const items[] = {{_deblurStepper, kDeblurStepper},         {_thresholdStepper, kThresholdStepper},
					   {_previewAreaButton, kPreviewAreaButton}, {_centreWeightedButton, kCentreWeightedButton},
					   {_calculateButton, kCalculate},           {_deblurEditBox, kDeblurEditBox},
					   {_autoFocusCheckBox, kAutoFocusCheckBox}, {_deblurLabel, kDeblurLabel}};
	// Binds each member control to its item number in the window; the sliders were bound above.
	for (auto const& i : items)
		i.item.FinishCreate(window, i.number);

	// The mode controls start disabled, and the auto-focus calls below enable them only if
	// automatic deblur ends up on.
	SetModeControlsEnabled(false);
	// Runs before the stored state is replayed, so that on an unusable image
	// SetControlsSensitivity resets a stored mode of 1 or 2 to 0.
	EnableorDisableAutoFocusDependOnTessaryStatusAndImageSize();
	SetAutoFocusButtons(GetKestraneParameters().GetAutoFocusCheckBoxState());

	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XKestraneDialog::MouseClicked(int item)
{
	int answer = 0;
	// Items common to the product's dialogs are handled and answered first.
	if (MPSProductDialog::ClickCommonItem(*this, item, answer))
		return answer;
	switch (item)
	{
		case kAutoFocusCheckBox:
			OnCheckAutoFocusCheckBox();
			break;
		case kPreviewAreaButton:
		case kCentreWeightedButton:
			OnCheckAutoFocusRadioButton(item);
			break;
		case kCalculate:
			DoAutoFocus();
			// A full reprocess follows, because DoAutoFocus moves the slider only through
			// SliderScrolled, and that call does not reprocess.
			DoProcessingAndRedrawProxies(true);
			break;
		default:
			break;
	}
	return 0;
}

void XKestraneDialog::InitialiseProxies()
{
	XPSBeforeAndResultProxies::Initialise(*this);
}

void XKestraneDialog::SetupResize()
{
	XPSBeforeAndResultProxies::SetupResize(*this);
}

void XKestraneDialog::DoProxyProcessing(bool process)
{
	XPSBeforeAndResultProxies::DoProxyProcessing(*this, process);
}

bool XKestraneDialog::IsUsingLiveUpdate()
{
	// False means slider drags only redraw, and processing waits for release, steppers or
	// commands.
	return false;
}

void XKestraneDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	MPSProductDialog::AnchorControls(*this, window,
									 {{{kOK, kCancel, kCalculate}, 8},
									  {{kBeforePaneItem}, 0xC003},
									  {{kResultPaneItem}, 0xE003},
									  {{5,   6,   4,  102, 101, 200, 160, 201, 208, 202, 203, 204, 205,
										206, 207, 11, 16,  18,  12,  17,  19,  152, 153, 154, 7,   100},
									   8}});
}

void XKestraneDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	LinkSliderToAction(_deblurSlider, &XKestraneDialog::SliderProc);
	LinkSliderToAction(_thresholdSlider, &XKestraneDialog::SliderProc);
	LinkStepperToAction(_deblurStepper, &XKestraneDialog::StepperProc);
	LinkStepperToAction(_thresholdStepper, &XKestraneDialog::StepperProc);
	InstallDialogEventHandler(window, procedure);
}

OSStatus XKestraneDialog::DoPluginSpecificEventHandling(HICommand const& command, void*)
{
	OSStatus answer = noErr;
	switch (command.commandID)
	{
		case MakeFourCharCode("AUTO"):
			MouseClicked(kAutoFocusCheckBox);
			break;
		case MakeFourCharCode("PREV"):
			// The other radio button is unchecked here before the click is forwarded, because
			// OnCheckAutoFocusRadioButton only updates the chosen flags.
			_centreWeightedButton.SetChecked(false);
			MouseClicked(kPreviewAreaButton);
			break;
		case MakeFourCharCode("CENW"):
			_previewAreaButton.SetChecked(false);
			MouseClicked(kCentreWeightedButton);
			break;
		case MakeFourCharCode("CALC"):
			MouseClicked(kCalculate);
			break;
		case MakeFourCharCode("MAKE"):
		case MakeFourCharCode("MODL"):
		case MakeFourCharCode("LENS"):
			// Each camera-list command is passed on as a click on its list; any command other than
			// "MAKE" or "MODL" goes to the f-stop list.
			ListItemClicked(command.commandID == MakeFourCharCode("MAKE")   ? kManufacturerList
							: command.commandID == MakeFourCharCode("MODL") ? kModelList
																			: kFStopList);
			// New camera data invalidates the cached centre-weighted estimate and can change
			// whether automatic deblur is available.
			_centreWeightedResult = -1.0f;
			EnableorDisableAutoFocusDependOnTessaryStatusAndImageSize();
			DoProcessingAndRedrawProxies(true);
			break;
		default:
			answer = eventNotHandledErr;
			break;
	}
	// Runs after every command, including unhandled ones.
	XPointerManager::RestorePointer();
	return answer;
}

void XKestraneDialog::UpDownClicked(int item, int delta)
{
	if (item == kDeblurStepper)
	{
		// The stepper moves the slider by delta steps, and the parameter is then taken from the
		// slider's new position. The box shows the raw stored amount, not the slider mapping.
		GetValueAfterUpDownControl(_deblurSlider, 0, delta);
		SetDeblurFromSlider(_deblurSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kDeblurEditBox, GetRawDeblur());
	}
	else if (item == kThresholdStepper)
	{
		GetValueAfterUpDownControl(_thresholdSlider, 0, delta);
		SetThresholdFromSlider(_thresholdSlider.GetNormalisedPosition());
		SetEditBoxWithInt(kThresholdEditBox, GetThresholdScaledToAPercentage());
	}
	else
		return;
	// Stepper clicks reprocess at once, unlike slider drags.
	DoProcessingAndRedrawProxies(true);
}

void XKestraneDialog::SliderScrolled(int item)
{
	if (item == kDeblurSlider)
	{
		SetDeblurFromSlider(_deblurSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kDeblurEditBox, GetRawDeblur());
	}
	else if (item == kThresholdSlider)
	{
		SetThresholdFromSlider(_thresholdSlider.GetNormalisedPosition());
		SetEditBoxWithInt(kThresholdEditBox, GetThresholdScaledToAPercentage());
	}
	else
		return;
	DoProcessingAndRedrawProxies(IsUsingLiveUpdate());
}

void XKestraneDialog::SliderProc(ControlRef control, ControlPartCode)
{
	MPSProductDialog::SliderProc<XKestraneDialog>(control, 0);
}

void XKestraneDialog::StepperProc(ControlRef control, ControlPartCode part)
{
	MPSProductDialog::StepperProc<XKestraneDialog>(control, part);
}

void XKestraneDialog::DoAutoFocus()
{
	// Does nothing unless the box is on and automatic deblur is available.
	if (!_autoFocusChecked || _autoFocusUnavailable)
		return;
	XParametersThatCanProvideOTFInformation const& parameters = GetOTFParameters();
	// Starts as NaN, so with no mode chosen the code falls through to the no-estimate message.
	float w = std::nanf("");
	if (_previewAreaChosen)
	{
		// The area the result pane shows, in full-size cells.
		XPSProxy const& pane = GetProxies()[kResultPane];
		// The level is capped at 0, so the area is scaled up by -level steps into full-size cells.
		// It is never scaled down.
		int const level = std::min(GetProxies()[kBeforePane].GetProxyLevel(), 0);
		XMathRectInt<2, int> const area = GetResampleRectBy(pane.GetProxyBoundsAtLevel(level), -level);
		XCalculateW estimate;
		w = estimate.GetWFromPreview(parameters, area);
	}
	else if (_centreWeightedChosen)
	{
		// Not greater than zero covers both the unset -1 and a NaN, so a failed estimate is tried
		// again on the next Calculate.
		if (!(_centreWeightedResult > 0.0f))
		{
			XCalculateW estimate;
			float const result = estimate.GetWCenterWeighted(parameters);
			if (std::isfinite(result))
				_centreWeightedResult = result;
		}
		w = _centreWeightedResult > 0.0f ? _centreWeightedResult : std::nanf("");
	}
	if (!std::isfinite(w))
	{
		SetDialogItemText(kMessage, sNoEstimate);
		return;
	}
	SetDialogItemText(kMessage, "");
	// For example, an estimate of 55 becomes 40 and one of 0.02 becomes 0.1.
	w = std::clamp(w, kLeastFocus, kMostFocus);
	MPSProductDialog::SetSliderToNearest(_deblurSlider, GetFocusAdjustmentMappedToDisplayRangex(w));
	// The stored amount comes from the slider's nearest position, not w exactly, and the edit box
	// is refreshed from it.
	SliderScrolled(kDeblurSlider);
}

void XKestraneDialog::EnableorDisableAutoFocusDependOnTessaryStatusAndImageSize()
{
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	// Both sides must exceed 255 pixels; a 256 x 255 image is refused.
	if (width > 255 && height > 255)
	{
		if (IsUsingTessary())
		{
			EnableAutoFocus();
			// Clearing the message here also clears an earlier no-estimate message.
			SetDialogItemText(kMessage, "");
		}
		else
		{
			DisableAutoFocus();
			SetDialogItemText(kMessage, sNoTessary);
		}
	}
	else
	{
		DisableAutoFocus();
		SetDialogItemText(kMessage, sSmallImage);
	}
}

void XKestraneDialog::EnableAutoFocus()
{
	// Acts only on a change of availability, so repeated checks do not rewrite the controls or the
	// stored state.
	if (!_autoFocusUnavailable)
		return;
	_autoFocusUnavailable = false;
	SetControlsSensitivity();
}

void XKestraneDialog::DisableAutoFocus()
{
	if (_autoFocusUnavailable)
		return;
	_autoFocusUnavailable = true;
	SetControlsSensitivity();
}

void XKestraneDialog::SetControlsSensitivity()
{
	XKestraneParameters& parameters = GetKestraneParameters();
	// The box shows automatic deblur on only where it can be on: an unavailable
	// one is off whatever was stored, and comes back when it is available again.
	_autoFocusCheckBox.SetChecked(_autoFocusChecked && !_autoFocusUnavailable);
	if (_autoFocusUnavailable)
	{
		_autoFocusCheckBox.Disable();
		SetModeControlsEnabled(false);
		// The user's choice in _autoFocusChecked is kept, so it comes back once the feature is
		// available again; only the stored state drops to 0.
		if (_autoFocusChecked)
		{
			SetDeblurControlsEnabled(true);
			parameters.SetAutoFocusCheckBoxState(0);
		}
		return;
	}
	_autoFocusCheckBox.Enable();
	if (_autoFocusChecked)
	{
		SetDeblurControlsEnabled(false);
		SetModeControlsEnabled(true);
		// With the box on but neither mode chosen, the stored state is left as it was.
		if (_previewAreaChosen)
			parameters.SetAutoFocusCheckBoxState(1);
		else if (_centreWeightedChosen)
			parameters.SetAutoFocusCheckBoxState(2);
	}
	else
	{
		SetDeblurControlsEnabled(true);
		SetModeControlsEnabled(false);
		parameters.SetAutoFocusCheckBoxState(0);
	}
}

void XKestraneDialog::SetDeblurControlsEnabled(bool enabled)
{
	for (XDialogItem* item : {static_cast<XDialogItem*>(&_deblurStepper), static_cast<XDialogItem*>(&_deblurSlider),
							  &_deblurEditBox, &_deblurLabel})
		enabled ? item->Enable() : item->Disable();
}

void XKestraneDialog::SetModeControlsEnabled(bool enabled)
{
	for (XDialogItem* item : {static_cast<XDialogItem*>(&_previewAreaButton),
							  static_cast<XDialogItem*>(&_centreWeightedButton), &_calculateButton})
		enabled ? item->Enable() : item->Disable();
}

void XKestraneDialog::OnCheckAutoFocusCheckBox()
{
	_autoFocusChecked = !_autoFocusChecked;
	SetControlsSensitivity();
}

void XKestraneDialog::OnCheckAutoFocusRadioButton(int item)
{
	// The stored state names a mode only while automatic deblur is on: a
	// mode chosen with the box off must not make replays estimate.
	bool const on = _autoFocusChecked && !_autoFocusUnavailable;
	// Clicking the mode that is already chosen changes nothing.
	if (item == kPreviewAreaButton && !_previewAreaChosen)
	{
		_previewAreaChosen = true;
		_centreWeightedChosen = false;
		if (on)
			GetKestraneParameters().SetAutoFocusCheckBoxState(1);
	}
	else if (item == kCentreWeightedButton && !_centreWeightedChosen)
	{
		_centreWeightedChosen = true;
		_previewAreaChosen = false;
		if (on)
			GetKestraneParameters().SetAutoFocusCheckBoxState(2);
	}
}

void XKestraneDialog::SetAutoFocusButtons(int state)
{
	switch (state)
	{
		// State 0 leaves the box off but preselects the preview-area mode, so turning the box on
		// later has a mode.
		case 0:
			_previewAreaButton.SetChecked(true);
			_previewAreaChosen = true;
			break;
		case 1:
		case 2:
			_autoFocusCheckBox.SetChecked(true);
			(state == 1 ? _previewAreaButton : _centreWeightedButton).SetChecked(true);
			(state == 1 ? _previewAreaChosen : _centreWeightedChosen) = true;
			// Toggles _autoFocusChecked from its initial false to true, and so runs
			// SetControlsSensitivity with the mode flags already set. States other than 0 to 2 are
			// ignored.
			OnCheckAutoFocusCheckBox();
			break;
		default:
			break;
	}
}
