/*
 * Base dialog for a plug-in filter with one or more proxy preview panes. The panes move together:
 * a drag pans the pane under the pointer and copies its level-0 centre to every other pane. Zoom
 * applies only when every pane can follow, so pane 0's level stands for all. Most changes end in
 * DoProcessingAndRedrawProxies, where live update decides whether processing runs during drags and
 * resizes or waits for their end. DoUI keeps a clone of the parameters for the dialog to edit, and
 * the window size store is saved when the dialog ends.
 */
#include "XPSPluginDialog.h"

#include <algorithm>
#include <cmath>

#include "XDialogItem.h"
#include "XException.h"
#include "XPSAlgorithm.h"
#include "XPSFilterRecordLock.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XStringConversions.h"

namespace
{
	// Item 0 of the pointer manager: the pointer is over a pane.
	std::uint32_t const kOverProxyItem = 0;
}

// Records the pane index and the starting point, so each move can be measured from the previous
// one.
XPSPluginDialog::XDragObject::XDragObject(XPSPluginDialog& dialog, std::size_t pane, XMathVector<2, int> const& point)
	: _dialog(dialog), _pane(pane), _last(point), _pointer(dialog.GetPointerManager(), static_cast<std::uint32_t>(-1))
{
}

XPSPluginDialog::XPSPluginDialog(XWindowLimits const& limits) : _ready(false), _limits(limits), _ok(false)
{
}

XPSPluginDialog::~XPSPluginDialog() = default;

void XPSPluginDialog::EndPlatformDialog(bool ok)
{
	// Only while the window is set: a second end, or one before the window,
	// has nothing to save. Saving ignores its own failures.
	if (_windowSize && GetDialogPtr() != nullptr)
		_windowSize->SaveWindowSize();
	XDialog::EndPlatformDialog(ok);
}

void XPSPluginDialog::DoPaintProxyWrapper()
{
	// The current graphics port is saved and restored, so drawing into the dialog window leaves
	// the caller's port unchanged.
	GrafPtr saved = nullptr;
	GetPort(&saved);
	SetPortWindowPort(GetDialogPtr());
	// The host's platform data from the filter record is passed to each pane for drawing.
	void* const context = XPSFilterRecordLock::GetFilterRecord()->platformData;
	for (XPSProxy& pane : _proxies)
		pane.DrawToClient(context);
	SetPort(saved);
}

int XPSPluginDialog::MouseClicked(int)
{
	return 0;
}

void XPSPluginDialog::EnableZoomButtons()
{
	// Both buttons depend on every pane; with no panes all_of would report true, so an empty list
	// is ruled out.
	XASSERT(!_proxies.empty());
	if (CanZoomIn())
		EnableItem(kZoomInItem);
	else
		DisableItem(kZoomInItem);
	if (CanZoomOut())
		EnableItem(kZoomOutItem);
	else
		DisableItem(kZoomOutItem);
}

void XPSPluginDialog::SetProxyZoomText()
{
	SetDialogItemText(kZoomTextItem, GetZoomLevelString());
}

void XPSPluginDialog::SetStatusBarText(std::string const& text)
{
	SetDialogItemText(kStatusTextItem, text);
}

void XPSPluginDialog::MouseDown(XMathVector<2, int> const& point)
{
	// Only one drag runs at a time; a press during a drag is ignored.
	if (_drag)
		return;
	std::vector<XPSProxy>::iterator const pane = FindProxyContainingPoint(point);
	// A press outside every pane starts no drag.
	if (pane != _proxies.end())
		_drag.reset(new XDragObject(*this, static_cast<std::size_t>(pane - _proxies.begin()), point));
}

