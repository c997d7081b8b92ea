/*
 * Runs a product's filter dialog on the toolbox. DoUISelf loads the product's window from the
 * plug-in bundle, prepares it inside RunDialogWindow and returns the OK flag that the command
 * handler set. DialogEventHandler is the one handler for the nine event types of
 * EventTypesToHandle. It splits them into window sizing, mouse tracking and commands, and commands
 * it does not know go to the product's override. Control action procedures find the running dialog
 * through the plug-in and run through RunControlAction.
 */
#include "MPSPluginDialog.h"

#include "MNIBLoader.h"
#include "MOSStatusException.h"
#include "XDialogItem.h"
#include "XException.h"
#include "XPSFilterRecordLock.h"
#include "XPSPlugin.h"
#include "XPhotoshopPluginsSetWindowSize.h"

namespace
{
	WindowClass const kModalWindowClass = 3;
}

MPSPluginDialog::MPSPluginDialog(XWindowLimits const& limits) : XPSPluginDialog(limits)
{
}

MPSPluginDialog::~MPSPluginDialog() = default;

bool MPSPluginDialog::DoUISelf()
{
	// The dialog runs only while the host's filter record is held.
	XASSERT(XPSFilterRecordLock::GetFilterRecord() != nullptr);
	MNIBLoader const loader(MNIBLoader::GetPluginBundle(), XPSPlugin::GetPlugin().GetProductName());
	OpaqueWindowPtr* const window = loader.GetWindow(GetDialogName());
	// The cursor position is read before initialisation, and the window is shown only after the
	// handlers are installed. If any setup step throws, the dialog is ended while its window still
	// exists and the exception is rethrown.
	RunDialogWindow(window, [this, window](EventHandlerUPP procedure) {
		try
		{
			SetWindowGroup(window, GetWindowGroupOfClass(kModalWindowClass));
			XMathVector<2, int> const pointer = GetCursorPosition(window);
			FinishPluginInitialisation(window, pointer);
			InstallEventHandlers(window, procedure);
			SetPortWindowPort(window);
			ShowWindow(window);
			DoPaintProxyWrapper();
			XPointerManager::RestorePointer();
		}
		catch (...)
		{
			// Ended while the window is still there, so its rectangle is kept.
			EndPlatformDialog(false);
			throw;
		}
	});
	// The OK flag was set by the 'OK  ' or 'CANC' command before the loop ended.
	return GetOK();
}

OSStatus MPSPluginDialog::DialogEventHandler(EventHandlerCallRef, EventRef event)
{
	UInt32 const eventClass = GetEventClass(event);
	UInt32 const kind = GetEventKind(event);
	if (eventClass == kEventClassWindow)
	{
		switch (kind)
		{
			case kEventWindowBoundsChanged:
			{
				UInt32 attributes = 0;
				GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr,
								  &attributes);
				// Bounds changes that are not a user drag (resizes) lay out the controls live with
				// false, and the completed resize uses true. Both cases answer not handled so the
				// toolbox still does its own part.
				if (IsReady() && (attributes & kWindowBoundsChangeUserDrag) == 0)
					WindowResizing(false);
				return eventNotHandledErr;
			}
			case kEventWindowResizeCompleted:
				if (IsReady())
				{
					WindowResizing(true);
					XPointerManager::RestorePointer();
				}
				return eventNotHandledErr;
			case kEventWindowGetMinimumSize:
			case kEventWindowGetMaximumSize:
			{
				// Before the dialog is ready, or without a size store, the toolbox's own limits
				// apply.
				if (!IsReady() || !GetWindowSizeStore())
					return eventNotHandledErr;
				long minimumWidth = 0, minimumHeight = 0, maximumWidth = 0, maximumHeight = 0;
				GetWindowSizeStore()->GetMinMaxWindowSize(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
				bool const minimum = kind == kEventWindowGetMinimumSize;
				// A QuickDraw Point is vertical first, so the height goes first: a minimum of 400
				// by 300 becomes {300, 400}. Each value is narrowed to SInt16.
				Point const size = {static_cast<SInt16>(minimum ? minimumHeight : maximumHeight),
									static_cast<SInt16>(minimum ? minimumWidth : maximumWidth)};
				SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
				return noErr;
			}
			default:
				return eventNotHandledErr;
		}
	}
	if (eventClass == kEventClassMouse)
	{
		switch (kind)
		{
			case kEventMouseDown:
				MouseDown(GetCursorPosition());
				break;
			case kEventMouseMoved:
			case kEventMouseDragged:
				MouseMove(GetCursorPosition());
				break;
			case kEventMouseUp:
				MouseUp();
				break;
			default:
				break;
		}
		// Mouse events are always passed on after the dialog sees them, so the toolbox keeps its
		// default tracking.
		return eventNotHandledErr;
	}

	// Whatever is left is treated as a command; an event without an HICommand parameter goes back
	// to the toolbox.
	HICommand command = {};
	if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
		noErr)
		return eventNotHandledErr;
	switch (command.commandID)
	{
		case MakeFourCharCode("OK  "):
			// The answer is recorded before the click is passed on, since the click may end the
			// dialog.
			SetOK(true);
			MouseClicked(1);
			return noErr;
		case MakeFourCharCode("CANC"):
			SetOK(false);
			MouseClicked(2);
			return noErr;
		case MakeFourCharCode("PROC"):
			DoProcessingAndRedrawProxies(true);
			XPointerManager::RestorePointer();
			return noErr;
		case MakeFourCharCode("ZIN "):
			MouseClicked(5);
			XPointerManager::RestorePointer();
			return noErr;
		case MakeFourCharCode("ZOUT"):
			MouseClicked(6);
			XPointerManager::RestorePointer();
			return noErr;
		default:
			// Commands not listed above reach the product's handler, with this dialog as the
			// untyped argument.
			return DoPluginSpecificEventHandling(command, this);
	}
}

