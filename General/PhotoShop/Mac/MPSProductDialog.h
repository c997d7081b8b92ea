#pragma once

// What the products' filter dialogs share over the toolbox.
//
// The control action procedures of a product dialog D: each finds the running
// dialog (a dialog of another class is a bad cast) and passes the control's
// item number to D::SliderScrolled (item), or to D::UpDownClicked (item, +1)
// for a stepper's up arrow (part 20) and (item, -1) for its down arrow (part
// 21); other parts are ignored. They run through RunControlAction, so what
// they throw ends the dialog and reaches the user after the modal loop.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "MPSPluginDialog.h"
#include "XDialogItem.h"
#include "XException.h"
#include "XPhotoshopPluginsSetWindowSize.h"

namespace MPSProductDialog
{
	template <class D>
	void SliderProc(ControlRef control, ControlPartCode)
	{
		MPSPluginDialog::RunControlAction([control](MPSPluginDialog& dialog) {
			D& self = dynamic_cast<D&>(dialog);
			self.SliderScrolled(self.GetItemNumberFromControlRef(control));
		});
	}

	template <class D>
	void StepperProc(ControlRef control, ControlPartCode part)
	{
		MPSPluginDialog::RunControlAction([control, part](MPSPluginDialog& dialog) {
			D& self = dynamic_cast<D&>(dialog);
			if (part == kControlUpButtonPart)
				self.UpDownClicked(self.GetItemNumberFromControlRef(control), 1);
			else if (part == kControlDownButtonPart)
				self.UpDownClicked(self.GetItemNumberFromControlRef(control), -1);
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

	// The same as a product's MouseClicked answer for the items above; 0 for others.
	inline int MouseClicked(XPSPluginDialog& dialog, int item)
	{
		int answer = 0;
		ClickCommonItem(dialog, item, answer);
		return answer;
	}

	// The nearest of a 0..1000 slider's positions to a normalised value.
	inline void SetSliderToNearest(XDialogSlider& slider, float fraction)
	{
		slider.SetPos(static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 1000.0f)));
	}

	// Pane i takes the client rectangle of items[i]. Made afresh, every pane
	// shows the input image at level 0; after a resize each keeps its level and
	// its centre within the new limits.
	inline void PlacePanes(XPSPluginDialog& dialog, std::initializer_list<int> items, bool afresh,
						   XMathRectInt<2, int> const& image)
	{
		std::vector<XPSProxy>& panes = dialog.GetProxies();
		if (afresh)
			panes.assign(items.size(), XPSProxy());
		std::size_t i = 0;
		for (int item : items)
		{
			if (i >= panes.size())
				break;
			XPSProxy& pane = panes[i++];
			pane.SetBoundsInClient(dialog.GetPlatformClientBounds(item));
			if (afresh)
			{
				pane.SetOriginalImageBounds(image);
				pane.SetProxyLevel(0);
			}
			else
			{
				pane.SetProxyLevel(pane.GetProxyLevel());
				pane.SetAndClampProxyCentreAtLevel0(pane.GetProxyCentreAtLevel0());
			}
		}
		if (!afresh)
		{
			// The smallest level depends on the panes' size.
			dialog.EnableZoomButtons();
			dialog.SetProxyZoomText();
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
