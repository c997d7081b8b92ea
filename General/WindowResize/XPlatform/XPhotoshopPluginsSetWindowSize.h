#pragma once

#include <boost/shared_ptr.hpp>

#include "XDlgAnchor.h"

// A filter window's anchored controls and size limits: reopens the window with
// the rectangle it had when last closed and stores it when it closes.
//
// The minima are raised to the window's described size; where a minimum
// exceeds its maximum, the minimum wins. A stored rectangle that lies off
// every screen keeps its size but not its place.
class XPhotoshopPluginsSetWindowSize
{
public:
	static boost::shared_ptr<XPhotoshopPluginsSetWindowSize>
	Manufacture(OpaqueWindowPtr* window, long minimumWidth, long minimumHeight, long maximumWidth, long maximumHeight);
	XPhotoshopPluginsSetWindowSize(OpaqueWindowPtr* window, long minimumWidth, long minimumHeight, long maximumWidth,
								   long maximumHeight);

	void AddControl(ControlRef control, std::uint32_t flags);
	void AddControl(int id, std::uint32_t flags);
	bool OnSize();
	void GetMinMaxWindowSize(long& minimumWidth, long& minimumHeight, long& maximumWidth, long& maximumHeight) const;
	// Restores the stored rectangle (nothing when none is stored) and lays the
	// controls out for it; true.
	bool SetWindowStartSize();
	// Stores the window's global content rectangle in one write; failures are
	// ignored. 0.
	int SaveWindowSize();

private:
	OpaqueWindowPtr* _window;
	XDlgAnchor _anchor;
	long _minimumWidth;
	long _minimumHeight;
	long _maximumWidth;
	long _maximumHeight;
};
