/*
 * Binds lightweight handles to a dialog window's controls and wraps the toolbox calls for sliders,
 * pop-up menus and radio buttons. FinishCreate records window and number and calls the virtual
 * ReInitialise, which caches the control; later calls use that cache through GetItemPtr, while
 * GetControlRef looks the control up afresh. The list keeps the pop-up's menu and translates
 * between its own 0-based indices and the toolbox's 1-based menu numbers and control values.
 */
#include "XDialogItem.h"

#include "MStringConversions.h"
#include "XException.h"

namespace
{
	OSType const kDialogSignature = MakeFourCharCode("WNDL");
}

// -1 marks an unbound item; the getters assert it has been replaced.
XDialogItem::XDialogItem() : _window(nullptr), _control(nullptr), _number(-1)
{
}

void XDialogItem::FinishCreate(OpaqueWindowPtr* window, int number)
{
	_window = window;
	_number = number;
	ReInitialise();
}

ControlRef XDialogItem::FindControl() const
{
	XASSERT(_window != nullptr && _number != -1);
	ControlID const id = {kDialogSignature, _number};
	ControlRef control = nullptr;
	// A control found by ID wins; otherwise the number is tried as a dialog item index, and when
	// both fail null is left for the assertion.
	if (GetControlByID(_window, &id, &control) != noErr &&
		GetDialogItemAsControl(reinterpret_cast<DialogRef>(_window), static_cast<SInt16>(_number), &control) != noErr)
		control = nullptr;
	XASSERT(control != nullptr);
	return control;
}

void XDialogItem::ReInitialise()
{
	_control = FindControl();
}

ControlRef XDialogItem::GetItemPtr() const
{
	XASSERT(_control != nullptr);
	return _control;
}

OpaqueWindowPtr* XDialogItem::GetDialogPtr() const
{
	XASSERT(_window != nullptr);
	return _window;
}

int XDialogItem::GetItemNumber() const
{
	XASSERT(_number != -1);
	return _number;
}

ControlRef XDialogItem::GetControlRef() const
{
	return FindControl();
}

void XDialogItem::Enable()
{
	XASSERT(ActivateControl(GetItemPtr()) == noErr);
}

void XDialogItem::Disable()
{
	XASSERT(DeactivateControl(GetItemPtr()) == noErr);
}

void XDialogItem::Show()
{
	ShowControl(GetItemPtr());
}

void XDialogItem::Hide()
{
	HideControl(GetItemPtr());
}

void XDialogSlider::FinishCreateSlider(OpaqueWindowPtr* window, int number, int minimum, int maximum, int, int,
									   ControlRef, bool)
{
	FinishCreate(window, number);
	SetRange(minimum, maximum);
}

void XDialogSlider::SetRange(int minimum, int maximum)
{
	SetControl32BitMinimum(GetItemPtr(), minimum);
	SetControl32BitMaximum(GetItemPtr(), maximum);
}

int XDialogSlider::GetRange() const
{
	return GetControlMaximum(GetItemPtr()) - GetControlMinimum(GetItemPtr());
}

int XDialogSlider::GetPos() const
{
	return GetControlValue(GetItemPtr());
}

void XDialogSlider::SetPos(int position)
{
	// The value is narrowed to 16 bits, so positions beyond the SInt16 range do not keep their
	// value.
	SetControlValue(GetItemPtr(), static_cast<SInt16>(position));
}

float XDialogSlider::GetNormalisedPosition() const
{
	// From 0 to 200 at position 50 this gives 0.25; the minimum is not subtracted from the
	// position.
	return static_cast<float>(GetPos()) / static_cast<float>(GetRange());
}

void XDialogSlider::SetNormalisedPosition(float fraction)
{
	// Range 200 and fraction 0.333 give 66.6, truncated to 66.
	SetPos(static_cast<int>(static_cast<float>(GetRange()) * fraction));
}

void XDialogSlider::SetSelectionRange(int, int)
{
}
void XDialogSlider::ClearSelectionRange()
{
}
void XDialogSlider::SetTickFrequency(int)
{
}
void XDialogSlider::SetSpecificTick(int)
{
}
void XDialogSlider::ClearTicks()
{
}
void XDialogSlider::SetBuddy(ControlRef, bool)
{
}
void XDialogSlider::SetJumpSize(int)
{
}

