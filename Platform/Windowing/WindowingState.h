#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "WindowingCore.h"

// The core's private state and helpers, shared by its source files.

namespace Windowing
{
	struct LoopFrame
	{
		WindowRef window;
		bool quit;
		bool stopped = false; // cancelled because the program was asked to stop
	};

	struct State
	{
		std::vector<std::unique_ptr<OpaqueWindowPtr>> windows;
		std::set<ControlRef> controls;
		std::vector<std::unique_ptr<OpaqueEventHandlerRef>> handlers;
		std::vector<LoopFrame> loops;
		int busy = 0; // dispatches and loops running: disposal waits for 0
		GrafPtr port = nullptr;
		Point mouse = {0, 0};
		ThemeCursor cursor = kThemeArrowCursor;
		int cursorSets = 0;
		std::vector<std::string> violations;
		std::vector<Alert> alerts;
		std::string descriptionFolder;
		std::string boundaryFailure; // an exception caught at the boundary, thrown after the loop
		Backend* backend = nullptr;
		bool onScreen = false;
		bool noticesQuiet = false;
		std::function<bool()> stopCheck;
		std::thread::id thread; // of the first window: every call must come from it
	};

	State& GetState();

	// Validity checks of references handed in; a failure is recorded as a
	// violation naming the call.
	bool CheckWindow(WindowRef window, char const* call);
	bool CheckControl(ControlRef control, char const* call);

	// Calls a procedure of the dialogs' code, catching whatever it throws: the
	// exception is recorded, the innermost loop ends and RunAppModalLoopForWindow
	// throws ToolboxBoundaryViolation after it.
	void CallAcrossBoundary(char const* what, std::function<void()> const& call);

	// Sends an event to the window's handlers, newest first, until one handles it.
	OSStatus Dispatch(WindowRef window, OpaqueEventRef& event);
	OSStatus SendCommand(WindowRef window, UInt32 command);
	// Frees disposed windows once no loop or dispatch runs.
	void Collect();

	SInt32 Pin(SInt32 value, SInt32 minimum, SInt32 maximum);
	void SetValuePinned(ControlRef control, SInt32 value);
	void ResizeSurface(WindowRef window, int width, int height);
	void SetContentRect(WindowRef window, Rect const& content, UInt32 attributes);
}
