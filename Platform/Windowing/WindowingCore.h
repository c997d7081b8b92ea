#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "WindowingModel.h"

// The one windowing state of the process and the backends that show it.
//
// The core keeps every rule the dialogs rely on (value pinning, pop-up
// numbering, handler order, modal loops, deferred disposal, the port, the
// global mouse); a backend only shows the state and feeds input. Three exist:
// - the standard-error backend, installed by default: a run without a window
//   writes each modal window's texts and each alert to standard error and
//   answers them at once (Escape's button, else Return's; an alert's cancel
//   button, else its default), so nothing waits for a window nobody sees;
// - the scripted backend (ScriptedBackend.h), for tests;
// - the on-screen backend over Qt Widgets (QtBackend.h), which the host
//   program installs where a person asked for a window and a display exists.

namespace Windowing
{
	class Backend
	{
	public:
		virtual ~Backend();

		// One turn of the modal loop of the window: feeds input, which the core
		// dispatches. False when no input can come any more: the loop then ends.
		// A backend that waits for a person waits without using the processor,
		// and also returns once the loop's wake descriptor (WakeDescriptor) is
		// readable, so that the loop asks its stop check.
		virtual bool Pump(WindowRef window) = 0;
		// Shows the alert modally and answers the button hit.
		virtual DialogItemIndex RunAlert(Alert const& alert) = 0;

		// Notifications of changes the backend may show.
		virtual void WindowCreated(WindowRef) {}
		virtual void WindowChanged(WindowRef) {} // shown, hidden, moved, sized, retitled
		virtual void WindowDisposed(WindowRef) {}
		virtual void ControlChanged(ControlRef) {}
		virtual void PortDamaged(WindowRef, Rect const&) {}
		virtual void CursorChanged(ThemeCursor) {}
		virtual void LoopStarted(WindowRef) {}
		virtual void LoopQuit(WindowRef) {}

		// The screens' rectangles in global coordinates, the main one first.
		virtual std::vector<Rect> Screens() const;
	};

	// Installs a backend (null restores the standard-error one); answers the previous one.
	Backend* SetBackend(Backend* backend);
	Backend& GetBackend();
	// True when the installed backend shows real windows to a person.
	bool IsOnScreen();
	void SetOnScreen(bool onScreen);
	// Whether the standard-error backend answers a note or caution alert that asks
	// nothing (it has no cancel button) without writing it: a run asked to be quiet
	// shows no warnings. Stop alerts (errors) and questions are written all the same.
	bool NoticesQuiet();
	void SetNoticesQuiet(bool quiet);

	// Asked after every turn of a modal loop; once it answers true (the program was
	// asked to stop, by a signal), each open window is closed once from the innermost
	// out, as by its close box: a dialog ends the way its Cancel button ends it. Empty:
	// never asked.
	void SetStopCheck(std::function<bool()> check);
	// Wakes a modal loop that waits for input, so that it asks the stop check at
	// once; whoever makes the check answer true calls it. Safe in a signal handler
	// and from any thread; does nothing before the first SetStopCheck or
	// WakeDescriptor.
	void WakeModalLoop();
	// The read end of the loops' wake pipe (made on first use, on the windows'
	// thread): readable after WakeModalLoop until DrainWakes empties it.
	int WakeDescriptor();
	void DrainWakes();

	// Where descriptions are read from instead of the bundle's resources; empty
	// restores the bundle's.
	void SetDescriptionFolder(std::string const& folder);
	std::string const& GetDescriptionFolder();
	// Reads a description file; answers the status (0, or non-zero with the
	// reason in the message).
	OSStatus LoadDescriptions(std::string const& path, OpaqueIBNibRef& nib, std::string& message);

	// An exception that escaped a handler or action procedure into the toolbox:
	// the core caught it at its boundary, ended the loop and throws this after it.
	class ToolboxBoundaryViolation : public std::runtime_error
	{
	public:
		using std::runtime_error::runtime_error;
	};

	// Misuse of the toolbox seen by the core (a disposed window used, an
	// exception at the boundary, a loop that starved). Tests fail on them.
	std::vector<std::string> const& Violations();
	void RecordViolation(std::string const& what);

	// Every live window, oldest first (disposed ones not yet freed included).
	std::vector<WindowRef> Windows();
	bool IsLiveWindow(WindowRef window);
	bool IsLiveControl(ControlRef control);
	// The newest visible window, or null.
	WindowRef FrontWindow();
	WindowRef FindWindow(std::string const& name);
	ControlRef FindControl(WindowRef window, SInt32 id);
	// The installed backend's screens.
	std::vector<Rect> Screens();
	// True while the window exists and is not disposed.
	bool IsOpenWindow(WindowRef window);
	ThemeCursor CurrentCursor();
	int CursorSetCount();
	// Every alert run since the last Reset, with its answer.
	std::vector<Alert> const& Alerts();
	// The depth of running modal loops.
	int LoopDepth();

	// Frees every window and forgets all state but the backend: a fresh start
	// for a test.
	void Reset();

	// Port drawing, for the host's display callback: the current port's pixel
	// at local (x, y), clipped to the content. Damage tells the backend.
	void PortPut(GrafPtr port, int x, int y, RGB8 colour);
	void PortDamage(GrafPtr port, Rect const& area);
	WindowRef GetWindowFromPort(GrafPtr port);

	// Number texts for controls, always in the C locale.
	std::string FormatInteger(long value);
}
