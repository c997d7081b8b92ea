#pragma once

// What the products' filter dialogs share over the toolbox.
//
// The control action procedures of a product dialog D: each finds the running
// dialog (a dialog of another class is a bad cast) and passes the control's
// item number to D::SliderScrolled (item), or to D::UpDownClicked (item, +1)
// for a stepper's up arrow (part 20) and (item, -1) for its down arrow (part
// 21); other parts are ignored. They run through RunControlAction, so what
// they throw ends the dialog and reaches the user after the modal loop.
#include <cstddef>
#include <initializer_list>

#include "MPSPluginDialog.h"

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

	// 1 ends the dialog with OK and 2 with Cancel (answer 1); the zoom buttons
	// zoom where every pane can (answer 0); other items do nothing (answer 0).
	inline int MouseClicked(XPSPluginDialog& dialog, int item)
	{
		switch (item)
		{
			case 1:
			case 2:
				dialog.EndPlatformDialog(item == 1);
				return 1;
			case XPSPluginDialog::kZoomInItem:
				if (dialog.CanZoomIn())
					dialog.ZoomIn();
				return 0;
			case XPSPluginDialog::kZoomOutItem:
				if (dialog.CanZoomOut())
					dialog.ZoomOut();
				return 0;
			default:
				return 0;
		}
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
}
