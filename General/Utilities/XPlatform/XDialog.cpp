/*
 * Implements the Carbon side of modal dialogs: a window run in an app-modal loop, controls found
 * by signature and number, and a guard that keeps exceptions out of the toolbox. RunDialogWindow
 * installs BaseDialogEventHandler with the dialog as user data and runs the loop. Handlers and
 * control actions go through Capturing, which stores a thrown exception and ends the dialog.
 * EndPlatformDialog moves the window from _window to _endedWindow, and the guard in RunWindowLoop
 * disposes it once the loop returns, after which DoUI rethrows what was stored.
 */
#include "XDialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "MOSStatusException.h"
#include "MStringConversions.h"
#include "XStringConversions.h"

namespace
{
	OSType const kDialogSignature = MakeFourCharCode("WNDL");

	// These three kinds take their text as static-text data; SetDialogItemText gives every other
	// kind a title instead.
	bool IsTextKind(OSType kind)
	{
		return kind == kControlKindStaticText || kind == kControlKindHIStaticTextBox ||
			   kind == kControlKindEditUnicodeText;
	}
}

XDialog::XDialog() : _window(nullptr), _endedWindow(nullptr)
{
}

XDialog::~XDialog() = default;

void XDialog::EndPlatformDialog(bool)
{
	if (_window == nullptr)
		return;
	OpaqueWindowPtr* const window = _window;
	// _window is cleared before quitting, so a second end, from a nested handler or
	// CaptureException, does nothing; the hidden window waits in _endedWindow for the
	// RunWindowLoop guard.
	_window = nullptr;
	QuitAppModalLoopForWindow(window);
	HideWindow(window);
	_endedWindow = window;
}

void XDialog::InvalidatePlatformRect(XMathRectInt<2, int> const& rect, bool)
{
	Rect const r = MakeRectFromMathRect<Rect>(rect);
	InvalWindowRect(_window, &r);
}

OpaqueWindowPtr* XDialog::GetDialogPtr() const
{
	return _window;
}

void XDialog::SetDialogPtr(OpaqueWindowPtr* window)
{
	_window = window;
}

void XDialog::FinishDialogInitialisation(OpaqueWindowPtr* window)
{
	_window = window;
}

bool XDialog::DoUI()
{
	// Cleared first so an exception left from an earlier run of this dialog is not raised again.
	_storedException.Clear();
	bool const ok = DoUISelf();
	_storedException.RethrowIfHasException();
	return ok;
}

void XDialog::CaptureException(XException const& exception)
{
	// The exception is stored before ending, so it is kept even if ending throws.
	_storedException.SetException(exception);
	try
	{
		EndPlatformDialog(false);
	}
	catch (...)
	{
		// Ending must not fail a dialog that already fails; the window goes with the loop.
		OpaqueWindowPtr* const window = _window;
		_window = nullptr;
		if (window != nullptr)
		{
			QuitAppModalLoopForWindow(window);
			_endedWindow = window;
		}
	}
}

// bad_alloc is caught before std::exception because it derives from it; in the other order the
// memory message would never be chosen.
template <class Body>
OSStatus XDialog::Capturing(XDialog* dialog, Body const& body)
{
	try
	{
		return body();
	}
	catch (XException const& exception)
	{
		dialog->CaptureException(exception);
	}
	catch (std::bad_alloc const&)
	{
		dialog->CaptureException(XExceptionWithString("There is not enough memory to complete the operation"));
	}
	catch (std::exception const& exception)
	{
		dialog->CaptureException(XExceptionWithString(std::string("Unexpected error: ") + exception.what()));
	}
	catch (...)
	{
		dialog->CaptureException(XExceptionWithString("Unexpected error of an unknown kind"));
	}
	// The dialog has ended: nothing is left for the toolbox to do with the event.
	return noErr;
}

OSStatus XDialog::BaseDialogEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData)
{
	XDialog* const dialog = static_cast<XDialog*>(userData);
	// userData is the this pointer that RunDialogWindow passed to InstallEventHandler.
	return Capturing(dialog, [&] { return dialog->DialogEventHandler(callRef, event); });
}

