/*
 * Turns a person's actions into control values and toolbox events, dispatched at once to the
 * window's handlers. Clicks, pop-up choices, slider tracking and arrow presses pass a usability
 * check, set the value through SetValuePinned, then call the action procedure across the boundary
 * or send the control's command. Resizes ask the window's handlers for minimum and maximum sizes,
 * clamp to them, set the content rectangle step by step and end with a resize-completed event. Any
 * handler or action may dispose the window, so the loops check it again before each step.
 */
#include "WindowingInput.h"

#include <algorithm>
#include <climits>

#include "WindowingState.h"

namespace Windowing
{
	namespace
	{
		// A disposed or invalid control records a violation naming the call; an inactive or hidden
		// one is ignored without one.
		bool Usable(ControlRef control, char const* what)
		{
			return CheckControl(control, what) && control->active && control->visible;
		}

		void CallAction(ControlRef control, ControlPartCode part)
		{
			if (control->action == nullptr)
				return;
			State& state = GetState();
			// Raising busy keeps Collect from freeing a window the action disposes while the
			// action still runs; the Collect after the drop frees it.
			++state.busy;
			CallAcrossBoundary("a control action", [&] { control->action(control, part); });
			--state.busy;
			Collect();
		}

		void SendControlCommand(ControlRef control)
		{
			// A command of 0 means the control sends none.
			if (control->description.command != 0 && IsLiveWindow(control->window))
				SendCommand(control->window, control->description.command);
		}

		bool AskSize(WindowRef window, UInt32 kind, Point& size)
		{
			OpaqueEventRef event;
			event.eventClass = kEventClassWindow;
			event.eventKind = kind;
			SetEventParameter(&event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
			// The size goes in as the default: when no handler answers, it stays as it was, so
			// SizeLimits keeps 1 and SHRT_MAX.
			if (Dispatch(window, event) != noErr)
				return false;
			return GetEventParameter(&event, kEventParamDimensions, typeQDPoint, nullptr, sizeof size, nullptr,
									 &size) == noErr;
		}

	}

	namespace Input
	{
		namespace
		{
			void PressButton(WindowRef window, SInt32 id)
			{
				if (ControlRef const button = FindControl(window, id))
					Click(button);
			}

			// One step of a person's resize, at a size within the limits.
			void ResizeStep(WindowRef window, int width, int height)
			{
				Rect content = window->content;
				// Only the right and bottom move, so the window keeps its top-left corner.
				content.right = static_cast<SInt16>(content.left + width);
				content.bottom = static_cast<SInt16>(content.top + height);
				SetContentRect(window, content, kWindowBoundsChangeUserResize);
			}
		}

		void Click(ControlRef control)
		{
			if (!Usable(control, "Click"))
				return;
			OSType const kind = control->description.kind;
			// Any non-zero value counts as on, so a value of 2 toggles to 0.
			if (control->description.autoToggle && kind == kControlKindCheckBox)
				SetValuePinned(control, control->value == 0 ? 1 : 0);
			else if (control->description.autoToggle && kind == kControlKindRadioButton)
				SetValuePinned(control, 1);
			SendControlCommand(control);
		}

		void ChoosePopupItem(ControlRef control, int index)
		{
			if (!Usable(control, "ChoosePopupItem") || control->menu == nullptr || index < 0 ||
				index >= static_cast<int>(control->menu->items.size()))
				return;
			// The index is 0-based and the value 1-based: index 2 gives value 3.
			SetValuePinned(control, index + 1);
			SendControlCommand(control);
		}

		void TrackSlider(ControlRef control, std::vector<SInt32> const& values, bool release)
		{
			if (!Usable(control, "TrackSlider"))
				return;
			for (SInt32 value : values)
			{
				// The previous value's action may have disposed the control or its window, so each
				// value checks again first.
				if (!IsLiveControl(control) || control->window->disposed)
					return;
				SetValuePinned(control, value);
				CallAction(control, kControlIndicatorPart);
			}
			if (release && IsLiveControl(control) && !control->window->disposed)
				SendControlCommand(control);
		}

		void PressArrow(ControlRef control, ControlPartCode part, int repeats)
		{
			if (!Usable(control, "PressArrow"))
				return;
			for (int i = 0; i < repeats && IsLiveControl(control) && !control->window->disposed; ++i)
				CallAction(control, part);
		}

