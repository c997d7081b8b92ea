#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "MPSPluginDialog.h"
#include "XDialogItem.h"
#include "XException.h"
#include "XPhotoshopPluginsSetWindowSize.h"

// Pieces every product dialog of the filters has alike: the action
// procedures of sliders and steppers, slider positions of stored values, OK,
// Cancel and zoom, and the anchoring of the window's controls.
namespace MPSDialogControls
{
	// The nearest of a 0..1000 slider's positions to a normalised value.
	inline void SetSliderToNearest(XDialogSlider& slider, float fraction)
	{
		slider.SetPos(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 1000.0f)));
	}

	// A slider's action procedure: SliderScrolled (the slider's number) on the
	// running dialog of class Dialog.
	template <class Dialog>
	void SliderAction(ControlRef control)
	{
		MPSPluginDialog::RunControlAction([control](MPSPluginDialog& dialog) {
			Dialog& self = dynamic_cast<Dialog&>(dialog);
			self.SliderScrolled(self.GetItemNumberFromControlRef(control));
		});
	}

	// A stepper's action procedure: UpDownClicked (the stepper's number, +1
	// for the up arrow, -1 for the down arrow); other parts are ignored.
	template <class Dialog>
	void StepperAction(ControlRef control, ControlPartCode part)
	{
		if (part != kControlUpButtonPart && part != kControlDownButtonPart)
			return;
		MPSPluginDialog::RunControlAction([control, part](MPSPluginDialog& dialog) {
			Dialog& self = dynamic_cast<Dialog&>(dialog);
			self.UpDownClicked(self.GetItemNumberFromControlRef(control), part == kControlUpButtonPart ? 1 : -1);
		});
	}

	// OK (1) and Cancel (2) end the dialog and answer 1; zoom in (5) and out
	// (6) zoom where every pane can. False for any other item.
	inline bool ClickCommonItem(XPSPluginDialog& dialog, int item, int& answer)
	{
		answer = 0;
		switch (item)
		{
			case 1:
			case 2:
				dialog.EndPlatformDialog(item == 1);
				answer = 1;
				return true;
			case XPSPluginDialog::kZoomInItem:
				if (dialog.CanZoomIn())
					dialog.ZoomIn();
				return true;
			case XPSPluginDialog::kZoomOutItem:
				if (dialog.CanZoomOut())
					dialog.ZoomOut();
				return true;
			default:
				return false;
		}
	}

	// Makes the dialog's window-size store within its limits, adds each run
	// of controls with its flags in order and sets the window's start size.
	inline void AnchorControls(XPSPluginDialog& dialog, OpaqueWindowPtr* window,
							   std::initializer_list<std::pair<std::initializer_list<int>, unsigned>> runs)
	{
		XPSPluginDialog::XWindowLimits const& limits = dialog.GetWindowLimits();
		boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const size = XPhotoshopPluginsSetWindowSize::Manufacture(
			window, limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
		XASSERT(size);
		dialog.SetWindowSizeStore(size);
		for (auto const& run : runs)
			for (int id : run.first)
				size->AddControl(id, run.second);
		size->SetWindowStartSize();
	}
}
