/*
 * Drives the scripted input helpers against the Every Control window and checks what reaches its
 * handler. It covers click values and commands, slider and arrow actions, the global mouse, and
 * user resizes and moves held to the limits the handler answers. Record writes each event into the
 * fixture's Seen as text. Action appends to a file-level list that the fixture clears.
 */
#include <string>
#include <vector>

#include "WindowingFixture.h"

using namespace Wendale::TestSupport;

using namespace Windowing;

namespace
{
	// Holds what Record writes: the event log and the sizes it answers, as (v, h). Setting
	// answerLimits to false makes Record decline limit requests.
	struct Seen
	{
		std::vector<std::string> events;
		Point minimum = {0, 0};
		Point maximum = {0, 0};
		bool answerLimits = true;
	};

	std::string Name(UInt32 code)
	{
		return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
						   static_cast<char>(code)};
	}

	// Commands are logged by their code alone. Bounds changes are logged with their attribute bits
	// as a number. Limit requests are logged as class and kind after being answered. A declined
	// limit request returns eventNotHandledErr and is not logged.
	OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
	{
		Seen& seen = *static_cast<Seen*>(data);
		UInt32 const kind = GetEventKind(event);
		std::string text = Name(GetEventClass(event)) + " " + std::to_string(kind);
		if (GetEventClass(event) == kEventClassCommand)
		{
			HICommand command = {};
			GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
							  &command);
			text = Name(command.commandID);
		}
		else if (GetEventClass(event) == kEventClassWindow && kind == kEventWindowBoundsChanged)
		{
			UInt32 attributes = 0;
			GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr,
							  &attributes);
			text += " attributes " + std::to_string(attributes);
		}
		else if (kind == kEventWindowGetMinimumSize || kind == kEventWindowGetMaximumSize)
		{
			if (!seen.answerLimits)
				return eventNotHandledErr;
			Point const size = kind == kEventWindowGetMinimumSize ? seen.minimum : seen.maximum;
			SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
		}
		seen.events.push_back(text);
		return noErr;
	}

	std::vector<std::string> actions;
	// Logs as id:part@value, so entries from the slider (11) and the arrows (18) can be told
	// apart.
	void Action(ControlRef control, ControlPartCode part)
	{
		ControlID id = {};
		GetControlID(control, &id);
		actions.push_back(std::to_string(id.id) + ":" + std::to_string(part) + "@" +
						  std::to_string(GetControlValue(control)));
	}

	class WindowingInput : public WindowingTest
	{
	protected:
		// Clears actions, then opens Every Control and installs Record with _seen as user data.
		// The count 7 must match types. The window is shown last, so all input reaches a visible
		// window.
		WindowingInput()
		{
			actions.clear();
			_window = Open();
			static EventTypeSpec const types[] = {{kEventClassCommand, kEventCommandProcess},
												  {kEventClassMouse, kEventMouseDown},
												  {kEventClassMouse, kEventMouseUp},
												  {kEventClassWindow, kEventWindowBoundsChanged},
												  {kEventClassWindow, kEventWindowResizeCompleted},
												  {kEventClassWindow, kEventWindowGetMinimumSize},
												  {kEventClassWindow, kEventWindowGetMaximumSize}};
			InstallEventHandler(GetWindowEventTarget(_window), &Record, 7, types, &_seen, nullptr);
			ShowWindow(_window);
		}
		~WindowingInput() override { DisposeWindow(_window); }

		WindowRef _window;
		Seen _seen;
	};
}

TEST_F(WindowingInput, ClicksSetTheirOwnValueThenSendTheCommand)
{
	ControlRef const check = FindControl(_window, 152);
	ControlRef const radio = FindControl(_window, 153);
	// A check box toggles on each click, while the radio stays at 1 on its second click. Every
	// click still sends its command, hence two AUTO and two PREV.
	Input::Click(check);
	EXPECT_EQ(1, GetControlValue(check));
	Input::Click(check);
	EXPECT_EQ(0, GetControlValue(check));
	Input::Click(radio);
	Input::Click(radio);
	EXPECT_EQ(1, GetControlValue(radio));
	// Choosing item 2 gives value 3: the item index counts from 0 and the value from 1.
	Input::ChoosePopupItem(FindControl(_window, 203), 2);
	EXPECT_EQ(3, GetControlValue(FindControl(_window, 203)));
	Input::Return(_window);
	Input::Escape(_window);
	EXPECT_EQ((std::vector<std::string>{"AUTO", "AUTO", "PREV", "PREV", "MAKE", "OK  ", "CANC"}), _seen.events);

	// Inactive and hidden controls take no clicks.
	_seen.events.clear();
	// The deactivated check box takes no click, and with control 1 hidden, Return sends nothing.
	// The events stay empty and the value stays 0.
	DeactivateControl(check);
	Input::Click(check);
	ActivateControl(check);
	HideControl(FindControl(_window, 1));
	Input::Return(_window);
	EXPECT_TRUE(_seen.events.empty());
	EXPECT_EQ(0, GetControlValue(check));
}

