/*
 * Drives XDialog through TestDialog in the scripted backend: failures thrown from a command
 * handler or a control action, ending a dialog, text and number items, item operations and missing
 * descriptions. Control actions are plain function pointers, so Action reaches the running dialog
 * and the body under test through the globals gRunning and gActionBody. The fixture sets gRunning
 * when it is built and installs Action on controls 11 and 18 from initialise, which TestDialog
 * runs after FinishDialogInitialisation. Each script runs inside DoUI while the window is live,
 * and every run must leave no window, no loop and no dialog pointer behind.
 */
#include <locale>
#include <stdexcept>

#include "DialogTestWindow.h"
#include "MOSStatusException.h"

using namespace Wendale::TestSupport;

using namespace Windowing;

namespace
{
	// Set by each fixture's constructor and read by Action, which cannot capture state.
	TestDialog* gRunning = nullptr;
	std::function<void()> gActionBody;

	void Action(ControlRef, ControlPartCode)
	{
		// CallControlAction runs the body for the running dialog; as the tests below expect, a
		// throw there ends that dialog and is raised later by DoUI.
		XDialog::CallControlAction(gRunning, gActionBody);
	}

	class DialogBase : public DialogTest
	{
	protected:
		DialogBase()
		{
			gRunning = &_dialog;
			_dialog.initialise = [this] {
				// Both actions are installed only once the window's controls exist, which is why
				// this runs from initialise and not from the constructor.
				SetControlAction(_dialog.GetControlRef(11), NewControlActionUPP(&Action));
				SetControlAction(_dialog.GetControlRef(18), NewControlActionUPP(&Action));
			};
		}

		TestDialog _dialog;
	};

	// what names the case in messages, raise throws it, text is the expected start of the error
	// string, and bug is the expected IsABugIfItReachesTopLevelHandler value.
	struct Failure
	{
		char const* what;
		std::function<void()> raise;
		char const* text;
		bool bug;
	};

	std::vector<Failure> const& Failures()
	{
		// A std::exception becomes "Unexpected error: " plus its what(), a non-exception value
		// gets the unknown-kind text, and only the failed assertion counts as a bug.
		static std::vector<Failure> const failures = {
			{"an error", [] { throw XExceptionWithString("disk full"); }, "disk full", false},
			{"an assertion", [] { XASSERT(false); }, "An assertion failed.", true},
			{"a standard exception", [] { throw std::runtime_error("bad cast"); }, "Unexpected error: bad cast", false},
			{"anything else", [] { throw 7; }, "Unexpected error of an unknown kind", false},
		};
		return failures;
	}

	// Runs the already scripted dialog and expects the failure to come out of DoUI as an
	// XException whose text starts with failure.text; the cleanup checks run whether or not it was
	// raised.
	void ExpectRaised(TestDialog& dialog, Failure const& failure, char const* where)
	{
		try
		{
			dialog.DoUI();
			ADD_FAILURE() << failure.what << " from " << where << " was not raised";
		}
		catch (XException const& raised)
		{
			// find returning 0 checks only a prefix, so an assertion's trailing file and line do
			// not matter.
			EXPECT_EQ(0u, raised.GetErrorString().find(failure.text)) << where << ": " << raised.GetErrorString();
			EXPECT_EQ(failure.bug, raised.IsABugIfItReachesTopLevelHandler()) << failure.what << " from " << where;
		}
		// The window is gone and the loop over.
		EXPECT_TRUE(Windows().empty()) << where;
		EXPECT_EQ(0, LoopDepth());
		EXPECT_EQ(nullptr, dialog.GetDialogPtr());
	}
}

