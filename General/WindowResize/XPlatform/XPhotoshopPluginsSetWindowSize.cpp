/*
 * Restores and records a filter window's rectangle and keeps its controls anchored. The
 * constructor hands the window to the anchor and raises the minima to its client size;
 * SetWindowStartSize reads the shared store, clamps the stored rectangle to the limits, places and
 * sizes the window, then lays the controls out; SaveWindowSize writes the current rectangle back.
 * The store is one per process, so all windows of this kind share one saved rectangle.
 */
#include "XPhotoshopPluginsSetWindowSize.h"

#include <algorithm>

#include "WindowingCore.h"
#include "XException.h"
#include "XPhotoshopPluginsStorageForWindowSize.h"

namespace
{
	typedef XPhotoshopPluginsStorageForWindowSize Store;

	// Rectangles that only touch at an edge do not overlap.
	bool Overlaps(Rect const& a, Rect const& b)
	{
		return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
	}
}

boost::shared_ptr<XPhotoshopPluginsSetWindowSize>
XPhotoshopPluginsSetWindowSize::Manufacture(OpaqueWindowPtr* window, long minimumWidth, long minimumHeight,
											long maximumWidth, long maximumHeight)
{
	return boost::shared_ptr<XPhotoshopPluginsSetWindowSize>(
		new XPhotoshopPluginsSetWindowSize(window, minimumWidth, minimumHeight, maximumWidth, maximumHeight));
}

XPhotoshopPluginsSetWindowSize::XPhotoshopPluginsSetWindowSize(OpaqueWindowPtr* window, long minimumWidth,
															   long minimumHeight, long maximumWidth,
															   long maximumHeight)
	: _window(window), _minimumWidth(minimumWidth), _minimumHeight(minimumHeight), _maximumWidth(maximumWidth),
	  _maximumHeight(maximumHeight)
{
	Rect client;
	XASSERT(_anchor.Init(window, client));
	// For a 400×300 client area and minima of 300×350, the minima become 400×350.
	_minimumWidth = std::max<long>(_minimumWidth, client.right - client.left);
	_minimumHeight = std::max<long>(_minimumHeight, client.bottom - client.top);
}

void XPhotoshopPluginsSetWindowSize::AddControl(ControlRef control, std::uint32_t flags)
{
	_anchor.Add(control, flags);
}

void XPhotoshopPluginsSetWindowSize::AddControl(int id, std::uint32_t flags)
{
	_anchor.Add(id, flags);
}

bool XPhotoshopPluginsSetWindowSize::OnSize()
{
	return _anchor.OnSize(true);
}

void XPhotoshopPluginsSetWindowSize::GetMinMaxWindowSize(long& minimumWidth, long& minimumHeight, long& maximumWidth,
														 long& maximumHeight) const
{
	minimumWidth = _minimumWidth;
	minimumHeight = _minimumHeight;
	// The minimum wins over a smaller maximum.
	maximumWidth = std::max(_maximumWidth, _minimumWidth);
	maximumHeight = std::max(_maximumHeight, _minimumHeight);
}

bool XPhotoshopPluginsSetWindowSize::SetWindowStartSize()
{
	boost::shared_ptr<Store> const store = Store::GetInstance();
	int top = static_cast<SInt16>(store->GetStoredValueFor(Store::kTop));
	int bottom = static_cast<SInt16>(store->GetStoredValueFor(Store::kBottom));
	int left = static_cast<SInt16>(store->GetStoredValueFor(Store::kLeft));
	int right = static_cast<SInt16>(store->GetStoredValueFor(Store::kRight));
	// All four 0 is what an absent or unreadable file gives; the window keeps its described size.
	if (top == 0 && bottom == 0 && left == 0 && right == 0)
		return true;
	// A negative top moves down to 0 with the height kept: top -20, bottom 300 becomes 0, 320.
	if (top < 0)
	{
		bottom -= top;
		top = 0;
	}
	long minimumWidth, minimumHeight, maximumWidth, maximumHeight;
	GetMinMaxWindowSize(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
	int const width = right - left;
	int const height = bottom - top;
	// Only right and bottom are adjusted: with widths limited to 300..500, a stored width of 800
	// loses 300 and one of 200 gains 100.
	if (width > maximumWidth)
		right -= static_cast<int>(width - maximumWidth);
	if (height > maximumHeight)
		bottom -= static_cast<int>(height - maximumHeight);
	if (width < minimumWidth)
		right += static_cast<int>(minimumWidth - width);
	if (height < minimumHeight)
		bottom += static_cast<int>(minimumHeight - height);
	Rect const stored = {static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(bottom),
						 static_cast<SInt16>(right)};
	std::vector<Rect> const screens = Windowing::Screens();
	bool const onScreen =
		std::any_of(screens.begin(), screens.end(), [&stored](Rect const& screen) { return Overlaps(stored, screen); });
	// The size is applied even off screen, and OnSize then lays the controls out for the new
	// client rectangle.
	if (onScreen)
		MoveWindow(_window, stored.left, stored.top, true);
	SizeWindow(_window, static_cast<SInt16>(right - left), static_cast<SInt16>(bottom - top), true);
	OnSize();
	return true;
}

int XPhotoshopPluginsSetWindowSize::SaveWindowSize()
{
	Rect bounds;
	if (Windowing::IsOpenWindow(_window) && GetWindowBounds(_window, kWindowGlobalPortRgn, &bounds) == noErr)
		Store::GetInstance()->StoreRectangle(bounds.top, bounds.bottom, bounds.left, bounds.right);
	return 0;
}