void XPSPluginDialog::MouseMove(XMathVector<2, int> const& point)
{
	if (_drag)
	{
		// Previous minus current point, so the centre moves opposite to the pointer: moving right
		// by 5 pixels shifts the centre left by 5 at the pane's level, and the image follows the
		// hand.
		XMathVector<2, int> const delta = _drag->GetLastPoint() - point;
		_drag->SetLastPoint(point);
		XPSProxy& dragged = _proxies[_drag->GetProxyIndex()];
		dragged.TranslateAndClampProxyCentreAtProxyLevel(delta);
		// The dragged pane's centre, taken at level 0, is copied to every pane, and each pane
		// clamps it to its own limits.
		XPSProxy::XCentre const centre = dragged.GetProxyCentreAtLevel0();
		for (XPSProxy& pane : _proxies)
			pane.SetAndClampProxyCentreAtLevel0(centre);
		// Without live update the panes are only redrawn during the drag; MouseUp does the
		// processing.
		DoProcessingAndRedrawProxies(IsUsingLiveUpdate());
	}
	ShowOpenHandOverProxies(point);
}

void XPSPluginDialog::MouseUp()
{
	if (_drag)
	{
		if (!IsUsingLiveUpdate())
			DoProcessingAndRedrawProxies(true);
		_drag.reset();
	}
	// Restored whether or not a drag was running.
	XPointerManager::RestorePointer();
}

int XPSPluginDialog::GetZoomLevel()
{
	XASSERT(!_proxies.empty());
	// Pane 0 stands for all panes, since Zoom changes them together.
	return _proxies.front().GetProxyLevel();
}

int XPSPluginDialog::GetZoomLevelForProxy(unsigned pane)
{
	XASSERT(pane < _proxies.size());
	return _proxies[pane].GetProxyLevel();
}

int XPSPluginDialog::GetZoomLevelPercentageForProxy(unsigned pane)
{
	float const percentage = 100.0f * XPSProxy::GetScalingAtLevel(GetZoomLevelForProxy(pane));
	// Truncated, not rounded: a scaling of 0.333 gives 33.3 and then 33.
	return static_cast<int>(percentage);
}

std::string XPSPluginDialog::GetZoomLevelString()
{
	return GetZoomLevelStringForProxy(0);
}

std::string XPSPluginDialog::GetZoomLevelStringForProxy(unsigned pane)
{
	XASSERT(pane < _proxies.size());
	return MakeFixedPrecisionStringFrom(GetZoomLevelPercentageForProxy(pane)) + "%";
}

void XPSPluginDialog::ZoomIn()
{
	Zoom(true);
}

void XPSPluginDialog::ZoomOut()
{
	Zoom(false);
}

void XPSPluginDialog::Zoom(bool in)
{
	// Zooms only when all panes can; otherwise the level stays, but the panes are still processed
	// and redrawn.
	if (in ? CanZoomIn() : CanZoomOut())
	{
		for (XPSProxy& pane : _proxies)
			if (in)
				pane.ZoomInAndClamp();
			else
				pane.ZoomOutAndClamp();
		// The other way is open again; this way may now be closed.
		EnableItem(in ? kZoomOutItem : kZoomInItem);
		SetProxyZoomText();
		if (!(in ? CanZoomIn() : CanZoomOut()))
			DisableItem(in ? kZoomInItem : kZoomOutItem);
	}
	DoProcessingAndRedrawProxies(true);
}

bool XPSPluginDialog::CanZoomIn()
{
	return std::all_of(_proxies.begin(), _proxies.end(), [](XPSProxy const& pane) { return pane.CanZoomIn(); });
}

bool XPSPluginDialog::CanZoomOut()
{
	return std::all_of(_proxies.begin(), _proxies.end(), [](XPSProxy const& pane) { return pane.CanZoomOut(); });
}

int XPSPluginDialog::GetValueAfterUpDownControl(XDialogSlider& slider, int, int delta)
{
	int const old = slider.GetPos();
	// Each step moves the slider by 10 within 0 to 1000; from 995 a step of +1 would give 1005, so
	// 995 is returned and the slider is left unchanged.
	long const moved = static_cast<long>(old) + 10L * delta;
	if (moved < 0 || moved > 1000)
		return old;
	slider.SetPos(static_cast<int>(moved));
	return static_cast<int>(moved);
}

