#pragma once

#include <functional>
#include <string>

#include "Carbon.h"
#include "XExceptionHolder.h"
#include "XMathRect.h"
#include "XMathVector.h"

// The root of every modal dialog: it holds the dialog's window, addresses its
// controls by number under the signature 'WNDL', offers the item operations
// the dialogs use, and carries an exception raised inside an event handler or
// a control action out of the modal loop, to raise it again from DoUI.
//
// Failures follow three rules: a broken precondition (no window, a control
// that is not there, a toolbox refusal to activate one) fails an assertion; a
// toolbox status when storing a text, opening a description or making a window
// is thrown as MOSStatusException; showing, hiding, focusing, invalidating and
// storing an integer's text ignore their status.
//
// Ending a dialog quits its modal loop first and hides the window; the window
// is disposed only once the loop has returned (RunDialogWindow), and the port
// that was current before the loop is restored then. Nothing thrown by the
// dialogs' code crosses the toolbox: an XException is kept as it is, anything
// else as an XException with its text, and the dialog ends.
class XDialog
{
public:
	XDialog();
	virtual ~XDialog();

	// Creates and shows the window, runs its modal loop and answers the OK flag.
	virtual bool DoUISelf() = 0;
	// The dialog's own event handling.
	virtual OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event) = 0;
	// Ends the modal loop and hides the window, then forgets it. Does nothing
	// when no window is set. The flag is not used here.
	virtual void EndPlatformDialog(bool ok);
	// Marks the rectangle of the window for redrawing; the flag is not used.
	virtual void InvalidatePlatformRect(XMathRectInt<2, int> const& rect, bool erase);

	OpaqueWindowPtr* GetDialogPtr() const;
	void SetDialogPtr(OpaqueWindowPtr* window);
	void FinishDialogInitialisation(OpaqueWindowPtr* window);

	// Empties the stored exception, runs DoUISelf and raises what a handler
	// stored meanwhile; answers the OK flag.
	bool DoUI();
	// The one toolbox event handler of all dialogs; userData is the dialog.
	static OSStatus BaseDialogEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
	// Runs a control action procedure's work for the dialog, capturing as the
	// event handler does.
	static void CallControlAction(XDialog* dialog, std::function<void()> const& action);
	XExceptionHolder& GetStoredException();

	ControlRef GetControlRef(int id) const;
	int GetItemNumberFromControlRef(ControlRef control) const;
	void EnableItem(int id);
	void DisableItem(int id);
	void ShowItem(int id);
	void HideItem(int id);
	void SetItemFocus(int id);
	// The control that has the keyboard focus, or null.
	ControlRef GetItemFocus() const;
	// Static and edit texts take the text as their text data, every other kind
	// as its title; the control is redrawn before a failure is thrown.
	void SetDialogItemText(int id, std::string const& text);
	void SetDialogItemInteger(int id, long value);
	std::string GetXStringFromDialogItem(int id) const;
	// The text read as a decimal integer in the C locale; 0 when it is not one.
	int GetIntFromDialogItem(int id) const;
	void RepaintDialog();
	XMathRect<2, int> GetPlatformClientBounds(int id) const;
	// The control's bounds in window coordinates (axis 0 horizontal); an empty
	// rectangle when the window has no such control.
	static XMathRect<2, int> GetPlatformClientBounds(OpaqueWindowPtr* window, int id);
	// The pointer in the window's coordinates (horizontal, vertical).
	XMathVector<2, int> GetCursorPosition() const;
	static XMathVector<2, int> GetCursorPosition(OpaqueWindowPtr* window);
	// Not available on this platform: always fails an assertion.
	void SetSelected(int id);

protected:
	// Initialises the dialog on the new window, installs BaseDialogEventHandler
	// for the event types, shows the window and runs its modal loop; afterwards
	// (or when a step fails) removes the handler, disposes the window and
	// restores the port that was current.
	void RunDialogWindow(OpaqueWindowPtr* window, EventTypeSpec const* types, ItemCount typeCount,
						 std::function<void()> const& initialise);
	// The same for a dialog that installs its handler itself: prepare gets the
	// handler procedure and does everything up to and including showing the
	// window (a handler it installs goes with the window); then the loop runs.
	void RunDialogWindow(OpaqueWindowPtr* window, std::function<void(EventHandlerUPP)> const& prepare);
	// Reads the command of a command-process event; 0 when it carries none.
	static UInt32 GetCommandOfEvent(EventRef event);

private:
	void CaptureException(XException const& exception);
	template <class Body>
	static OSStatus Capturing(XDialog* dialog, Body const& body);
	void RunWindowLoop(OpaqueWindowPtr* window, std::function<void(EventHandlerUPP, EventHandlerRef&)> const& prepare);

	OpaqueWindowPtr* _window;
	XExceptionHolder _storedException;
	OpaqueWindowPtr* _endedWindow;
};
