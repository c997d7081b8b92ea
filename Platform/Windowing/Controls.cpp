/*
 * Keeps windows, controls and menus as in-memory models and reports changes to the backend, which
 * draws them. CreateWindowFromDescription copies one window description and its controls into
 * owned objects, registers every control in the shared state, and only then tells the backend
 * about the window. Most setters check the handle, change the model, then call ControlChanged or
 * WindowChanged; most getters answer zero, false or an error for a handle that fails the check.
 * Menu item numbers are one-based, stored in a zero-based vector. RunStandardAlert takes ownership
 * of the heap dialog that MakeAlert creates and frees it.
 */
#include <algorithm>

#include "WindowingState.h"

// Controls, pop-up menus, standard alerts, and windows made from descriptions:
// the calls without platform strings. Their string forms are in
// CarbonStrings.cpp, which each module links for itself.

using namespace Windowing;

namespace
{
	// Only these kinds carry text reachable through SetControlText and GetControlText. Any other
	// kind gives errControlPropertyNotFound.
	bool IsTextKind(OSType kind)
	{
		return kind == kControlKindStaticText || kind == kControlKindHIStaticTextBox ||
			   kind == kControlKindEditUnicodeText;
	}

	void Changed(ControlRef control)
	{
		GetBackend().ControlChanged(control);
	}
}

namespace Windowing
{
	// Exported for the string forms of the calls.
	OSStatus SetControlText(ControlRef control, std::string const& text)
	{
		if (!CheckControl(control, "SetControlData"))
			return errUnknownControl;
		if (!IsTextKind(control->description.kind))
			return errControlPropertyNotFound;
		control->text = text;
		Changed(control);
		return noErr;
	}

	OSStatus GetControlText(ControlRef control, std::string& text)
	{
		if (!CheckControl(control, "GetControlData"))
			return errUnknownControl;
		if (!IsTextKind(control->description.kind))
			return errControlPropertyNotFound;
		text = control->text;
		return noErr;
	}

	OSStatus SetControlTitle(ControlRef control, std::string const& title)
	{
		if (!CheckControl(control, "SetControlTitleWithCFString"))
			return errUnknownControl;
		control->title = title;
		Changed(control);
		return noErr;
	}

	OSStatus SetWindowTitle(WindowRef window, std::string const& title)
	{
		if (!CheckWindow(window, "SetWindowTitleWithCFString"))
			return errInvalidWindowRef;
		window->title = title;
		GetBackend().WindowChanged(window);
		return noErr;
	}

	OSStatus InsertMenuItem(MenuRef menu, std::string const& text, MenuItemIndex after)
	{
		// after is the number of items kept before the new one, from 0 through the count. With 2
		// items, after 2 appends and after 3 fails.
		if (menu == nullptr || after > menu->items.size())
			return errMenuItemNotFound;
		menu->items.insert(menu->items.begin() + after, text);
		return noErr;
	}

	OSStatus CopyMenuItem(MenuRef menu, MenuItemIndex item, std::string& text)
	{
		// item is one-based, so item 1 reads index 0. Item 0, or any item past the count, gives
		// errMenuItemNotFound.
		if (menu == nullptr || item < 1 || item > menu->items.size())
			return errMenuItemNotFound;
		text = menu->items[item - 1u];
		return noErr;
	}

	OSStatus CreateWindowFromDescription(OpaqueIBNibRef const& nib, std::string const& name, WindowRef* window)
	{
		if (window == nullptr)
			return paramErr;
		// Names are matched exactly. If several descriptions share a name, the first one wins.
		auto const description = std::find_if(nib.windows.begin(), nib.windows.end(),
											  [&name](WindowDescription const& w) { return w.name == name; });
		if (description == nib.windows.end())
			return errUnknownWindowName;
		auto made = std::make_unique<OpaqueWindowPtr>();
		made->name = description->name;
		made->title = description->title;
		made->content = description->content;
		made->resizable = description->resizable;
		made->defaultButton = description->defaultButton;
		made->cancelButton = description->cancelButton;
		// The port surface gets the content size: content with left 10 and right 310 gives a width
		// of 300.
		ResizeSurface(made.get(), made->content.right - made->content.left, made->content.bottom - made->content.top);
		State& state = GetState();
		// The first window created records the current thread in the state; later windows leave it
		// unchanged.
		if (state.thread == std::thread::id())
			state.thread = std::this_thread::get_id();
		for (ControlDescription const& c : description->controls)
		{
			auto control = std::make_unique<OpaqueControlRef>();
			control->window = made.get();
			control->description = c;
			control->bounds = c.bounds;
			control->title = c.title;
			control->text = c.text;
			control->minimum = c.minimum;
			control->maximum = c.maximum;
			control->value = Pin(c.value, c.minimum, c.maximum);
			control->active = c.enabled;
			control->visible = c.visible;
			// Only pop-up buttons get a menu, owned by the control. GetControlPopupMenuHandle
			// returns null for every other kind.
			if (c.kind == kControlKindPopupButton)
			{
				control->menu = std::make_unique<OpaqueMenuRef>();
				control->menu->items = c.items;
			}
			// Each control is registered in the shared set before the window is stored, so its
			// handle already passes CheckControl when the backend hears of the window.
			state.controls.insert(control.get());
			made->controls.push_back(std::move(control));
		}
		*window = made.get();
		// The state owns the window; the WindowRef given to the caller points into it.
		state.windows.push_back(std::move(made));
		GetBackend().WindowCreated(*window);
		return noErr;
	}

