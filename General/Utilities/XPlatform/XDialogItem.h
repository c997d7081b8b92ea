#pragma once

#include <string>
#include <vector>

#include "Carbon.h"

// Handles bound to one control of a dialog window, addressed by number under
// the signature 'WNDL'. An item is made unbound with its dialog and bound once
// the window exists (FinishCreate or one of its forms); it owns nothing, the
// controls belong to the window. Every precondition failure (an item used
// before binding, a control that is not there, a toolbox refusal) fails an
// assertion; showing and hiding ignore the toolbox's status.
class XDialogItem
{
public:
	XDialogItem();

	void FinishCreate(OpaqueWindowPtr* window, int number);
	// Finds the control anew by its number.
	virtual void ReInitialise();

	ControlRef GetItemPtr() const;
	OpaqueWindowPtr* GetDialogPtr() const;
	int GetItemNumber() const;
	// Looks the control up again.
	ControlRef GetControlRef() const;
	void Enable();
	void Disable();
	void Show();
	void Hide();

	// No virtual destructor: items are members of their dialogs, never
	// deleted through this class.

private:
	ControlRef FindControl() const;

	OpaqueWindowPtr* _window;
	ControlRef _control;
	int _number;
};

// A slider. Positions are 16-bit; every slider of the system runs from 0.
class XDialogSlider : public XDialogItem
{
public:
	// Only the minimum and maximum are used.
	void FinishCreateSlider(OpaqueWindowPtr* window, int number, int minimum, int maximum, int tickFrequency,
							int jumpSize, ControlRef buddy, bool buddyOnLeft);
	void SetRange(int minimum, int maximum);
	int GetRange() const;
	int GetPos() const;
	void SetPos(int position);
	// Position / range in single precision.
	float GetNormalisedPosition() const;
	// SetPos (range × fraction in single precision, truncated toward zero).
	void SetNormalisedPosition(float fraction);

	// Not on this platform: they do nothing.
	void SetSelectionRange(int first, int last);
	void ClearSelectionRange();
	void SetTickFrequency(int frequency);
	void SetSpecificTick(int position);
	void ClearTicks();
	void SetBuddy(ControlRef buddy, bool onLeft);
	void SetJumpSize(int size);
	// Not on this platform: always fails an assertion.
	ControlRef GetBuddy() const;
};

// A pop-up button and its menu. Entries are addressed by 0-based index (the
// control's value − 1), except DeleteItem, which takes the menu's 1-based number.
class XDialogList : public XDialogItem
{
public:
	XDialogList();

	void FinishCreateList(OpaqueWindowPtr* window, int number, std::vector<std::string> const& strings);
	void Reset(std::vector<std::string> const& strings);
	// Inserts the strings in order, then selects index 1 (the value is pinned,
	// so a single entry ends up selected).
	void InsertItems(std::vector<std::string> const& strings);
	// Inserts the text so that it lands at the 0-based position; the control's
	// maximum becomes the number of entries.
	void InsertItem(std::string const& text, int position);
	// Appends; the control's maximum is not changed.
	void AddItem(std::string const& text);
	void AppendItem(std::string const& text);
	void DeleteItem(int menuItemNumber);
	void DeleteAllItems();
	int GetItemCount() const;
	void SetSelectedItemIndex(int index);
	int GetSelectedItemIndex() const;
	// The text of entry index; kSelectedItem stands for the selected entry.
	std::string GetItemString(int index) const;
	std::string GetSelectedItemString() const;
	// Selects the first entry equal to the text, byte for byte, else index 0.
	// An empty list fails an assertion.
	void SetSelectedItemString(std::string const& text);

	static constexpr int kSelectedItem = -69;

private:
	MenuRef _menu;
};

// A radio button or a check box.
class XDialogRadioButton : public XDialogItem
{
public:
	bool GetChecked() const;
	void SetChecked(bool checked);
	void ToggleChecked();
};