void XDialog::CallControlAction(XDialog* dialog, std::function<void()> const& action)
{
	Capturing(dialog, [&] {
		action();
		return OSStatus(noErr);
	});
}

XExceptionHolder& XDialog::GetStoredException()
{
	return _storedException;
}

ControlRef XDialog::GetControlRef(int id) const
{
	XASSERT(_window != nullptr);
	ControlID const controlID = {kDialogSignature, id};
	ControlRef control = nullptr;
	XASSERT(GetControlByID(_window, &controlID, &control) == noErr);
	return control;
}

int XDialog::GetItemNumberFromControlRef(ControlRef control) const
{
	ControlID id = {};
	XASSERT(GetControlID(control, &id) == noErr);
	return id.id;
}

void XDialog::EnableItem(int id)
{
	XASSERT(ActivateControl(GetControlRef(id)) == noErr);
}

void XDialog::DisableItem(int id)
{
	XASSERT(DeactivateControl(GetControlRef(id)) == noErr);
}

void XDialog::ShowItem(int id)
{
	ShowControl(GetControlRef(id));
}

void XDialog::HideItem(int id)
{
	HideControl(GetControlRef(id));
}

void XDialog::SetItemFocus(int id)
{
	SetKeyboardFocus(_window, GetControlRef(id), -1);
}

ControlRef XDialog::GetItemFocus() const
{
	ControlRef control = nullptr;
	GetKeyboardFocus(_window, &control);
	return control;
}

void XDialog::SetDialogItemText(int id, std::string const& text)
{
	ControlRef const control = GetControlRef(id);
	MSharedCFRef<CFStringRef> const string = MakeCFStringFromXString(text);
	ControlKind kind = {};
	GetControlKind(control, &kind);
	OSStatus status;
	if (IsTextKind(kind.kind))
	{
		CFStringRef const reference = string.Get();
		// The data is the CFStringRef itself, so its address and the pointer size are passed.
		status = SetControlData(control, 0, kControlStaticTextCFStringTag, sizeof reference, &reference);
	}
	else
		status = SetControlTitleWithCFString(control, string.Get());
	// Drawing comes before the status check, so the control is redrawn even when the store failed
	// and the throw follows.
	Draw1Control(control);
	MOSStatusException::ThrowIfOSStatusError(status);
}

void XDialog::SetDialogItemInteger(int id, long value)
{
	MSharedCFRef<CFStringRef> const string = MakeCFStringFromXString(MakeFixedPrecisionStringFrom(value));
	CFStringRef const reference = string.Get();
	SetControlData(GetControlRef(id), 0, kControlStaticTextCFStringTag, sizeof reference, &reference);
}

std::string XDialog::GetXStringFromDialogItem(int id) const
{
	CFStringRef reference = nullptr;
	Size size = 0;
	GetControlData(GetControlRef(id), 0, kControlStaticTextCFStringTag, sizeof reference, &reference, &size);
	// The size check confirms the control handed back a whole CFStringRef before it is converted.
	XASSERT(size == static_cast<Size>(sizeof(CFStringRef)) && reference != nullptr);
	return MakeXStringFromCFString(MSharedCFRef<CFStringRef>(reference));
}

int XDialog::GetIntFromDialogItem(int id) const
{
	std::istringstream text(GetXStringFromDialogItem(id));
	text.imbue(std::locale::classic());
	long long value = 0;
	// noskipws plus the end-of-input check accept only the whole text as a number: "42" gives 42,
	// while " 42", "42 ", "" and "3000000000" (beyond int) all give 0.
	text >> std::noskipws >> value;
	if (!text || text.peek() != std::char_traits<char>::eof() || value < INT_MIN || value > INT_MAX)
		return 0;
	return static_cast<int>(value);
}

void XDialog::RepaintDialog()
{
	DrawControls(_window);
}

XMathRect<2, int> XDialog::GetPlatformClientBounds(int id) const
{
	return GetPlatformClientBounds(_window, id);
}