TEST_F(DialogBase, WhatAHandlerOrActionThrowsEndsTheDialogAndIsRaisedByDoUI)
{
	for (Failure const& failure : Failures())
	{
		gActionBody = failure.raise;
		// Called for every command except 'OK  ', which TestDialog handles itself.
		_dialog.onCommand = [&failure](UInt32) -> OSStatus {
			failure.raise();
			return noErr;
		};
		// Starts at eventNotHandledErr so that the later noErr proves the dispatch really returned
		// a value after the handler threw.
		OSStatus answered = eventNotHandledErr;
		_backend.Script({[&] { answered = Input::Command(Window(), MakeFourCharCode("ZIN ")); }});
		ExpectRaised(_dialog, failure, "the handler");
		// The handler that ended the dialog left nothing for the toolbox to do.
		EXPECT_EQ(noErr, answered);

		// Same failure, this time raised from the action installed on slider 11.
		_backend.Script({[&] { Input::TrackSlider(Control(11), {300}, false); }});
		ExpectRaised(_dialog, failure, "a slider action");
		_backend.Script({[&] { Input::PressArrow(Control(18), kControlUpButtonPart); }});
		ExpectRaised(_dialog, failure, "a stepper action");
	}
}

// The action throws "first", and then the command sent on release throws "second"; DoUI raises
// only the latter.
TEST_F(DialogBase, TheLastCaptureWinsAndAHolderIsEmptiedByTheNextRun)
{
	gActionBody = [] { throw XExceptionWithString("first"); };
	_dialog.onCommand = [](UInt32) -> OSStatus { throw XExceptionWithString("second"); };
	// The action ends the dialog; releasing the slider still sends its command.
	_backend.Script({[&] { Input::TrackSlider(Control(11), {300}); }});
	// The inner catch checks the text and rethrows so that EXPECT_THROW still sees an XException.
	EXPECT_THROW(
		try { _dialog.DoUI(); } catch (XException const& e) {
			EXPECT_EQ(0u, e.GetErrorString().find("second"));
			throw;
		},
		XException);
	// A later run that ends with OK raises nothing old.
	_backend.Script({[&] { Input::Return(Window()); }});
	// Return presses the default button, which sends 'OK  ', so ok is set and DoUI returns true.
	EXPECT_TRUE(_dialog.DoUI());
}

TEST_F(DialogBase, EndingTwiceOrBeforeAWindowDoesNothingAndThePortIsRestored)
{
	// No window exists yet, so this must neither throw nor leave the dialog marked as ended.
	_dialog.EndPlatformDialog(false);
	// Any distinct non-null pointer works as a marker here: DoUI switches the port to its window
	// and must put this exact value back.
	GrafPtr const before = reinterpret_cast<GrafPtr>(&_dialog);
	SetPort(before);
	_backend.Script({[&] {
		SetPortWindowPort(Window());
		_dialog.EndPlatformDialog(true);
		// The second end, with the opposite value, must change nothing.
		_dialog.EndPlatformDialog(false);
		// Ended: quit and hidden, disposed only once the loop has returned.
		EXPECT_FALSE(Window() == nullptr);
		EXPECT_FALSE(Windows().front()->visible);
	}});
	_dialog.DoUI();
	EXPECT_TRUE(Windows().empty());
	GrafPtr after = nullptr;
	GetPort(&after);
	EXPECT_EQ(before, after);
	// Clears the marker so that no later test starts with a port pointing at this fixture.
	SetPort(nullptr);
}

// With a global locale that uses ',' for decimals and '.' for thousands, numbers must still be
// written and parsed in the C locale: 1234567 is written without grouping, and "1.000" is not read
// as 1000.
TEST_F(DialogBase, TextsGoToTextDataOrTitlesByKindAndNumbersReadInTheCLocale)
{
	struct CommaDecimals : std::numpunct<char>
	{
		char do_decimal_point() const override { return ','; }
		char do_thousands_sep() const override { return '.'; }
		std::string do_grouping() const override { return "\3"; }
	};
	// locale::global returns the previous global locale, which is put back once the dialog has
	// returned.
	std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
	_backend.Script({[&] {
		// Number 16 is a static text, 17 an edit text, 20 a text box, and 1 a button, so the
		// button's title changes, not its text.
		_dialog.SetDialogItemText(16, "static");
		_dialog.SetDialogItemText(17, "edit");
		_dialog.SetDialogItemText(20, "box");
		_dialog.SetDialogItemText(1, "Done");
		EXPECT_EQ("static", Control(16)->text);
		EXPECT_EQ("edit", Control(17)->text);
		EXPECT_EQ("box", Control(20)->text);
		EXPECT_EQ("Done", Control(1)->title);
		// Setting the text redraws the control once.
		EXPECT_EQ(1, Control(16)->drawCount);

		_dialog.SetDialogItemInteger(16, 1234567);
		EXPECT_EQ("1234567", Control(16)->text);
		EXPECT_EQ("1234567", _dialog.GetXStringFromDialogItem(16));
		struct
		{
			char const* text;
			int value;
		} const numbers[] = {{"12", 12},   {"-7", -7}, {"12a", 0},         {"", 0},
							 {"1.000", 0}, {" 5", 0},  {"99999999999", 0}, {"2147483647", 2147483647}};
		for (auto const& n : numbers)
		{
			_dialog.SetDialogItemText(17, n.text);
			EXPECT_EQ(n.value, _dialog.GetIntFromDialogItem(17)) << '"' << n.text << '"';
		}
		Input::Return(Window());
	}});
	_dialog.DoUI();
	std::locale::global(previous);
}