ControlRef XDialogSlider::GetBuddy() const
{
	XASSERT(false);
	return nullptr;
}

XDialogList::XDialogList() : _menu(nullptr)
{
}

void XDialogList::FinishCreateList(OpaqueWindowPtr* window, int number, std::vector<std::string> const& strings)
{
	FinishCreate(window, number);
	// The menu is fetched before Reset, since every list operation works on _menu.
	_menu = GetControlPopupMenuHandle(GetItemPtr());
	Reset(strings);
}

void XDialogList::Reset(std::vector<std::string> const& strings)
{
	DeleteAllItems();
	InsertItems(strings);
}

void XDialogList::InsertItems(std::vector<std::string> const& strings)
{
	for (size_t i = 0; i < strings.size(); ++i)
		InsertItem(strings[i], static_cast<int>(i));
	SetSelectedItemIndex(1);
}

void XDialogList::InsertItem(std::string const& text, int position)
{
	// The toolbox inserts after the given 1-based item, 0 meaning the front, so 0-based position i
	// lands at index i.
	XASSERT(InsertMenuItemTextWithCFString(_menu, MakeCFStringFromXString(text).Get(),
										   static_cast<MenuItemIndex>(position), 0, 0) == noErr);
	// The maximum follows the count so the value can reach the last entry.
	SetControl32BitMaximum(GetItemPtr(), GetItemCount());
}

void XDialogList::AddItem(std::string const& text)
{
	MenuItemIndex index = 0;
	XASSERT(AppendMenuItemTextWithCFString(_menu, MakeCFStringFromXString(text).Get(), 0, 0, &index) == noErr);
}

void XDialogList::AppendItem(std::string const& text)
{
	AddItem(text);
}

void XDialogList::DeleteItem(int menuItemNumber)
{
	DeleteMenuItem(_menu, static_cast<MenuItemIndex>(menuItemNumber));
}

void XDialogList::DeleteAllItems()
{
	// The count is fixed at the start and item 1 is removed each time, as the rest move up.
	for (int count = GetItemCount(); count > 0; --count)
		DeleteItem(1);
	// Index 0 sets the control's value to 1.
	SetSelectedItemIndex(0);
}

int XDialogList::GetItemCount() const
{
	return static_cast<SInt16>(CountMenuItems(_menu));
}

void XDialogList::SetSelectedItemIndex(int index)
{
	// Control values are 1-based: index 0 is value 1.
	SetControlValue(GetItemPtr(), static_cast<SInt16>(index + 1));
}

int XDialogList::GetSelectedItemIndex() const
{
	return GetControlValue(GetItemPtr()) - 1;
}

std::string XDialogList::GetItemString(int index) const
{
	if (index == kSelectedItem)
		index = GetSelectedItemIndex();
	CFStringRef text = nullptr;
	XASSERT(CopyMenuItemTextAsCFString(_menu, static_cast<MenuItemIndex>(index + 1), &text) == noErr);
	return MakeXStringFromCFString(MSharedCFRef<CFStringRef>(text));
}

std::string XDialogList::GetSelectedItemString() const
{
	return GetItemString(GetSelectedItemIndex());
}

void XDialogList::SetSelectedItemString(std::string const& text)
{
	int const count = GetItemCount();
	// No match leaves index 0; the assertion then fails only for an empty list, where 0 < 0 is
	// false.
	int index = 0;
	for (int i = 0; i < count; ++i)
		if (GetItemString(i) == text)
		{
			index = i;
			break;
		}
	XASSERT(index < count);
	SetSelectedItemIndex(index);
}

bool XDialogRadioButton::GetChecked() const
{
	// Any nonzero value counts as checked.
	return GetControlValue(GetItemPtr()) != 0;
}

void XDialogRadioButton::SetChecked(bool checked)
{
	SetControlValue(GetItemPtr(), checked ? 1 : 0);
}

void XDialogRadioButton::ToggleChecked()
{
	SetChecked(!GetChecked());
}
