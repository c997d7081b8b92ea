/*
 * A cut-down camera-selection dialog with a result pane and a before pane. Initialisation anchors
 * the controls, runs the base dialog and camera-list setup, computes the previews once, and only
 * then marks the dialog ready. Proxy processing renders the algorithm into an 8-bit buffer at the
 * before pane's level, never above 0, or copies the before image when no processing is asked for.
 * Commands from the three camera pop-ups become list-item clicks and recompute the previews.
 * Buttons 1 and 2 end the dialog, and 5 and 6 zoom.
 */
#include "CameraFormTestDialog.h"

#include <algorithm>
#include <cstdint>

#include "XException.h"
#include "XKestraneAlgorithm.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSPixelBuffer.h"
#include "XPSPlugin.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XPointerManager.h"

// Kestrane's window limits.
CameraFormTestDialog::CameraFormTestDialog()
	: XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection(XWindowLimits{500, 638, 1000, 800})
{
}

void CameraFormTestDialog::FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	SetWindowAnchoring(window);
	FinishPluginDialogInitialisation(window, pointer);
	FinishCameraSelectionInitialisation(window, pointer);
	DoProcessingAndRedrawProxies(true);
	SetReady(true);
}

// Item 1 ends the dialog with true and item 2 with false; both return 1. Zoom items act only when
// zooming that way is allowed, and every other item returns 0.
int CameraFormTestDialog::MouseClicked(int item)
{
	switch (item)
	{
		case 1:
		case 2:
			EndPlatformDialog(item == 1);
			return 1;
		case 5:
			if (CanZoomIn())
				ZoomIn();
			return 0;
		case 6:
			if (CanZoomOut())
				ZoomOut();
			return 0;
		default:
			return 0;
	}
}

void CameraFormTestDialog::InitialiseProxies()
{
	XMathRectInt<2, int> const image = XPSInputImageLockBase::GetInputImageBoundsAtLevel0();
	std::vector<XPSProxy>& panes = GetProxies();
	// Replaces any earlier panes with two new ones. SetupResize indexes both, so it must run after
	// this assign.
	panes.assign(2, XPSProxy());
	SetupResize();
	for (XPSProxy& pane : panes)
	{
		pane.SetOriginalImageBounds(image);
		pane.SetProxyLevel(0);
	}
}

void CameraFormTestDialog::SetupResize()
{
	std::vector<XPSProxy>& panes = GetProxies();
	// The result pane fills control 13 and the before pane control 3, the same ids anchored in
	// SetWindowAnchoring.
	panes[kResultPane].SetBoundsInClient(XMathRectInt<2, int>(GetPlatformClientBounds(13)));
	panes[kBeforePane].SetBoundsInClient(XMathRectInt<2, int>(GetPlatformClientBounds(3)));
}

void CameraFormTestDialog::DoProxyProcessing(bool process)
{
	std::vector<XPSProxy>& panes = GetProxies();
	// Positive (zoomed-in) levels are processed at level 0, so a level of 1 renders full size.
	int const level = std::min(panes[kBeforePane].GetProxyLevel(), 0);
	SetUpBeforeProxy(panes[kBeforePane]);
	if (!process)
	{
		// Without processing, the result pane simply shows the before image.
		panes[kResultPane].SetImageAndLevel(panes[kBeforePane]);
		return;
	}
	XPSPixelBuffer buffer(panes[kResultPane].GetProxyBoundsAtLevel(level),
						  XPSPixelMap::Get8BitVersionOfMode(GetImageMode()));
	{
		XPSPixelBufferLock lock(buffer);
		XPSPixelMap map = lock.GetPixelMap();
		GetAlgorithm()->ProcessInToDstWithMasking(map, level, *GetParameters(), true);
	}
	panes[kResultPane].SetImageAndLevel(buffer, level);
}

bool CameraFormTestDialog::IsUsingLiveUpdate()
{
	// Without live update, previews are recomputed only through explicit calls such as the one
	// after a list command.
	return false;
}

void CameraFormTestDialog::SetWindowAnchoring(OpaqueWindowPtr* window)
{
	boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const size =
		XPhotoshopPluginsSetWindowSize::Manufacture(window, GetWindowLimits().minWidth, GetWindowLimits().minHeight,
													GetWindowLimits().maxWidth, GetWindowLimits().maxHeight);
	XASSERT(size);
	size->AddControl(1, 8);
	size->AddControl(2, 8);
	size->AddControl(3, 0xC003);
	size->AddControl(13, 0xE003);
	for (int id : {5, 6, 4, 7, 200, 201, 208, 202, 203, 204, 205, 206, 207})
		size->AddControl(id, 8);
	// The start size is applied only after every control is registered.
	size->SetWindowStartSize();
	SetWindowSizeStore(size);
}

void CameraFormTestDialog::InstallEventHandlers(OpaqueWindowPtr* window, EventHandlerUPP handler)
{
	InstallDialogEventHandler(window, handler);
}

OSStatus CameraFormTestDialog::DoPluginSpecificEventHandling(HICommand const& command, void*)
{
	int item = 0;
	// Unknown commands return eventNotHandledErr so they are left to other handlers.
	if (command.commandID == MakeFourCharCode("MAKE"))
		item = kManufacturerList;
	else if (command.commandID == MakeFourCharCode("MODL"))
		item = kModelList;
	else if (command.commandID == MakeFourCharCode("LENS"))
		item = kFStopList;
	else
		return eventNotHandledErr;
	ListItemClicked(item);
	// After the list change both previews are recomputed, then the pointer is restored.
	DoProcessingAndRedrawProxies(true);
	XPointerManager::RestorePointer();
	return noErr;
}