TEST_F(WindowingInput, SlidersCallTheirActionWhileTrackedAndSendTheirCommandOnRelease)
{
	ControlRef const slider = FindControl(_window, 11);
	ControlRef const arrows = FindControl(_window, 18);
	SetControlAction(slider, NewControlActionUPP(&Action));
	SetControlAction(arrows, NewControlActionUPP(&Action));
	// With false, the track sends its actions but no command. 2000 is logged as 1000, the value
	// pinned to the slider's limit. The next track, using the default, ends with PROC.
	Input::TrackSlider(slider, {100, 2000}, false);
	EXPECT_TRUE(_seen.events.empty());
	Input::TrackSlider(slider, {300});
	// Two presses of the up arrow give two part-20 entries and the down arrow one part-21 entry;
	// the arrows' value stays 0.
	Input::PressArrow(arrows, kControlUpButtonPart, 2);
	Input::PressArrow(arrows, kControlDownButtonPart);
	EXPECT_EQ((std::vector<std::string>{"11:129@100", "11:129@1000", "11:129@300", "18:20@0", "18:20@0", "18:21@0"}),
			  actions);
	EXPECT_EQ((std::vector<std::string>{"PROC"}), _seen.events);
}

TEST_F(WindowingInput, MouseEventsSetTheGlobalMouse)
{
	// The points are window-local (v, h). The global mouse adds the window's top-left of 80, 100,
	// so the mouse-up at 31, 41 reads 111, 141.
	Input::Mouse(_window, kEventMouseDown, Point{30, 40});
	Input::Mouse(_window, kEventMouseUp, Point{31, 41});
	Point mouse;
	GetGlobalMouse(&mouse);
	EXPECT_EQ(80 + 31, mouse.v);
	EXPECT_EQ(100 + 41, mouse.h);
	EXPECT_EQ((std::vector<std::string>{"mous 1", "mous 2"}), _seen.events);
}

TEST_F(WindowingInput, UserResizesAskForTheLimitsAndTellEachStep)
{
	_seen.minimum = Point{250, 350}; // (v, h)
	_seen.maximum = Point{500, 600};
	// Asked for 1000 wide and 200 high in 2 steps, the size is held to width 600, the maximum h,
	// and height 250, the minimum v.
	Input::UserResize(_window, 1000, 200, 2);
	Rect bounds;
	GetWindowPortBounds(_window, &bounds);
	EXPECT_EQ(600, bounds.right);
	EXPECT_EQ(250, bounds.bottom);
	// Each step changes the width (and the first the height); then the resize completes.
	std::string const resized =
		"wind 27 attributes " + std::to_string(kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged);
	EXPECT_EQ((std::vector<std::string>{"wind 81", "wind 82", resized, resized, "wind 29"}), _seen.events);
	// A backend's single step is held to the limits as well.
	Input::UserResizeStep(_window, 100, 900);
	GetWindowPortBounds(_window, &bounds);
	EXPECT_EQ(350, bounds.right);
	EXPECT_EQ(500, bounds.bottom);

	// Moves by the user carry the drag bit, moves by the program no user bit.
	_seen.events.clear();
	Input::UserMove(_window, 10, 20);
	// MoveWindow takes h then v, so the port's global left becomes 30 and its top 40.
	MoveWindow(_window, 30, 40, true);
	std::string const userMove =
		"wind 27 attributes " + std::to_string(kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged);
	std::string const programMove = "wind 27 attributes " + std::to_string(kWindowBoundsChangeOriginChanged);
	EXPECT_EQ((std::vector<std::string>{userMove, programMove}), _seen.events);
	GetWindowBounds(_window, kWindowGlobalPortRgn, &bounds);
	EXPECT_EQ(40, bounds.top);
	EXPECT_EQ(30, bounds.left);

	// A window that does not answer its limits can be sized freely.
	_seen.answerLimits = false;
	// With the limits declined, 123 by 45 is taken as it is, even though it is below the minimum
	// answered before.
	Input::UserResize(_window, 123, 45);
	GetWindowPortBounds(_window, &bounds);
	EXPECT_EQ(123, bounds.right);
	EXPECT_EQ(45, bounds.bottom);
}
