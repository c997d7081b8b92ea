#pragma once

#include <functional>
#include <string>

#include "XPSPluginDialog.h"

class XDialogItem;

// The filter dialog over the windowing toolbox: opens the product's window
// from the bundle's description named by the product, installs the event
// handler, runs the modal loop and dispatches window, mouse and command events.
//
// Event answers: the window's bounds changes and resize completion, mouse
// events and unknown commands are left to the toolbox (-9874); the size-limit
// queries are answered (0) once the dialog is ready and has a window-size
// store; 'OK  ', 'CANC', 'PROC', 'ZIN ' and 'ZOUT' are handled (0); other
// commands get the product's DoPluginSpecificEventHandling.
class MPSPluginDialog : public XPSPluginDialog
{
public:
	explicit MPSPluginDialog(XWindowLimits const& limits);
	~MPSPluginDialog() override;

	bool DoUISelf() override;
	OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event) override;

	// Links the product's sliders and steppers, then installs the handler on
	// the window for the nine event types of EventTypesToHandle (a failure is
	// thrown as MOSStatusException); InstallDialogEventHandler does the latter.
	virtual void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP procedure) = 0;
	// Commands the base does not know; -9874 (not handled) by default.
	virtual OSStatus DoPluginSpecificEventHandling(HICommand const& command, void* dialog);
	// The window's name in the description: the product's name.
	virtual std::string GetDialogName();

	// Attaches an action procedure, called while the user holds the slider or
	// a stepper's arrow. The procedure runs its work through RunControlAction.
	void LinkSliderToAction(XDialogSlider& slider, ControlActionUPP procedure);
	void LinkStepperToAction(XDialogItem& stepper, ControlActionUPP procedure);

	// The one InstallEventHandler of the contract: the dialog as user data on
	// the window's event target.
	void InstallDialogEventHandler(OpaqueWindowPtr* window, EventHandlerUPP procedure);
	// ('cmds', 1); mouse moved, down, dragged, up; window minimum and maximum
	// size, resize completed, bounds changed.
	static EventTypeSpec const* EventTypesToHandle();
	static ItemCount const kEventTypesToHandle = 9;

	// Runs an action procedure's work on the plug-in's running dialog. What it
	// throws is kept as the dialog's exception (anything that is not an
	// XException as one with its text), the modal loop ends and DoUI raises it
	// afterwards; nothing crosses the toolbox.
	static void RunControlAction(std::function<void(MPSPluginDialog&)> const& work);
};
