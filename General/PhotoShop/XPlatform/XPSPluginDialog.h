#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "XDialog.h"
#include "XMathRect.h"
#include "XMathVector.h"
#include "XPSProxy.h"
#include "XPointerManager.h"
#include "XSelfDescriber.h"

class XDialogSlider;
class XPSAlgorithm;
class XPhotoshopPluginsSetWindowSize;

// The platform-independent body of every filter dialog: the preview panes,
// the algorithm that computes them and the dialog's own clone of the
// parameters, zoom, dragging a pane, processing on request, resizing within
// the window limits, edit boxes and steppers.
//
// Controls it addresses by number: 4 the zoom text (the first pane's
// percentage), 5 zoom in ('ZIN '), 6 zoom out ('ZOUT'), 7 the status text.
// OK and Cancel are known only by their commands.
//
// Previews are computed on request only: at the start, on 'PROC', after a
// zoom, after a completed resize and at the end of a drag. While a drag or a
// live resize is under way the panes are only refreshed.
//
// Everything runs on the host's calling thread inside the modal loop.
// Failures: a handler's exception is captured by XDialog and raised again by
// DoUI after the loop; an exception while the window is being made ends the
// dialog and propagates. Either way a window-size store that exists saves
// the window's rectangle.
class XPSPluginDialog : public XDialog
{
public:
	// The smallest and largest window, in pixels; each product has its own.
	struct XWindowLimits
	{
		std::int32_t minWidth;
		std::int32_t minHeight;
		std::int32_t maxWidth;
		std::int32_t maxHeight;
	};

	// The drag of one pane in progress: while it lives the closed hand shows.
	class XDragObject
	{
	public:
		XDragObject(XPSPluginDialog& dialog, std::size_t pane, XMathVector<2, int> const& point);
		XDragObject(XDragObject const&) = delete;
		XDragObject& operator=(XDragObject const&) = delete;

		std::size_t GetProxyIndex() const { return _pane; }
		XMathVector<2, int> const& GetLastPoint() const { return _last; }
		void SetLastPoint(XMathVector<2, int> const& point) { _last = point; }

	private:
		XPSPluginDialog& _dialog;
		std::size_t _pane;
		XMathVector<2, int> _last;
		// Item -1 as unsigned: above every other reason for a shape.
		XPointerManager::XDraggingPointerAction _pointer;
	};

	explicit XPSPluginDialog(XWindowLimits const& limits);
	~XPSPluginDialog() override;

	void EndPlatformDialog(bool ok) override;

	virtual void DoPaintProxyWrapper();
	// The product's initialisation, in this order: SetWindowAnchoring,
	// FinishPluginDialogInitialisation, binding the items and giving them the
	// parameters' values, DoProcessingAndRedrawProxies(true), and last
	// SetReady().
	virtual void FinishPluginInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer) = 0;
	// The product's reaction to an item: 1 ends with OK, 2 with Cancel, 5 zooms
	// in and 6 zooms out where possible. The base does nothing; the answer is
	// not used.
	virtual int MouseClicked(int item);
	virtual void EnableZoomButtons();
	virtual void SetProxyZoomText();
	virtual void SetStatusBarText(std::string const& text);
	virtual void MouseDown(XMathVector<2, int> const& point);
	virtual void MouseMove(XMathVector<2, int> const& point);
	virtual void MouseUp();
	virtual int GetZoomLevel();
	virtual int GetZoomLevelForProxy(unsigned pane);
	// 100 × 2^level in single precision, truncated: 12 at level -3.
	virtual int GetZoomLevelPercentageForProxy(unsigned pane);
	virtual std::string GetZoomLevelString();
	virtual std::string GetZoomLevelStringForProxy(unsigned pane);
	virtual void ZoomIn();
	virtual void ZoomOut();
	// True while every pane can.
	virtual bool CanZoomIn();
	virtual bool CanZoomOut();
	// The slider moved by 10 × delta when it stays within 0..1000; the second
	// argument is not used. Answers the slider's position afterwards.
	virtual int GetValueAfterUpDownControl(XDialogSlider& slider, int unused, int delta);
	virtual void SetEditBoxWithInt(int item, int value);
	// One decimal: 2.54 shows as 2.5.
	virtual void SetEditBoxWithFloat(int item, float value);
	// Sizes the pane vector and sets each pane's rectangle, image and level.
	virtual void InitialiseProxies() = 0;
	// Brings the panes' rectangles up to date after the window changed size.
	virtual void SetupResize() = 0;
	// With true every pane gets a freshly computed image for its level,
	// position and the parameters; with false the panes are only made ready
	// to draw. Synchronous, not cancellable.
	virtual void DoProxyProcessing(bool process) = 0;
	virtual void InvalidateProxyScreenRects();
	virtual bool IsUsingLiveUpdate() = 0;
	// Makes the window-size store (SetWindowSizeStore) and registers the
	// anchored controls with it.
	virtual void SetWindowAnchoring(OpaqueWindowPtr* window) = 0;

	// Keeps the algorithm and a clone of the parameters, runs the dialog and
	// answers true for OK, false for Cancel.
	bool DoUI(boost::shared_ptr<XPSAlgorithm> algorithm, boost::shared_ptr<XSelfDescriber> parameters);
	// Fails an assertion when none is set.
	boost::shared_ptr<XPSAlgorithm> const& GetAlgorithm() const;
	// The clone the controls edit; after OK, the user's choice.
	boost::shared_ptr<XSelfDescriber>& GetParameters();
	void RedrawProxies();
	void DoProcessingAndRedrawProxies(bool process);
	void WindowResizing(bool finished);
	void FinishPluginDialogInitialisation(OpaqueWindowPtr* window, XMathVector<2, int> const& pointer);
	// The first pane whose rectangle holds the point, or the vector's end.
	std::vector<XPSProxy>::iterator FindProxyContainingPoint(XMathVector<2, int> const& point);
	bool IsCursorInProxy(XMathVector<2, int> const& point);
	XPointerManager& GetPointerManager();

	std::vector<XPSProxy>& GetProxies() { return _proxies; }
	bool IsReady() const { return _ready; }
	void SetReady(bool ready) { _ready = ready; }
	bool GetOK() const { return _ok; }
	void SetOK(bool ok) { _ok = ok; }
	XWindowLimits const& GetWindowLimits() const { return _limits; }
	boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const& GetWindowSizeStore() const { return _windowSize; }
	void SetWindowSizeStore(boost::shared_ptr<XPhotoshopPluginsSetWindowSize> const& store);
	bool IsDragging() const { return static_cast<bool>(_drag); }

	// The items the base addresses.
	static int const kZoomTextItem = 4;
	static int const kZoomInItem = 5;
	static int const kZoomOutItem = 6;
	static int const kStatusTextItem = 7;

protected:
	std::vector<XPSProxy> _proxies;
	bool _ready;
	XWindowLimits _limits;
	boost::shared_ptr<XPhotoshopPluginsSetWindowSize> _windowSize;

private:
	// Zooms every pane one level in or out when all can, then processes.
	void Zoom(bool in);
	// The open hand while the point is over a pane.
	void ShowOpenHandOverProxies(XMathVector<2, int> const& point);

	boost::shared_ptr<XPSAlgorithm> _algorithm;
	boost::shared_ptr<XSelfDescriber> _parameters;
	// Declared in the reverse order of release: a drag in progress goes first
	// (it holds an item of the pointer manager), then the pointer manager.
	XPointerManager _pointerManager;
	boost::scoped_ptr<XDragObject> _drag;
	bool _ok;
};