	OSStatus MakeAlert(Alert const& alert, DialogRef* dialog)
	{
		// The dialog holds a copy of the alert. The caller owns it until RunStandardAlert frees
		// it.
		if (dialog == nullptr)
			return paramErr;
		*dialog = new OpaqueDialogPtr{alert};
		return noErr;
	}
}

OSStatus GetControlByID(WindowRef window, ControlID const* id, ControlRef* control)
{
	// A bad window or a null argument reports errUnknownControl, not errInvalidWindowRef.
	if (!CheckWindow(window, "GetControlByID") || id == nullptr || control == nullptr)
		return errUnknownControl;
	// Only controls whose description carried an ID can match, and both the signature and the id
	// must be equal.
	for (auto const& candidate : window->controls)
		if (candidate->description.hasID && candidate->description.id.signature == id->signature &&
			candidate->description.id.id == id->id)
		{
			*control = candidate.get();
			return noErr;
		}
	return errUnknownControl;
}

OSStatus GetControlID(ControlRef control, ControlID* id)
{
	if (!CheckControl(control, "GetControlID") || id == nullptr)
		return errUnknownControl;
	if (!control->description.hasID)
		return errControlPropertyNotFound;
	*id = control->description.id;
	return noErr;
}

OSStatus GetDialogItemAsControl(DialogRef, SInt16, ControlRef*)
{
	// Dialog items are not backed by controls here: this call always fails, and GetDialogItem
	// fills in zeros and nulls.
	return errUnknownControl;
}

void GetDialogItem(DialogRef, DialogItemIndex, DialogItemType* type, Handle* item, Rect* bounds)
{
	if (type != nullptr)
		*type = 0;
	if (item != nullptr)
		*item = nullptr;
	if (bounds != nullptr)
		*bounds = Rect{0, 0, 0, 0};
}

// Shared body of the activate, deactivate, show and hide calls. The member pointer picks which
// flag to set, so all four run the same check and notification.
static OSStatus SetState(ControlRef control, bool OpaqueControlRef::*state, bool on, char const* call)
{
	if (!CheckControl(control, call))
		return errUnknownControl;
	control->*state = on;
	Changed(control);
	return noErr;
}

OSStatus ActivateControl(ControlRef control)
{
	return SetState(control, &OpaqueControlRef::active, true, "ActivateControl");
}

OSStatus DeactivateControl(ControlRef control)
{
	return SetState(control, &OpaqueControlRef::active, false, "DeactivateControl");
}

Boolean IsControlActive(ControlRef control)
{
	// An unknown control reads as inactive.
	return CheckControl(control, "IsControlActive") && control->active;
}

OSStatus ShowControl(ControlRef control)
{
	return SetState(control, &OpaqueControlRef::visible, true, "ShowControl");
}

OSStatus HideControl(ControlRef control)
{
	return SetState(control, &OpaqueControlRef::visible, false, "HideControl");
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart)
{
	// Focus may only go to a control that belongs to the given window.
	if (!CheckWindow(window, "SetKeyboardFocus") || !CheckControl(control, "SetKeyboardFocus") ||
		control->window != window)
		return errUnknownControl;
	window->focus = control;
	return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* control)
{
	if (!CheckWindow(window, "GetKeyboardFocus") || control == nullptr)
		return errInvalidWindowRef;
	*control = window->focus;
	return noErr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* kind)
{
	if (!CheckControl(control, "GetControlKind") || kind == nullptr)
		return errUnknownControl;
	kind->signature = kControlKindSignatureApple;
	kind->kind = control->description.kind;
	return noErr;
}

void Draw1Control(ControlRef control)
{
	if (CheckControl(control, "Draw1Control"))
	{
		// drawCount counts draw requests for this control, and Changed lets the backend follow the
		// model.
		++control->drawCount;
		Changed(control);
	}
}

void DrawControls(WindowRef window)
{
	if (!CheckWindow(window, "DrawControls"))
		return;
	// Counts the draw on the window and on each of its controls, then notifies the backend once
	// for the whole window rather than once per control.
	++window->controlsDrawn;
	for (auto const& control : window->controls)
		++control->drawCount;
	GetBackend().WindowChanged(window);
}

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
	// For an unknown control, the rectangle is returned as it was passed in.
	if (!CheckControl(control, "GetControlBounds") || bounds == nullptr)
		return bounds;
	*bounds = control->bounds;
	return bounds;
}

