/*
 * Drives the noise filter's dialog. It creates luminance controls, plus chrominance controls on
 * colour images, and keeps slider positions and percentage texts in step with the parameter
 * registry. DoProxyProcessing runs the algorithm on the result pane's visible area at the preview
 * level and copies the input for the input pane. On colour images it then derives the
 * chrominance-only and luminance-only panes from the result. Slider drags only set the level and
 * redraw, while stepper clicks recompute. SetWindowAnchoring registers each item's anchoring with
 * a window-size store before the window takes its start size.
 */
#include "XQuillonDialog.h"

#include <algorithm>

#include "MPSProductDialog.h"
#include "XDialogValues.h"
#include "XException.h"
#include "XPSAlgorithm.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XQuillonParamRegistry.h"

namespace
{
	// Pane indices in the pane vector.
	std::size_t const kResult = 0;
	std::size_t const kInput = 1;
	std::size_t const kChrominanceOnly = 2;
	std::size_t const kLuminanceOnly = 3;

	// The four panes' items by pane index; the grey window has the first two.
	std::initializer_list<int> PaneItems(bool colour)
	{
		// Both lists are static, so the arrays behind the returned initializer_list outlive the
		// call. A local list would leave the caller holding a dangling range. Each list's order
		// matches the pane indices kResult, kInput, kChrominanceOnly and kLuminanceOnly.
		static std::initializer_list<int> const grey = {XQuillonDialog::kResultPane, XQuillonDialog::kInputPane};
		static std::initializer_list<int> const all = {XQuillonDialog::kResultPane, XQuillonDialog::kInputPane,
													   XQuillonDialog::kChrominancePane,
													   XQuillonDialog::kLuminancePane};
		return colour ? all : grey;
	}
}

XPSPluginDialog::XWindowLimits const XQuillonDialog::kWindowLimits = {450, 500, 1000, 1000};

XQuillonDialog::XQuillonDialog() : MPSPluginDialog(kWindowLimits)
{
}

std::string XQuillonDialog::GetDialogName()
{
	return ImageIsGreyScale() ? "Grey" : "Colour";
}

bool XQuillonDialog::ImageIsGreyScale()
{
	return XPSPixelMap::IsLuminanceOnly(GetImageMode());
}

bool XQuillonDialog::ImageIsColour()
{
	return XPSPixelMap::IsGloriousTechnicolorTM(GetImageMode());
}

void XQuillonDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	// Slider positions run from 0 to 1000, and the percentage text is position / 10, so position
	// 350 shows 35.
	_luminanceSlider.FinishCreateSlider(window, kLuminanceSlider, 0, 1000, 100, 50, nullptr, false);
	_luminanceStepper.FinishCreate(window, kLuminanceStepper);
	// The position comes from the registry's dialog value × 1000: a value of 0.25 gives position
	// 250 and text 25.
	_luminanceSlider.SetPos(GetLuminance());
	SetEditBoxWithInt(kLuminanceText, _luminanceSlider.GetPos() / 10);
	if (ImageIsColour())
	{
		_chrominanceSlider.FinishCreateSlider(window, kChrominanceSlider, 0, 1000, 100, 50, nullptr, false);
		_chrominanceStepper.FinishCreate(window, kChrominanceStepper);
		_chrominanceSlider.SetPos(GetChrominance());
		SetEditBoxWithInt(kChrominanceText, _chrominanceSlider.GetPos() / 10);
	}
	// The first preview is computed before the dialog is marked ready.
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

int XQuillonDialog::MouseClicked(int item)
{
	return MPSProductDialog::MouseClicked(*this, item);
}

void XQuillonDialog::InitialiseProxies()
{
	// The colour window places four panes and the grey window two, following PaneItems.
	MPSProductDialog::PlacePanes(*this, PaneItems(ImageIsColour()), true,
								 XPSInputImageLockBase::GetInputImageBoundsAtLevel0());
}

void XQuillonDialog::SetupResize()
{
	MPSProductDialog::PlacePanes(*this, PaneItems(ImageIsColour()), false,
								 XPSInputImageLockBase::GetInputImageBoundsAtLevel0());
}

