/*
 * Runs the Mirelle dialog. Two groups of slider, edit box and stepper, one for blur and one for
 * grain, read and write the dialog's XKestraneParameters, and camera lists choose the lens data.
 * Initialisation anchors the controls, finishes the base dialog and the camera selection, sets the
 * controls from the current parameters, then processes and draws the proxies once before SetReady.
 * Stepper clicks and camera menu commands reprocess and redraw the proxies, while slider drags
 * only redraw them.
 */
#include "XDovrelDialog.h"

#include "MPSProductDialog.h"
#include "XException.h"
#include "XPSBeforeAndResultProxies.h"
#include "XPointerManager.h"

namespace
{
	// Both sliders span positions 0 to kSliderRange, and their values are exchanged with the
	// parameters as normalised positions.
	int const kSliderRange = 1000;
}

XDovrelDialog::XDovrelDialog()
	: XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(XWindowLimits{493, 638, 1000, 800})
{
}

XDovrelDialog::~XDovrelDialog() = default;

XKestraneParameters& XDovrelDialog::GetDovrelParameters()
{
	// A pointer dynamic_cast yields null rather than throwing when the parameters are of another
	// type; the assert catches that case.
	XKestraneParameters* const parameters = dynamic_cast<XKestraneParameters*>(GetParameters().get());
	XASSERT(parameters != nullptr);
	return *parameters;
}

XKestraneParameters const& XDovrelDialog::GetDovrelParameters() const
{
	// Delegates to the non-const overload, so both overloads share one cast and one check.
	return const_cast<XDovrelDialog*>(this)->GetDovrelParameters();
}

float XDovrelDialog::GetNormalisedBlurForSlider() const
{
	return GetDovrelParameters().GetFocusAdjustmentMappedToDisplayRange();
}

float XDovrelDialog::GetBlurValue() const
{
	return GetDovrelParameters().GetRawFocusAdjustmentValue();
}

void XDovrelDialog::SetBlurValue(float position)
{
	// The blur slider's normalised position goes through the parameters' display-range mapping,
	// while the edit box shows the raw focus value read back from them.
	GetDovrelParameters().SetFocusAdjustmentWithValueInMappedDisplayRange(position);
}

float XDovrelDialog::GetGaussianVarianceNormalised() const
{
	return GetDovrelParameters().GetGaussianVarianceNormalised();
}

float XDovrelDialog::GetGaussianVarianceForUser() const
{
	return GetDovrelParameters().GetGaussianVarianceForUser();
}

void XDovrelDialog::SetGaussianVariance(float position)
{
	// Grain is set straight from the normalised position; its edit box shows the user-facing value
	// read back from the parameters.
	GetDovrelParameters().SetGaussianVariance(position);
}

void XDovrelDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	FinishCameraSelectionInitialisation(window, pointer);

	// Each slider is placed from the current parameters before its edit box is filled, so values a
	// replay brings in show when the dialog opens.
	_blurSlider.FinishCreateSlider(window, kBlurSlider, 0, kSliderRange, 0, 0, nullptr, false);
	MPSProductDialog::SetSliderToNearest(_blurSlider, GetNormalisedBlurForSlider());
	SetEditBoxWithFloat(kBlurEditBox, GetBlurValue());
	_blurStepper.FinishCreate(window, kBlurStepper);

	_grainSlider.FinishCreateSlider(window, kGrainSlider, 0, kSliderRange, 0, 0, nullptr, false);
	MPSProductDialog::SetSliderToNearest(_grainSlider, GetGaussianVarianceNormalised());
	SetEditBoxWithFloat(kGrainEditBox, GetGaussianVarianceForUser());
	_grainStepper.FinishCreate(window, kGrainStepper);

	// Processes and draws both proxies once, before the dialog is marked ready.
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XDovrelDialog::MouseClicked(int item)
{
	int answer = 0;
	MPSProductDialog::ClickCommonItem(*this, item, answer);
	return answer;
}

