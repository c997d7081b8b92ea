#include "XPelmoraDialog.h"

#include <algorithm>

#include "XException.h"
#include "XOrvaneParameters.h"
#include "XPSAlgorithm.h"
#include "XPSInputImageLock.h"
#include "XPhotoshopPluginsSetWindowSize.h"

namespace
{
	// Pane indices in the pane vector.
	std::size_t const kAfter = 0;
	std::size_t const kBefore = 1;

	int const kPaneItems[] = {XPelmoraDialog::kAfterPane, XPelmoraDialog::kBeforePane};
}

XPSPluginDialog::XWindowLimits const XPelmoraDialog::kWindowLimits = {480, 500, 1000, 800};

XPelmoraDialog::XPelmoraDialog() : XPSPluginDialogWithBeforeProxy(kWindowLimits)
{
}

void XPelmoraDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	_sigmaSlider.FinishCreateSlider(window, kSigmaSlider, 0, 1000, 100, 100, nullptr, false);
	_amountSlider.FinishCreateSlider(window, kAmountSlider, 0, 1000, 100, 100, nullptr, false);
	_sigmaSlider.SetPos(GetOrvaneParameters().GetSigmaForDialog());
	_amountSlider.SetPos(GetOrvaneParameters().GetAmountPositionForSlider());
	ShowSigma();
	ShowAmount();
	_sigmaStepper.FinishCreate(window, kSigmaStepper);
	_amountStepper.FinishCreate(window, kAmountStepper);
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XPelmoraDialog::MouseClicked(int item)
{
	switch (item)
	{
		case 1:
			EndPlatformDialog(true);
			return 1;
		case 2:
			EndPlatformDialog(false);
			return 1;
		case kZoomInItem:
			if (CanZoomIn())
				ZoomIn();
			return 0;
		case kZoomOutItem:
			if (CanZoomOut())
				ZoomOut();
			return 0;
		default:
			return 0;
	}
}

void XPelmoraDialog::InitialiseProxies()
{
	_proxies.assign(2, XPSProxy());
	XMathRectInt<2, int> const image = XPSInputImageLockBase::GetInputImageBoundsAtLevel0();
	for (std::size_t i = 0; i < _proxies.size(); ++i)
	{
		_proxies[i].SetBoundsInClient(GetPlatformClientBounds(kPaneItems[i]));
		_proxies[i].SetOriginalImageBounds(image);
		_proxies[i].SetProxyLevel(0);
	}
}

void XPelmoraDialog::SetupResize()
{
	for (std::size_t i = 0; i < _proxies.size(); ++i)
	{
		// A new size moves the centre's limits: keep the centre within them.
		_proxies[i].SetBoundsInClient(GetPlatformClientBounds(kPaneItems[i]));
		_proxies[i].SetProxyLevel(_proxies[i].GetProxyLevel());
		_proxies[i].SetAndClampProxyCentreAtLevel0(_proxies[i].GetProxyCentreAtLevel0());
	}
	// The smallest level depends on the panes' size.
	EnableZoomButtons();
	SetProxyZoomText();
}

void XPelmoraDialog::DoProxyProcessing(bool process)
{
	XPSProxy& before = _proxies[kBefore];
	XPSProxy& after = _proxies[kAfter];
	int const level = std::min(before.GetProxyLevel(), 0);
	SetUpBeforeProxy(before);
	if (!process)
		return;
	XMathRectInt<2, int> const area =
		after.GetProxyBoundsAtLevel(level).GetIntersection(after.GetOriginalBoundsAtLevel(level));
	XPSLockedPixelBuffer result(area, XPSPixelMap::Get8BitVersionOfMode(GetImageMode()));
	if (!area.IsEmpty())
	{
		XPSPixelMap map = result.GetPixelMap();
		GetAlgorithm()->ProcessInToDstWithMasking(map, level, *GetParameters(), true);
	}
	after.SetImageAndLevel(XPSPixelBuffer(result.GetPixelMap(), XPSPixelMap::Get8BitVersionOfMode(GetImageMode())),
						   level);
}

bool XPelmoraDialog::IsUsingLiveUpdate()
{
	return false;
}

void XPelmoraDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	SetWindowSizeStore(XPhotoshopPluginsSetWindowSize::Manufacture(window, _limits.minWidth, _limits.minHeight,
																   _limits.maxWidth, _limits.maxHeight));
	XASSERT(GetWindowSizeStore());
	XPhotoshopPluginsSetWindowSize& size = *GetWindowSizeStore();
	// The panes share the width and take the height; everything else keeps to
	// the bottom, centred.
	for (int id : {1, 2, kZoomInItem, kZoomOutItem, kZoomTextItem})
		size.AddControl(id, 8);
	size.AddControl(kBeforePane, 0xC003);
	size.AddControl(kAfterPane, 0xE003);
	for (int id : {43, 44, int(kSigmaSlider), int(kSigmaBox), int(kSigmaStepper), int(kAmountSlider), int(kAmountBox),
				   int(kAmountStepper), kStatusTextItem, 100})
		size.AddControl(id, 8);
	size.SetWindowStartSize();
}

void XPelmoraDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	LinkSliderToAction(_sigmaSlider, &XPelmoraDialog::SliderProc);
	LinkSliderToAction(_amountSlider, &XPelmoraDialog::SliderProc);
	LinkStepperToAction(_sigmaStepper, &XPelmoraDialog::StepperProc);
	LinkStepperToAction(_amountStepper, &XPelmoraDialog::StepperProc);
	InstallDialogEventHandler(window, procedure);
}

void XPelmoraDialog::SliderProc(ControlRef control, ControlPartCode)
{
	RunControlAction([control](MPSPluginDialog& dialog) {
		XPelmoraDialog& self = dynamic_cast<XPelmoraDialog&>(dialog);
		self.SliderScrolled(self.GetItemNumberFromControlRef(control));
	});
}

void XPelmoraDialog::StepperProc(ControlRef control, ControlPartCode part)
{
	RunControlAction([control, part](MPSPluginDialog& dialog) {
		XPelmoraDialog& self = dynamic_cast<XPelmoraDialog&>(dialog);
		if (part == kControlUpButtonPart)
			self.UpDownClicked(self.GetItemNumberFromControlRef(control), 1);
		else if (part == kControlDownButtonPart)
			self.UpDownClicked(self.GetItemNumberFromControlRef(control), -1);
	});
}

void XPelmoraDialog::SliderScrolled(int item)
{
	if (item == kSigmaSlider)
	{
		GetOrvaneParameters().SetSigmaFromDialog(_sigmaSlider.GetPos());
		ShowSigma();
	}
	else if (item == kAmountSlider)
	{
		GetOrvaneParameters().SetAmount(_amountSlider.GetNormalisedPosition());
		ShowAmount();
	}
	else
		return;
	RedrawProxies();
}

void XPelmoraDialog::UpDownClicked(int item, int delta)
{
	if (item == kSigmaStepper)
	{
		GetOrvaneParameters().SetSigmaFromDialog(GetValueAfterUpDownControl(_sigmaSlider, kSigmaBox, delta));
		ShowSigma();
	}
	else if (item == kAmountStepper)
	{
		GetValueAfterUpDownControl(_amountSlider, kAmountBox, delta);
		GetOrvaneParameters().SetAmount(_amountSlider.GetNormalisedPosition());
		ShowAmount();
	}
	else
		return;
	DoProcessingAndRedrawProxies(true);
}

XOrvaneParameters& XPelmoraDialog::GetOrvaneParameters()
{
	XOrvaneParameters* const parameters = dynamic_cast<XOrvaneParameters*>(GetParameters().get());
	XASSERT(parameters != nullptr);
	return *parameters;
}

XOrvaneParameters const& XPelmoraDialog::GetOrvaneParameters() const
{
	return const_cast<XPelmoraDialog&>(*this).GetOrvaneParameters();
}

void XPelmoraDialog::ShowSigma()
{
	SetEditBoxWithInt(kSigmaBox, GetOrvaneParameters().GetSigmaForBox());
}

void XPelmoraDialog::ShowAmount()
{
	SetEditBoxWithInt(kAmountBox, GetOrvaneParameters().GetAmountForDialog());
}
