/*
 * Builds the filter's window: it anchors the controls for resizing, creates the sliders and
 * steppers from the stored parameters and places the before and after panes. Control actions go
 * through MPSProductDialog's procedures to SliderScrolled and UpDownClicked, which write the
 * parameters and their boxes. DoProxyProcessing then runs the algorithm over the after pane's
 * visible area at the before pane's level.
 */
#include "XPelmoraDialog.h"

#include <algorithm>

#include "MPSProductDialog.h"
#include "XException.h"
#include "XOrvaneParameters.h"
#include "XPSAlgorithm.h"
#include "XPSInputImageLock.h"
#include "XPhotoshopPluginsSetWindowSize.h"

namespace
{
	// Pane indices in the pane vector.
	std::size_t const kAfter = 0;
	// The pane lists given to PlacePanes name the after pane first and the before pane second, the
	// order of these indices.
	std::size_t const kBefore = 1;
}

XPSPluginDialog::XWindowLimits const XPelmoraDialog::kWindowLimits = {480, 500, 1000, 800};

XPelmoraDialog::XPelmoraDialog() : XPSPluginDialogWithBeforeProxy(kWindowLimits)
{
}

void XPelmoraDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	// Both sliders span 0..1000 positions: sigma 0..100 in tenths and amount 0..1 in thousandths,
	// so the defaults put them at 600 and 300.
	_sigmaSlider.FinishCreateSlider(window, kSigmaSlider, 0, 1000, 100, 100, nullptr, false);
	_amountSlider.FinishCreateSlider(window, kAmountSlider, 0, 1000, 100, 100, nullptr, false);
	_sigmaSlider.SetPos(GetOrvaneParameters().GetSigmaForDialog());
	_amountSlider.SetPos(GetOrvaneParameters().GetAmountPositionForSlider());
	ShowSigma();
	ShowAmount();
	_sigmaStepper.FinishCreate(window, kSigmaStepper);
	_amountStepper.FinishCreate(window, kAmountStepper);
	// The first preview is computed before the dialog is marked ready.
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XPelmoraDialog::MouseClicked(int item)
{
	return MPSProductDialog::MouseClicked(*this, item);
}

void XPelmoraDialog::InitialiseProxies()
{
	MPSProductDialog::PlacePanes(*this, {kAfterPane, kBeforePane}, true,
								 XPSInputImageLockBase::GetInputImageBoundsAtLevel0());
}

void XPelmoraDialog::SetupResize()
{
	MPSProductDialog::PlacePanes(*this, {kAfterPane, kBeforePane}, false,
								 XPSInputImageLockBase::GetInputImageBoundsAtLevel0());
}

void XPelmoraDialog::DoProxyProcessing(bool process)
{
	XPSProxy& before = _proxies[kBefore];
	XPSProxy& after = _proxies[kAfter];
	// Capped at 0, since the algorithm asserts on levels above 0.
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
		// The algorithm gets the dialog's own parameter object, so changes made by the sliders and
		// steppers are seen without a copy.
		GetAlgorithm()->ProcessInToDstWithMasking(map, level, *GetParameters(), true);
	}
	after.SetImageAndLevel(XPSPixelBuffer(result.GetPixelMap(), XPSPixelMap::Get8BitVersionOfMode(GetImageMode())),
						   level);
}

bool XPelmoraDialog::IsUsingLiveUpdate()
{
	// With live update off, a slider drag only redraws, and the preview is recomputed by the
	// actions that call DoProcessingAndRedrawProxies.
	return false;
}

void XPelmoraDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	SetWindowSizeStore(XPhotoshopPluginsSetWindowSize::Manufacture(window, _limits.minWidth, _limits.minHeight,
																   _limits.maxWidth, _limits.maxHeight));
	// The AddControl calls below need the store.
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
	LinkSliderToAction(_sigmaSlider, &MPSProductDialog::SliderProc<XPelmoraDialog>);
	LinkSliderToAction(_amountSlider, &MPSProductDialog::SliderProc<XPelmoraDialog>);
	LinkStepperToAction(_sigmaStepper, &MPSProductDialog::StepperProc<XPelmoraDialog>);
	LinkStepperToAction(_amountStepper, &MPSProductDialog::StepperProc<XPelmoraDialog>);
	InstallDialogEventHandler(window, procedure);
}

void XPelmoraDialog::SliderScrolled(int item)
{
	if (item == kSigmaSlider)
	{
		// Position 600 sets sigma 60; the box is then filled from the parameters, not from the
		// position.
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
	// Only a redraw; the filter is not rerun while the slider moves.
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
		// The return value is dropped: the stepper moves the slider, and the slider's normalised
		// position then becomes the amount.
		GetValueAfterUpDownControl(_amountSlider, kAmountBox, delta);
		GetOrvaneParameters().SetAmount(_amountSlider.GetNormalisedPosition());
		ShowAmount();
	}
	else
		return;
	// Unlike a slider move, a stepper click recomputes the preview at once.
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
	// Delegates to the non-const overload, which only reads the parameters pointer.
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