void XDovrelDialog::InitialiseProxies()
{
	XPSBeforeAndResultProxies::Initialise(*this);
}

void XDovrelDialog::SetupResize()
{
	XPSBeforeAndResultProxies::SetupResize(*this);
}

void XDovrelDialog::DoProxyProcessing(bool process)
{
	XPSBeforeAndResultProxies::DoProxyProcessing(*this, process);
}

bool XDovrelDialog::IsUsingLiveUpdate()
{
	return false;
}

void XDovrelDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	// Each entry pairs a group of item numbers with an anchoring value; the before and result
	// panes get their own values, and the other two groups share 8.
	MPSProductDialog::AnchorControls(
		*this, window,
		{{{1, 2}, 8},
		 {{XPSBeforeAndResultProxies::kBeforePaneItem}, 0xC003},
		 {{XPSBeforeAndResultProxies::kResultPaneItem}, 0xE003},
		 {{5, 6, 4, 102, 101, 208, 200, 201, 202, 203, 204, 205, 206, 207, 11, 16, 18, 21, 22, 23, 7, 100}, 8}});
}

void XDovrelDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	// Both sliders share SliderProc and both steppers share StepperProc, so the handlers below
	// branch on the item to tell the controls apart.
	LinkSliderToAction(_blurSlider, &XDovrelDialog::SliderProc);
	LinkSliderToAction(_grainSlider, &XDovrelDialog::SliderProc);
	LinkStepperToAction(_blurStepper, &XDovrelDialog::StepperProc);
	LinkStepperToAction(_grainStepper, &XDovrelDialog::StepperProc);
	InstallDialogEventHandler(window, procedure);
}

OSStatus XDovrelDialog::DoPluginSpecificEventHandling(HICommand const& command, void*)
{
	// Each camera list command updates one list; any other command is returned as not handled and
	// triggers no reprocessing.
	switch (command.commandID)
	{
		case MakeFourCharCode("MAKE"):
			ListItemClicked(kManufacturerList);
			break;
		case MakeFourCharCode("MODL"):
			ListItemClicked(kModelList);
			break;
		case MakeFourCharCode("LENS"):
			ListItemClicked(kFStopList);
			break;
		default:
			return eventNotHandledErr;
	}
	// A different camera choice can change the blur model, so the proxies are reprocessed before
	// the pointer is restored.
	DoProcessingAndRedrawProxies(true);
	XPointerManager::RestorePointer();
	return noErr;
}

void XDovrelDialog::UpDownClicked(int item, int delta)
{
	if (item == kBlurStepper)
	{
		// The slider moves by delta first, and the parameter and edit box are then set from its
		// new position, so all three stay in step.
		GetValueAfterUpDownControl(_blurSlider, 0, delta);
		SetBlurValue(_blurSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kBlurEditBox, GetBlurValue());
	}
	else if (item == kGrainStepper)
	{
		GetValueAfterUpDownControl(_grainSlider, 0, delta);
		SetGaussianVariance(_grainSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kGrainEditBox, GetGaussianVarianceForUser());
	}
	else
		return;
	DoProcessingAndRedrawProxies(true);
}

void XDovrelDialog::SliderScrolled(int item)
{
	if (item == kBlurSlider)
	{
		SetBlurValue(_blurSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kBlurEditBox, GetBlurValue());
	}
	else if (item == kGrainSlider)
	{
		SetGaussianVariance(_grainSlider.GetNormalisedPosition());
		SetEditBoxWithFloat(kGrainEditBox, GetGaussianVarianceForUser());
	}
	else
		return;
	// A slider drag only redraws the proxies, without the reprocessing that a stepper click or a
	// camera change runs.
	RedrawProxies();
}

void XDovrelDialog::SliderProc(ControlRef control, ControlPartCode)
{
	MPSProductDialog::SliderProc<XDovrelDialog>(control, 0);
}

void XDovrelDialog::StepperProc(ControlRef control, ControlPartCode part)
{
	MPSProductDialog::StepperProc<XDovrelDialog>(control, part);
}
