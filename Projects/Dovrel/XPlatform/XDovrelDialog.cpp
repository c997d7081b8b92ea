#include "XDovrelDialog.h"

#include <algorithm>
#include <cmath>

#include "XException.h"
#include "XPSBeforeAndResultProxies.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XPointerManager.h"

namespace
{
	enum { kOK = 1, kCancel = 2, kZoomIn = 5, kZoomOut = 6 };

	int const kSliderRange = 1000;

	// The nearest slider position of a normalised value.
	void SetSliderToNearest(XDialogSlider& slider, float fraction)
	{
		slider.SetPos(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * kSliderRange)));
	}
}

XDovrelDialog::XDovrelDialog()
	: XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(XWindowLimits{493, 638, 1000, 800})
{
}

XDovrelDialog::~XDovrelDialog() = default;

XKestraneParameters& XDovrelDialog::GetDovrelParameters()
{
	XKestraneParameters* const parameters = dynamic_cast<XKestraneParameters*>(GetParameters().get());
	XASSERT(parameters != nullptr);
	return *parameters;
}

XKestraneParameters const& XDovrelDialog::GetDovrelParameters() const
{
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
	GetDovrelParameters().SetGaussianVariance(position);
}

void XDovrelDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	FinishCameraSelectionInitialisation(window, pointer);

	_blurSlider.FinishCreateSlider(window, kBlurSlider, 0, kSliderRange, 0, 0, nullptr, false);
	SetSliderToNearest(_blurSlider, GetNormalisedBlurForSlider());
	SetEditBoxWithFloat(kBlurEditBox, GetBlurValue());
	_blurStepper.FinishCreate(window, kBlurStepper);

	_grainSlider.FinishCreateSlider(window, kGrainSlider, 0, kSliderRange, 0, 0, nullptr, false);
	SetSliderToNearest(_grainSlider, GetGaussianVarianceNormalised());
	SetEditBoxWithFloat(kGrainEditBox, GetGaussianVarianceForUser());
	_grainStepper.FinishCreate(window, kGrainStepper);

	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XDovrelDialog::MouseClicked(int item)
{
	switch (item)
	{
		case kOK:
		case kCancel:
			EndPlatformDialog(item == kOK);
			return 1;
		case kZoomIn:
			if (CanZoomIn())
				ZoomIn();
			break;
		case kZoomOut:
			if (CanZoomOut())
				ZoomOut();
			break;
		default:
			break;
	}
	return 0;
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
	XWindowLimits const& limits = GetWindowLimits();
	boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const size = XPhotoshopPluginsSetWindowSize::Manufacture(
		window, limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
	XASSERT(size);
	SetWindowSizeStore(size);
	for (int id : {kOK, kCancel})
		size->AddControl(id, 8);
	size->AddControl(XPSBeforeAndResultProxies::kBeforePaneItem, 0xC003);
	size->AddControl(XPSBeforeAndResultProxies::kResultPaneItem, 0xE003);
	for (int id : {5, 6, 4, 102, 101, 208, 200, 201, 202, 203, 204, 205, 206, 207, 11, 16, 18, 21, 22, 23, 7, 100})
		size->AddControl(id, 8);
	size->SetWindowStartSize();
}

void XDovrelDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	LinkSliderToAction(_blurSlider, &XDovrelDialog::SliderProc);
	LinkSliderToAction(_grainSlider, &XDovrelDialog::SliderProc);
	LinkStepperToAction(_blurStepper, &XDovrelDialog::StepperProc);
	LinkStepperToAction(_grainStepper, &XDovrelDialog::StepperProc);
	InstallDialogEventHandler(window, procedure);
}

OSStatus XDovrelDialog::DoPluginSpecificEventHandling(HICommand const& command, void*)
{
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
	DoProcessingAndRedrawProxies(true);
	XPointerManager::RestorePointer();
	return noErr;
}

void XDovrelDialog::UpDownClicked(int item, int delta)
{
	if (item == kBlurStepper)
	{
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
	RedrawProxies();
}

void XDovrelDialog::SliderProc(ControlRef control, ControlPartCode)
{
	MPSPluginDialog::RunControlAction([control](MPSPluginDialog& dialog) {
		XDovrelDialog& self = dynamic_cast<XDovrelDialog&>(dialog);
		self.SliderScrolled(self.GetItemNumberFromControlRef(control));
	});
}

void XDovrelDialog::StepperProc(ControlRef control, ControlPartCode part)
{
	if (part != kControlUpButtonPart && part != kControlDownButtonPart)
		return;
	MPSPluginDialog::RunControlAction([control, part](MPSPluginDialog& dialog) {
		XDovrelDialog& self = dynamic_cast<XDovrelDialog&>(dialog);
		self.UpDownClicked(self.GetItemNumberFromControlRef(control), part == kControlUpButtonPart ? 1 : -1);
	});
}