void XQuillonDialog::DoProxyProcessing(bool process)
{
	XPSProxy& result = _proxies[kResult];
	XPSProxy& input = _proxies[kInput];
	// The algorithm's chains exist only for levels 0 and below, so a pane zoomed past level 0 is
	// still processed at level 0.
	int const level = std::min(result.GetProxyLevel(), 0);
	// The pane's bounds are clipped to the image at that level, so only image pixels that are
	// visible get processed.
	XMathRectInt<2, int> const area =
		result.GetProxyBoundsAtLevel(level).GetIntersection(result.GetOriginalBoundsAtLevel(level));
	// Preview buffers always use the 8-bit counterpart of the image mode, whatever the image
	// depth.
	long const mode = XPSPixelMap::Get8BitVersionOfMode(GetImageMode());
	if (process)
	{
		XPSLockedPixelBuffer buffer(area, mode);
		// An empty area skips the algorithm, but its empty buffer is still handed to the result
		// pane.
		if (!area.IsEmpty())
		{
			XPSPixelMap map = buffer.GetPixelMap();
			GetAlgorithm()->ProcessInToDstWithMasking(map, level, *GetParameters(), true);
		}
		result.SetImageAndLevel(buffer, level);
	}
	{
		// The input copy covers the input lock's pixels inside the area. It is made after the
		// result, so the no-process branch below can reuse it.
		XPSInputImageLock lock(area, level);
		XPSLockedPixelBuffer copy(lock.GetImagePixelMap().GetIntersection(area), mode);
		input.SetImageAndLevel(copy, level);
	}
	// Without processing, the result pane shows the input image just set. For that reason this
	// step must follow the input block.
	if (!process)
		result.SetImageAndLevel(input);
	// The side panes are read from the result pane, so they are refreshed only after it is set.
	if (ImageIsColour())
		UpdateLuminanceAndChrominanceProxies();
}

void XQuillonDialog::UpdateLuminanceAndChrominanceProxies()
{
	// This needs all four panes to exist, which happens only in the colour window.
	XASSERT(ImageIsColour() && _proxies.size() == 4);
	XPSProxy& result = _proxies[kResult];
	XPSLockedPixelBuffer const image(result.GetImage());
	XPSPixelMap const map = image.GetPixelMap();
	{
		// The chrominance pane is the result converted to 8-bit RGB with its luminance removed.
		XPSLockedPixelBuffer chrominance(map, kWPModeRGB);
		RemoveLuminanceComponentOfPixelMap(chrominance.GetPixelMap());
		_proxies[kChrominanceOnly].SetImageAndLevel(chrominance, result.GetImageLevel());
	}
	// The luminance pane is the result converted to 8-bit grey, shown at the result's level.
	XPSLockedPixelBuffer const luminance(map, kWPModeGrey);
	_proxies[kLuminanceOnly].SetImageAndLevel(luminance, result.GetImageLevel());
}

bool XQuillonDialog::IsUsingLiveUpdate()
{
	return false;
}

void XQuillonDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	// The window limits go into the size store, which the AddControl calls below need to exist.
	SetWindowSizeStore(XPhotoshopPluginsSetWindowSize::Manufacture(window, _limits.minWidth, _limits.minHeight,
																   _limits.maxWidth, _limits.maxHeight));
	XASSERT(GetWindowSizeStore());
	XPhotoshopPluginsSetWindowSize& size = *GetWindowSizeStore();
	// The shared buttons, the zoom and status items, and item 100 get the same anchoring flag in
	// both windows.
	for (int id : {1, 2, kZoomInItem, kZoomOutItem, kZoomTextItem, kStatusTextItem, 100})
		size.AddControl(id, 0x8);
	// The pane and label flags differ between the windows because the grey window lays out two
	// panes and the colour window four.
	if (ImageIsGreyScale())
	{
		// The two panes share the width and take the height.
		size.AddControl(kInputPane, 0xC003);
		size.AddControl(kResultPane, 0xE003);
		size.AddControl(43, 0x3);
		size.AddControl(44, 0x2001);
		for (int id : {46, int(kLuminanceText), int(kLuminanceSlider), int(kLuminanceStepper)})
			size.AddControl(id, 0x8);
	}
	else
	{
		// Four panes two by two, sharing the width and the height.
		size.AddControl(kChrominancePane, 0x14003);
		size.AddControl(kLuminancePane, 0x16003);
		size.AddControl(kInputPane, 0x500A);
		size.AddControl(kResultPane, 0x700A);
		for (int id : {int(kChrominanceSlider), int(kChrominanceText), int(kChrominanceStepper), int(kLuminanceText),
					   int(kLuminanceSlider), int(kLuminanceStepper)})
			size.AddControl(id, 0x8000);
		size.AddControl(41, 0x3);
		size.AddControl(42, 0x2001);
		size.AddControl(43, 0x8002);
		size.AddControl(44, 0xA000);
		size.AddControl(45, 0x8000);
		size.AddControl(46, 0x8000);
	}
	// The start size is applied only after every control has been registered.
	size.SetWindowStartSize();
}

void XQuillonDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	// The chrominance controls are linked only on colour images, matching where
	// FinishPluginInitialisation creates them.
	LinkSliderToAction(_luminanceSlider, &MPSProductDialog::SliderProc<XQuillonDialog>);
	LinkStepperToAction(_luminanceStepper, &MPSProductDialog::StepperProc<XQuillonDialog>);
	if (ImageIsColour())
	{
		LinkSliderToAction(_chrominanceSlider, &MPSProductDialog::SliderProc<XQuillonDialog>);
		LinkStepperToAction(_chrominanceStepper, &MPSProductDialog::StepperProc<XQuillonDialog>);
	}
	InstallDialogEventHandler(window, procedure);
}

XQuillonParamRegistry& XQuillonDialog::GetQuillonParamRegistry()
{
	// If the dialog's parameters are of another class, this dynamic_cast throws std::bad_cast.
	return dynamic_cast<XQuillonParamRegistry&>(*GetParameters());
}

XQuillonParamRegistry const& XQuillonDialog::GetQuillonParamRegistry() const
{
	// This casts away const only to reuse the lookup above; nothing is modified.
	return const_cast<XQuillonDialog&>(*this).GetQuillonParamRegistry();
}

int XQuillonDialog::GetLuminance() const
{
	// The dialog value (0 to 1) is scaled to the 0..1000 slider range and snapped to a slider
	// position: 0.25 gives 250.
	return XDialogValues::NearestPosition(
		static_cast<double>(GetQuillonParamRegistry().GetLuminanceConvertedForDialog()) * 1000.0);
}

int XQuillonDialog::GetChrominance() const
{
	return XDialogValues::NearestPosition(
		static_cast<double>(GetQuillonParamRegistry().GetChrominanceConvertedForDialog()) * 1000.0);
}

void XQuillonDialog::SetLuminance(int position)
{
	// This is the inverse of GetLuminance: position 250 stores a dialog value of 0.25, which the
	// registry maps exponentially to a noise level.
	GetQuillonParamRegistry().SetLuminanceConvertedForDialog(static_cast<float>(position) / 1000.0f);
}

void XQuillonDialog::SetChrominance(int position)
{
	GetQuillonParamRegistry().SetChrominanceConvertedForDialog(static_cast<float>(position) / 1000.0f);
}

// A drag stores the level and the percentage, then only redraws the panes without recomputing
// them. Items that are not sliders return without redrawing.
void XQuillonDialog::SliderScrolled(int item)
{
	if (item == kLuminanceSlider)
	{
		SetLuminance(_luminanceSlider.GetPos());
		SetEditBoxWithInt(kLuminanceText, _luminanceSlider.GetPos() / 10);
	}
	else if (item == kChrominanceSlider)
	{
		SetChrominance(_chrominanceSlider.GetPos());
		SetEditBoxWithInt(kChrominanceText, _chrominanceSlider.GetPos() / 10);
	}
	else
		return;
	RedrawProxies();
}

void XQuillonDialog::UpDownClicked(int item, int delta)
{
	if (item == kLuminanceStepper)
	{
		// The returned position becomes the level. The text is read back from the slider, so it
		// shows the slider's real position even when the step is refused.
		SetLuminance(GetValueAfterUpDownControl(_luminanceSlider, kLuminanceText, delta));
		SetEditBoxWithInt(kLuminanceText, _luminanceSlider.GetPos() / 10);
	}
	else if (item == kChrominanceStepper)
	{
		SetChrominance(GetValueAfterUpDownControl(_chrominanceSlider, kChrominanceText, delta));
		SetEditBoxWithInt(kChrominanceText, _chrominanceSlider.GetPos() / 10);
	}
	else
		return;
	// Unlike a slider drag, a stepper click recomputes the previews.
	DoProcessingAndRedrawProxies(true);
}