XMathRect<2, int> XDialog::GetPlatformClientBounds(OpaqueWindowPtr* window, int id)
{
	ControlID const controlID = {kDialogSignature, id};
	ControlRef control = nullptr;
	// r starts at zero so a window lacking the item yields an empty rectangle; the ID lookup is
	// tried first, then the dialog item number, then the item's raw rectangle.
	Rect r = {0, 0, 0, 0};
	if (GetControlByID(window, &controlID, &control) == noErr ||
		GetDialogItemAsControl(reinterpret_cast<DialogRef>(window), static_cast<SInt16>(id), &control) == noErr)
		GetControlBounds(control, &r);
	else
	{
		DialogItemType type = 0;
		Handle item = nullptr;
		GetDialogItem(reinterpret_cast<DialogRef>(window), static_cast<DialogItemIndex>(id), &type, &item, &r);
	}
	// Rect holds top, left, bottom, right; the corners are rebuilt as (left, top) and (right,
	// bottom).
	return XMathRect<2, int>(MakeVector<int>(r.left, r.top), MakeVector<int>(r.right, r.bottom));
}

XMathVector<2, int> XDialog::GetCursorPosition() const
{
	return GetCursorPosition(_window);
}

XMathVector<2, int> XDialog::GetCursorPosition(OpaqueWindowPtr* window)
{
	Point point = {0, 0};
	GetGlobalMouse(&point);
	GrafPtr saved = nullptr;
	// GlobalToLocal converts against the current port, so the window's port is made current for it
	// and the previous one put back.
	GetPort(&saved);
	SetPort(GetWindowPort(window));
	GlobalToLocal(&point);
	SetPort(saved);
	return MakeVector<int>(point.h, point.v);
}

void XDialog::SetSelected(int)
{
	XASSERT(false);
}

void XDialog::RunDialogWindow(OpaqueWindowPtr* window, EventTypeSpec const* types, ItemCount typeCount,
							  std::function<void()> const& initialise)
{
	RunWindowLoop(window, [&](EventHandlerUPP procedure, EventHandlerRef& handler) {
		// Initialising comes before installing the handler and showing comes last, so no event
		// reaches the dialog before it is set up.
		initialise();
		MOSStatusException::ThrowIfOSStatusError(
			InstallEventHandler(GetWindowEventTarget(window), procedure, typeCount, types, this, &handler));
		ShowWindow(window);
	});
}

void XDialog::RunDialogWindow(OpaqueWindowPtr* window, std::function<void(EventHandlerUPP)> const& prepare)
{
	// The guard's handler reference stays null here, so nothing is removed explicitly.
	RunWindowLoop(window, [&](EventHandlerUPP procedure, EventHandlerRef&) { prepare(procedure); });
}

void XDialog::RunWindowLoop(OpaqueWindowPtr* window,
							std::function<void(EventHandlerUPP, EventHandlerRef&)> const& prepare)
{
	// Its destructor runs whether the loop returns or prepare, InstallEventHandler or the loop
	// throws, so the window is disposed and the port restored on every path; a handler is removed
	// only once its reference was filled in.
	struct DisposeAfterLoop
	{
		XDialog& dialog;
		OpaqueWindowPtr* window;
		GrafPtr port;
		EventHandlerUPP procedure;
		EventHandlerRef handler;
		~DisposeAfterLoop()
		{
			if (handler != nullptr)
				RemoveEventHandler(handler);
			DisposeEventHandlerUPP(procedure);
			// However the loop ended, the window goes now.
			if (dialog._window == window)
				dialog._window = nullptr;
			DisposeWindow(window);
			dialog._endedWindow = nullptr;
			SetPort(port);
		}
	} guard{*this, window, nullptr, NewEventHandlerUPP(&XDialog::BaseDialogEventHandler), nullptr};
	// Read before prepare runs, so whatever prepare or the loop does to the port is undone at the
	// end.
	GetPort(&guard.port);
	prepare(guard.procedure, guard.handler);
	RunAppModalLoopForWindow(window);
}

UInt32 XDialog::GetCommandOfEvent(EventRef event)
{
	HICommand command = {};
	if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
		noErr)
		return 0;
	return command.commandID;
}
