#pragma once

#include "XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection.h"

// The focus-correction filter's dialog cut down to what the camera form
// needs: the before and result panes with zoom, OK and Cancel, and the camera
// lists, whose commands recompute the previews. It edits XKestraneParameters
// and runs in the window "Kestrane V2" of the product's description.
class CameraFormTestDialog : public XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection
{
public:
	CameraFormTestDialog();

	void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) override;
	int MouseClicked(int item) override;
	void InitialiseProxies() override;
	void SetupResize() override;
	void DoProxyProcessing(bool process) override;
	bool IsUsingLiveUpdate() override;
	void SetWindowAnchoring(OpaqueWindowPtr* window) override;
	void InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP handler) override;
	OSStatus DoPluginSpecificEventHandling(HICommand const& command, void* dialog) override;

	// The pane order.
	enum { kResultPane = 0, kBeforePane = 1 };
};