		void Mouse(WindowRef window, UInt32 kind, Point local)
		{
			if (!CheckWindow(window, "Mouse"))
				return;
			// Point is vertical first: local (h 10, v 20) in content with top 100 and left 50
			// gives global (v 120, h 60).
			Point global = {static_cast<SInt16>(local.v + window->content.top),
							static_cast<SInt16>(local.h + window->content.left)};
			GetState().mouse = global;
			OpaqueEventRef event;
			event.eventClass = kEventClassMouse;
			event.eventKind = kind;
			SetEventParameter(&event, kEventParamMouseLocation, typeQDPoint, sizeof global, &global);
			Dispatch(window, event);
		}

		void SizeLimits(WindowRef window, Point& minimum, Point& maximum)
		{
			// These defaults stand wherever a handler does not answer.
			minimum = Point{1, 1};
			maximum = Point{SHRT_MAX, SHRT_MAX};
			AskSize(window, kEventWindowGetMinimumSize, minimum);
			AskSize(window, kEventWindowGetMaximumSize, maximum);
		}

		void AllowedSize(WindowRef window, int& width, int& height)
		{
			Point minimum, maximum;
			SizeLimits(window, minimum, maximum);
			// With a minimum of 200 and a maximum of 800, a width of 1000 becomes 800 and a width
			// of 50 becomes 200.
			width = std::max<int>(minimum.h, std::min<int>(maximum.h, width));
			height = std::max<int>(minimum.v, std::min<int>(maximum.v, height));
		}

		void UserResizeStep(WindowRef window, int width, int height)
		{
			if (!CheckWindow(window, "UserResizeStep"))
				return;
			AllowedSize(window, width, height);
			// Asking for the limits dispatches to handlers, which may dispose the window, so it is
			// checked again before the step.
			if (IsOpenWindow(window))
				ResizeStep(window, width, height);
		}

		void UserResizeCompleted(WindowRef window)
		{
			if (!CheckWindow(window, "UserResizeCompleted"))
				return;
			OpaqueEventRef completed;
			completed.eventClass = kEventClassWindow;
			completed.eventKind = kEventWindowResizeCompleted;
			Dispatch(window, completed);
		}

		void UserResize(WindowRef window, int width, int height, int liveSteps)
		{
			if (!CheckWindow(window, "UserResize") || !window->resizable)
				return;
			AllowedSize(window, width, height);
			int const startWidth = window->content.right - window->content.left;
			int const startHeight = window->content.bottom - window->content.top;
			int const steps = std::max(liveSteps, 1);
			// Each step moves part of the way: from 400 to 600 in 4 steps gives 450, 500, 550,
			// 600, and the last step always lands exactly on the target.
			for (int step = 1; step <= steps && !window->disposed; ++step)
				ResizeStep(window, startWidth + (width - startWidth) * step / steps,
						   startHeight + (height - startHeight) * step / steps);
			if (!window->disposed)
				UserResizeCompleted(window);
		}

		void UserMove(WindowRef window, int left, int top)
		{
			if (!CheckWindow(window, "UserMove"))
				return;
			Rect content = window->content;
			// The width and height are kept; only the position changes.
			content.right = static_cast<SInt16>(left + (content.right - content.left));
			content.bottom = static_cast<SInt16>(top + (content.bottom - content.top));
			content.left = static_cast<SInt16>(left);
			content.top = static_cast<SInt16>(top);
			SetContentRect(window, content, kWindowBoundsChangeUserDrag);
		}

		OSStatus Command(WindowRef window, UInt32 command)
		{
			return SendCommand(window, command);
		}

		void Return(WindowRef window)
		{
			if (CheckWindow(window, "Return"))
				PressButton(window, window->defaultButton);
		}

		void Escape(WindowRef window)
		{
			if (CheckWindow(window, "Escape"))
				PressButton(window, window->cancelButton);
		}

		void Close(WindowRef window)
		{
			if (!CheckWindow(window, "Close"))
				return;
			// Escape is preferred, so a dialog with a Cancel button closes the way Cancel ends it.
			if (window->cancelButton != 0)
				Escape(window);
			else
				Return(window);
		}
	}
}