void MoveControl(ControlRef control, SInt16 left, SInt16 top)
{
	if (!CheckControl(control, "MoveControl"))
		return;
	Rect& b = control->bounds;
	// Right and bottom are computed before left and top are overwritten, so the size is kept. Left
	// 20, top 10, right 120, bottom 60 moved to (50, 5) ends at right 150, bottom 55.
	b.right = static_cast<SInt16>(left + (b.right - b.left));
	b.bottom = static_cast<SInt16>(top + (b.bottom - b.top));
	b.left = left;
	b.top = top;
	Changed(control);
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height)
{
	if (!CheckControl(control, "SizeControl"))
		return;
	// The top-left corner stays fixed, and only right and bottom move.
	control->bounds.right = static_cast<SInt16>(control->bounds.left + width);
	control->bounds.bottom = static_cast<SInt16>(control->bounds.top + height);
	Changed(control);
}

void SetControl32BitMinimum(ControlRef control, SInt32 minimum)
{
	if (!CheckControl(control, "SetControl32BitMinimum"))
		return;
	control->minimum = minimum;
	// The current value is set again through SetValuePinned against the new bound.
	// SetControl32BitMaximum does the same.
	SetValuePinned(control, control->value);
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum)
{
	if (!CheckControl(control, "SetControl32BitMaximum"))
		return;
	control->maximum = maximum;
	SetValuePinned(control, control->value);
}

SInt32 GetControl32BitMinimum(ControlRef control)
{
	return CheckControl(control, "GetControl32BitMinimum") ? control->minimum : 0;
}

SInt32 GetControl32BitMaximum(ControlRef control)
{
	return CheckControl(control, "GetControl32BitMaximum") ? control->maximum : 0;
}

SInt16 GetControlMinimum(ControlRef control)
{
	// The 16-bit forms narrow the 32-bit fields with a plain cast, so a value of 70000 reads as
	// 4464.
	return static_cast<SInt16>(GetControl32BitMinimum(control));
}

SInt16 GetControlMaximum(ControlRef control)
{
	return static_cast<SInt16>(GetControl32BitMaximum(control));
}

SInt16 GetControlValue(ControlRef control)
{
	return static_cast<SInt16>(GetControl32BitValue(control));
}

void SetControlValue(ControlRef control, SInt16 value)
{
	SetControl32BitValue(control, value);
}

SInt32 GetControl32BitValue(ControlRef control)
{
	// Reports under the GetControlValue name, since the 16-bit form calls through here.
	return CheckControl(control, "GetControlValue") ? control->value : 0;
}

void SetControl32BitValue(ControlRef control, SInt32 value)
{
	if (CheckControl(control, "SetControlValue"))
		SetValuePinned(control, value);
}

MenuRef GetControlPopupMenuHandle(ControlRef control)
{
	return CheckControl(control, "GetControlPopupMenuHandle") ? control->menu.get() : nullptr;
}

ControlActionUPP NewControlActionUPP(ControlActionProcPtr procedure)
{
	// A UPP is the procedure pointer itself, so there is nothing to allocate or dispose of.
	return procedure;
}

void DisposeControlActionUPP(ControlActionUPP)
{
}

void SetControlAction(ControlRef control, ControlActionUPP action)
{
	if (CheckControl(control, "SetControlAction"))
		control->action = action;
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item)
{
	// Item numbers that are zero or past the count are ignored without an error.
	if (menu != nullptr && item >= 1 && item <= menu->items.size())
		menu->items.erase(menu->items.begin() + (item - 1));
}

UInt16 CountMenuItems(MenuRef menu)
{
	// The item count is narrowed to UInt16, and a null menu counts as empty.
	return menu != nullptr ? static_cast<UInt16>(menu->items.size()) : 0;
}

OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP, DialogItemIndex* itemHit)
{
	if (alert == nullptr)
		return paramErr;
	// From here on the dialog is freed when the call returns, so the caller must not use alert
	// afterwards.
	std::unique_ptr<OpaqueDialogPtr> const owned(alert);
	State& state = GetState();
	++state.busy;
	// hit starts as the default button. That is the value reported if the lambda does not reach
	// its assignment.
	DialogItemIndex hit = alert->alert.defaultButton;
	CallAcrossBoundary("an alert", [&] { hit = GetBackend().RunAlert(alert->alert); });
	--state.busy;
	alert->alert.hit = hit;
	// A copy of the finished alert, with the item that was hit, is appended to the state's alert
	// list before Collect runs.
	state.alerts.push_back(alert->alert);
	Collect();
	if (itemHit != nullptr)
		*itemHit = hit;
	return noErr;
}
