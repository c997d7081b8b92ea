#pragma once

#include <vector>

#include "WindowingModel.h"

// What a person does to windows, with the toolbox's meaning, for every backend:
// the scripted one calls these from test steps, the on-screen one from its
// widgets' signals. Each call dispatches at once to the window's handlers.
//
// - A click on an active, visible push button sends its command; on an
//   auto-toggle check box it toggles the value, on an auto-toggle radio button
//   it sets 1, then sends the command.
// - Choosing a pop-up entry sets the value to index + 1, then sends the command.
// - Tracking a slider sets each value and calls the action procedure with the
//   indicator part; releasing it sends its command.
// - Pressing a little-arrows part calls the action procedure once per repeat
//   with that part; the control's own value does not change.
// - Mouse events set the global mouse and post a mouse event.
// - A user resize asks the window for its limits, clamps, posts a
//   bounds-changed event per step and then resize-completed; a single step
//   from a backend is clamped the same way.
// - Return and Escape press the window's default and cancel buttons.
// Nothing happens for a control that is inactive, hidden or disposed.

namespace Windowing
{
	namespace Input
	{
		void Click(ControlRef control);
		void ChoosePopupItem(ControlRef control, int index);
		void TrackSlider(ControlRef control, std::vector<SInt32> const& values, bool release = true);
		void PressArrow(ControlRef control, ControlPartCode part, int repeats = 1);
		// The point is in the window's local coordinates.
		void Mouse(WindowRef window, UInt32 kind, Point local);
		void UserResize(WindowRef window, int width, int height, int liveSteps = 1);
		// The parts of a user resize, for backends that size windows themselves:
		// the window's limits (1 and SHRT_MAX where it does not answer them), the
		// size within them nearest to the one asked for, one step of the resize
		// (to that size: a window is never laid out outside its limits), and its end.
		void SizeLimits(WindowRef window, Point& minimum, Point& maximum);
		void AllowedSize(WindowRef window, int& width, int& height);
		void UserResizeStep(WindowRef window, int width, int height);
		void UserResizeCompleted(WindowRef window);
		void UserMove(WindowRef window, int left, int top);
		// Sends a command event as a button would.
		OSStatus Command(WindowRef window, UInt32 command);
		void Return(WindowRef window);
		void Escape(WindowRef window);
		// Closing by the window's close box: Escape where there is a cancel
		// button, else Return.
		void Close(WindowRef window);
	}
}
