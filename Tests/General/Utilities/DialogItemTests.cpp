/*
 * Exercises the XDialogItem wrappers for lists, sliders, radio buttons and plain items against
 * controls of the live test window. InDialog runs each body inside the scripted run while the
 * window exists and then presses Return, so DoUI comes back and the fixture can check for toolbox
 * misuse.
 */
#include "DialogTestWindow.h"
#include "XDialogItem.h"

using namespace Wendale::TestSupport;

using namespace Windowing;

namespace
{
	class DialogItems : public DialogTest
	{
	protected:
		// Runs the body inside the live test dialog, then closes it with OK.
		void InDialog(std::function<void(WindowRef)> const& body)
		{
			// Capturing by reference is fine because DoUI, which plays the script, is called below
			// before body goes out of scope.
			_backend.Script({[&] {
				body(Window());
				Input::Return(Window());
			}});
			_dialog.DoUI();
		}

		TestDialog _dialog;
	};
}

TEST_F(DialogItems, ListsSelectTheSecondEntryAndKeepTheirMaximum)
{
	InDialog([](WindowRef window) {
		XDialogList list;
		// Creating the list over popup 203 selects index 1, the second of the three entries.
		list.FinishCreateList(window, 203, {"One", "Two", "Three"});
		EXPECT_EQ(1, list.GetSelectedItemIndex());
		EXPECT_EQ("Two", list.GetSelectedItemString());
		EXPECT_EQ("Two", list.GetItemString(XDialogList::kSelectedItem));
		EXPECT_EQ(3, list.GetItemCount());

		list.SetSelectedItemString("Three");
		EXPECT_EQ(2, list.GetSelectedItemIndex());
		// The match is byte-wise and case-sensitive, so "three" finds nothing and the selection
		// falls to index 0.
		list.SetSelectedItemString("three"); // byte-wise: no match selects the first
		EXPECT_EQ(0, list.GetSelectedItemIndex());

		// A single entry ends up selected, through pinning.
		list.Reset({"Only"});
		EXPECT_EQ(0, list.GetSelectedItemIndex());

		// After Reset to two entries and an insert at 0, the maximum equals the count of 3;
		// appending raises the count to 4 but leaves the maximum at 3.
		list.Reset({"B", "C"});
		list.InsertItem("A", 0);
		EXPECT_EQ("A", list.GetItemString(0));
		EXPECT_EQ(3, GetControlMaximum(list.GetItemPtr()));
		// Appending leaves the maximum alone.
		list.AppendItem("D");
		EXPECT_EQ(4, list.GetItemCount());
		EXPECT_EQ(3, GetControlMaximum(list.GetItemPtr()));
		list.DeleteItem(1);
		EXPECT_EQ("B", list.GetItemString(0));

		// An empty list asserts both on selecting by text and on reading index 0.
		list.DeleteAllItems();
		EXPECT_EQ(0, list.GetItemCount());
		EXPECT_THROW(list.SetSelectedItemString("A"), XAssertionFailedException);
		EXPECT_THROW(list.GetItemString(0), XAssertionFailedException);
	});
}

TEST_F(DialogItems, SlidersWorkIn16BitsAndSingleFloats)
{
	InDialog([](WindowRef window) {
		XDialogSlider slider;
		// Range 0 to 1000: 0.4567 lands on 456, not 457, and 1.5 is pinned to 1000.
		slider.FinishCreateSlider(window, 11, 0, 1000, 10, 100, nullptr, false);
		EXPECT_EQ(1000, slider.GetRange());
		struct
		{
			float fraction;
			int position;
		} const cases[] = {{0.4567f, 456}, {0.57f, 570}, {1.0f, 1000}, {0.0f, 0}, {1.5f, 1000}};
		for (auto const& c : cases)
		{
			slider.SetNormalisedPosition(c.fraction);
			EXPECT_EQ(c.position, slider.GetPos()) << c.fraction;
		}
		slider.SetPos(456);
		EXPECT_FLOAT_EQ(0.456f, slider.GetNormalisedPosition());
		// The slider was made without a buddy, so asking for one asserts.
		EXPECT_THROW(slider.GetBuddy(), XAssertionFailedException);
	});
}

TEST_F(DialogItems, RadioButtonsAndPlainItems)
{
	InDialog([](WindowRef window) {
		XDialogRadioButton check;
		check.FinishCreate(window, 152);
		// With a maximum of 2 and value 2 the button still reads as checked, yet toggling writes 0
		// and SetChecked(true) writes 1.
		SetControl32BitMaximum(check.GetItemPtr(), 2);
		SetControlValue(check.GetItemPtr(), 2);
		EXPECT_TRUE(check.GetChecked());
		check.ToggleChecked();
		EXPECT_EQ(0, GetControlValue(check.GetItemPtr()));
		check.SetChecked(true);
		EXPECT_EQ(1, GetControlValue(check.GetItemPtr()));

		XDialogItem arrows;
		arrows.FinishCreate(window, 18);
		arrows.Disable();
		EXPECT_FALSE(IsControlActive(arrows.GetControlRef()));
		arrows.Enable();
		arrows.Hide();
		EXPECT_FALSE(arrows.GetItemPtr()->visible);
		arrows.Show();
		EXPECT_EQ(18, arrows.GetItemNumber());

		// An item never bound to a control asserts on use, and binding to 99, which is no control
		// of the window, asserts too.
		XDialogItem missing;
		EXPECT_THROW(missing.GetItemPtr(), XAssertionFailedException);
		EXPECT_THROW(missing.GetItemNumber(), XAssertionFailedException);
		EXPECT_THROW(missing.FinishCreate(window, 99), XAssertionFailedException);
	});
}