TEST_F(DialogBase, ItemOperationsReachTheirControls)
{
	_backend.Script({[&] {
		_dialog.DisableItem(5);
		EXPECT_FALSE(Control(5)->active);
		_dialog.EnableItem(5);
		EXPECT_TRUE(Control(5)->active);
		_dialog.HideItem(20);
		EXPECT_FALSE(Control(20)->visible);
		_dialog.ShowItem(20);
		_dialog.SetItemFocus(17);
		EXPECT_EQ(Control(17), _dialog.GetItemFocus());
		EXPECT_EQ(152, _dialog.GetItemNumberFromControlRef(Control(152)));

		// Control 11's frame comes back as its left corner (130, 30) and its extents (200, 20).
		XMathRect<2, int> const bounds = _dialog.GetPlatformClientBounds(11);
		EXPECT_EQ(MakeVector<int>(130, 30), bounds.GetLeft());
		EXPECT_EQ(MakeVector<int>(200, 20), bounds.GetExtents());
		// A number that is no control yields an empty rectangle.
		EXPECT_EQ(MakeVector<int>(0, 0), _dialog.GetPlatformClientBounds(77).GetExtents());

		// A toolbox Point is {v, h}, so {25, 40} is reported as the horizontal-first vector (40,
		// 25).
		Input::Mouse(Window(), kEventMouseMoved, Point{25, 40});
		EXPECT_EQ(MakeVector<int>(40, 25), _dialog.GetCursorPosition());

		Rect const area = {1, 2, 3, 4};
		// The rectangle runs from (left 2, top 1) to (right 4, bottom 3), which in a toolbox Rect
		// {top, left, bottom, right} is {1, 2, 3, 4}: top 1 and right 4 are checked.
		_dialog.InvalidatePlatformRect(XMathRectInt<2, int>(MakeVector<int>(2, 1), MakeVector<int>(4, 3)), true);
		ASSERT_EQ(1u, Window()->invalidations.size());
		EXPECT_EQ(area.top, Window()->invalidations[0].top);
		EXPECT_EQ(area.right, Window()->invalidations[0].right);
		_dialog.RepaintDialog();
		EXPECT_EQ(1, Window()->controlsDrawn);

		// Asking for a control number the window lacks is an assertion failure, as is SetSelected
		// on item 1.
		EXPECT_THROW(_dialog.GetControlRef(77), XAssertionFailedException);
		EXPECT_THROW(_dialog.SetSelected(1), XAssertionFailedException);
		Input::Return(Window());
	}});
	EXPECT_TRUE(_dialog.DoUI());
	// After DoUI returns, the window is gone, so even a number that existed asserts.
	EXPECT_THROW(_dialog.GetControlRef(1), XAssertionFailedException);
}

// A missing folder fails when DoUI loads its description; after the folder is restored, the file
// loads and only the unknown window name fails.
TEST_F(DialogBase, AMissingDescriptionOrWindowIsAPlatformError)
{
	SetDescriptionFolder("/nonexistent");
	EXPECT_THROW(_dialog.DoUI(), MOSStatusException);
	SetDescriptionFolder(DIALOG_TEST_DESCRIPTIONS);
	MNIBLoader const loader(nullptr, "TestWindows");
	EXPECT_THROW(loader.GetWindow("Nowhere"), MOSStatusException);
}