void XPSPluginDialog::SetEditBoxWithInt(int item, int value)
{
	SetDialogItemText(item, MakeFixedPrecisionStringFrom(value));
}

void XPSPluginDialog::SetEditBoxWithFloat(int item, float value)
{
	SetDialogItemText(item, MakeFixedPrecisionStringFrom(value));
}

void XPSPluginDialog::InvalidateProxyScreenRects()
{
	for (XPSProxy const& pane : _proxies)
		InvalidatePlatformRect(pane.GetBoundsInClient(), false);
	// Repaints at once after invalidating, rather than waiting for the platform's update.
	DoPaintProxyWrapper();
}

bool XPSPluginDialog::DoUI(boost::shared_ptr<XPSAlgorithm> algorithm, boost::shared_ptr<XSelfDescriber> parameters)
{
	XASSERT(parameters);
	_algorithm = algorithm;
	// The dialog edits its own clone, so the caller's parameters stay as they were on cancel;
	// GetParameters hands back the clone.
	_parameters = parameters->GetClone();
	try
	{
		return XDialog::DoUI();
	}
	catch (XException const&)
	{
		// Only XException closes the window here before it propagates; other exceptions pass
		// through without this step.
		EndPlatformDialog(false);
		throw;
	}
}

boost::shared_ptr<XPSAlgorithm> const& XPSPluginDialog::GetAlgorithm() const
{
	XASSERT(_algorithm);
	return _algorithm;
}

boost::shared_ptr<XSelfDescriber>& XPSPluginDialog::GetParameters()
{
	return _parameters;
}

void XPSPluginDialog::RedrawProxies()
{
	InvalidateProxyScreenRects();
	RepaintDialog();
}

void XPSPluginDialog::DoProcessingAndRedrawProxies(bool process)
{
	DoProxyProcessing(process);
	RedrawProxies();
}

void XPSPluginDialog::WindowResizing(bool finished)
{
	// At the end of a resize the panes are processed in full; the size store and the resize layout
	// are updated only while resizing is under way.
	if (finished)
	{
		DoProcessingAndRedrawProxies(true);
		return;
	}
	if (_windowSize)
		_windowSize->OnSize();
	SetupResize();
	DoProcessingAndRedrawProxies(IsUsingLiveUpdate());
}

void XPSPluginDialog::FinishPluginDialogInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer)
{
	// Order matters: the zoom buttons assert that panes exist, so InitialiseProxies must come
	// first.
	FinishDialogInitialisation(window);
	InitialiseProxies();
	EnableZoomButtons();
	ShowOpenHandOverProxies(pointer);
}

std::vector<XPSProxy>::iterator XPSPluginDialog::FindProxyContainingPoint(XMathVector<2, int> const& point)
{
	// Panes are half-open like every window rectangle: the column right of a
	// pane is not in it.
	return std::find_if(_proxies.begin(), _proxies.end(), [&point](XPSProxy const& pane) {
		// Panes are tried in order, so the first pane containing the point wins.
		XPSProxy::XBounds const& r = pane.GetBoundsInClient();
		return point[0] >= r.GetLeft()[0] && point[0] < r.GetRight()[0] && point[1] >= r.GetLeft()[1] &&
			   point[1] < r.GetRight()[1];
	});
}

bool XPSPluginDialog::IsCursorInProxy(XMathVector<2, int> const& point)
{
	return FindProxyContainingPoint(point) != _proxies.end();
}

XPointerManager& XPSPluginDialog::GetPointerManager()
{
	return _pointerManager;
}

void XPSPluginDialog::SetWindowSizeStore(boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const& store)
{
	_windowSize = store;
}

void XPSPluginDialog::ShowOpenHandOverProxies(XMathVector<2, int> const& point)
{
	// Item 0 is marked as over or not over, depending on whether the point lies in any pane, with
	// the open hand as its pointer.
	_pointerManager.SetIsOverItem(kOverProxyItem, XPointerManager::kOpenHand, IsCursorInProxy(point));
}
