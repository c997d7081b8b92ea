/*
 * Runs the negative filter's preview dialog: one slider sets the amount, the before pane shows the
 * input and the after pane shows the processed result. FinishPluginInitialisation sets the window
 * anchoring, hands over to the base class, builds the slider from the stored amount and then does
 * the first processing pass. The panes are the two entries of _proxies, indexed by kBefore and
 * kAfter in the same order as the item numbers in items[]. SetupResize and DoProxyProcessing read
 * that vector, so InitialiseProxies must fill it before either runs. The slider writes straight
 * into the shared NegativeParameters, which the algorithm then reads during processing.
 */
#include "NegativeDialog.h"

#include <algorithm>

#include "NegativeFilter.h"
#include "XPSAlgorithm.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XStringConversions.h"

namespace
{
	// Pane indices in the pane vector.
	std::size_t const kBefore = 0;
	std::size_t const kAfter = 1;

	NegativeParameters& Parameters(XPSPluginDialog& dialog)
	{
		// The reference form of dynamic_cast throws std::bad_cast when the dialog's parameters are
		// not NegativeParameters.
		return dynamic_cast<NegativeParameters&>(*dialog.GetParameters());
	}
}

XPSPluginDialog::XWindowLimits const NegativeDialog::kWindowLimits = {480, 420, 1000, 800};

NegativeDialog::NegativeDialog() : XPSPluginDialogWithBeforeProxy(kWindowLimits)
{
}

void NegativeDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	// The slider has 1000 steps (0..1000), so its normalised position maps onto those steps and
	// its raw position is a tenth of a percent.
	_amount.FinishCreateSlider(window, kAmountSlider, 0, 1000, 0, 0, nullptr, false);
	// A stored amount outside 0..1 puts the slider at its nearer end.
	_amount.SetNormalisedPosition(XClamp(Parameters(*this).amount, 0.0f, 1.0f));
	// Writes the clamped slider value back into the parameters, so an out-of-range stored amount
	// is corrected before the first processing pass.
	AmountChanged();
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int NegativeDialog::MouseClicked(int item)
{
	// A return of 1 marks the click as handled; 0 leaves any other item to the caller.
	switch (item)
	{
		// Items 1 and 2 both end the dialog, passing true and false respectively.
		case 1:
			EndPlatformDialog(true);
			return 1;
		case 2:
			EndPlatformDialog(false);
			return 1;
		case kZoomInItem:
			if (CanZoomIn())
				ZoomIn();
			return 1;
		case kZoomOutItem:
			if (CanZoomOut())
				ZoomOut();
			return 1;
		default:
			return 0;
	}
}

void NegativeDialog::InitialiseProxies()
{
	// Always exactly two fresh proxies, in the order kBefore, kAfter.
	_proxies.assign(2, XPSProxy());
	XMathRectInt<2, int> const image = XPSInputImageLockBase::GetInputImageBoundsAtLevel0();
	int const items[] = {kBeforePane, kAfterPane};
	for (std::size_t i = 0; i < _proxies.size(); ++i)
	{
		_proxies[i].SetBoundsInClient(GetPlatformClientBounds(items[i]));
		_proxies[i].SetOriginalImageBounds(image);
		_proxies[i].SetProxyLevel(0);
	}
}

void NegativeDialog::SetupResize()
{
	int const items[] = {kBeforePane, kAfterPane};
	for (std::size_t i = 0; i < _proxies.size(); ++i)
	{
		// A new size moves the centre's limits: keep the centre within them.
		_proxies[i].SetBoundsInClient(GetPlatformClientBounds(items[i]));
		_proxies[i].SetProxyLevel(_proxies[i].GetProxyLevel());
		_proxies[i].SetAndClampProxyCentreAtLevel0(_proxies[i].GetProxyCentreAtLevel0());
	}
	// The smallest level depends on the pane's size.
	EnableZoomButtons();
	SetProxyZoomText();
}

void NegativeDialog::DoProxyProcessing(bool process)
{
	// The input is read only when the shown area changed, so the before pane
	// follows a drag at once.
	SetUpBeforeProxy(_proxies[kBefore]);
	if (!process)
		return;
	XPSProxy& after = _proxies[kAfter];
	// Levels above 0 are processed at level 0 and lower levels at their own level; for example 2
	// becomes 0 and -1 stays -1.
	int const level = std::min(after.GetProxyLevel(), 0);
	// Only the part of the pane that overlaps the image is processed.
	XMathRectInt<2, int> const area =
		after.GetProxyBoundsAtLevel(level).GetIntersection(after.GetOriginalBoundsAtLevel(level));
	XPSLockedPixelBuffer result(area, GetImageMode());
	// For an empty area the algorithm is skipped, but the pane still receives the empty buffer.
	if (!area.IsEmpty())
	{
		XPSPixelMap map = result.GetPixelMap();
		GetAlgorithm()->ProcessInToDstWithMasking(map, level, *GetParameters(), true);
	}
	// The pane shows the 8-bit form of the image mode.
	after.SetImageAndLevel(XPSPixelBuffer(result.GetPixelMap(), XPSPixelMap::Get8BitVersionOfMode(GetImageMode())),
						   level);
}

bool NegativeDialog::IsUsingLiveUpdate()
{
	// Returning false means dragging the slider does not trigger processing.
	return false;
}

void NegativeDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	SetWindowSizeStore(XPhotoshopPluginsSetWindowSize::Manufacture(window, _limits.minWidth, _limits.minHeight,
																   _limits.maxWidth, _limits.maxHeight));
	XPhotoshopPluginsSetWindowSize& size = *GetWindowSizeStore();
	// The panes share the width and take the height; the rest keeps to the
	// bottom, the buttons to the bottom right.
	size.AddControl(kBeforePane, 0xC003);
	size.AddControl(kAfterPane, 0xE003);
	for (int id : {kZoomOutItem, kZoomTextItem, kZoomInItem, kStatusTextItem, int(kAmountLabel), int(kAmountSlider)})
		size.AddControl(id, 0x8 | 0x2);
	// Items 1 and 2 are the ones MouseClicked ends the dialog on.
	for (int id : {int(kAmountText), 8, 2, 1})
		size.AddControl(id, 0x8 | 0x4);
	// Called after every control has been registered.
	size.SetWindowStartSize();
}

void NegativeDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	LinkSliderToAction(_amount, &NegativeDialog::AmountAction);
	InstallDialogEventHandler(window, procedure);
}

void NegativeDialog::AmountChanged()
{
	Parameters(*this).amount = _amount.GetNormalisedPosition();
	// GetPos runs 0..1000, so dividing by 10 gives a percentage; for example 750 gives 75 followed
	// by "%".
	SetDialogItemText(kAmountText, MakeFixedPrecisionStringFrom(_amount.GetPos() / 10) + "%");
}

void NegativeDialog::AmountAction(ControlRef, ControlPartCode)
{
	// RunControlAction passes the dialog back as its base class, and the lambda casts it to this
	// class.
	RunControlAction([](MPSPluginDialog& dialog) { static_cast<NegativeDialog&>(dialog).AmountChanged(); });
}