OSStatus MPSPluginDialog::DoPluginSpecificEventHandling(HICommand const&, void*)
{
	return eventNotHandledErr;
}

std::string MPSPluginDialog::GetDialogName()
{
	return XPSPlugin::GetPlugin().GetProductName();
}

void MPSPluginDialog::LinkSliderToAction(XDialogSlider& slider, ControlActionUPP procedure)
{
	SetControlAction(slider.GetControlRef(), NewControlActionUPP(procedure));
}

void MPSPluginDialog::LinkStepperToAction(XDialogItem& stepper, ControlActionUPP procedure)
{
	SetControlAction(stepper.GetControlRef(), NewControlActionUPP(procedure));
}

void MPSPluginDialog::InstallDialogEventHandler(OpaqueWindowPtr* window, EventHandlerUPP procedure)
{
	// Installs the handler on the window with the dialog as user data; any nonzero status is
	// thrown.
	MOSStatusException::ThrowIfOSStatusError(InstallEventHandler(
		GetWindowEventTarget(window), procedure, kEventTypesToHandle, EventTypesToHandle(), this, nullptr));
}

EventTypeSpec const* MPSPluginDialog::EventTypesToHandle()
{
	// The count constant must match these entries. A function-local static keeps the array alive
	// for as long as the handler is installed.
	static EventTypeSpec const types[kEventTypesToHandle] = {
		{kEventClassCommand, kEventCommandProcess},
		{kEventClassMouse, kEventMouseMoved},
		{kEventClassMouse, kEventMouseDown},
		{kEventClassMouse, kEventMouseDragged},
		{kEventClassMouse, kEventMouseUp},
		{kEventClassWindow, kEventWindowGetMinimumSize},
		{kEventClassWindow, kEventWindowGetMaximumSize},
		{kEventClassWindow, kEventWindowResizeCompleted},
		{kEventClassWindow, kEventWindowBoundsChanged},
	};
	return types;
}

void MPSPluginDialog::RunControlAction(std::function<void(MPSPluginDialog&)> const& work)
{
	// The toolbox hands action procedures no dialog, so the running one is fetched from the
	// plug-in. A dialog not derived from MPSPluginDialog makes this reference cast throw
	// std::bad_cast.
	MPSPluginDialog& dialog = dynamic_cast<MPSPluginDialog&>(XPSPlugin::GetPlugin().GetPluginDialog());
	XDialog::CallControlAction(&dialog, [&] { work(dialog); });
}
