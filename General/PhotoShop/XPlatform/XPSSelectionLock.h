#pragma once

#include <boost/noncopyable.hpp>

#include "XPSGetStuffFromFilterRecord.h"
#include "XPSLockInPlaceFlag.h"

// Scoped access to the selection mask of a rectangle at a pyramid level, cut
// to the selection bounds at that level. Only one may exist at a time.
class XPSSelectionLock : private boost::noncopyable
{
public:
	XPSSelectionLock(XMathRect<2, int> const& rect, int level);

	// Selection values 0 (not selected) to 255 over the host's current mask
	// rectangle; every cell reads 255 when the image has no selection.
	XRasterSpace<2, unsigned char const> GetSelectionRasterSpace() const;
	XMathRectInt<2, int> GetSelectionBounds() const;

	// The filter rectangle: the selection's bounding box, or the whole image.
	static XMathRectInt<2, int> GetSelectionBoundsAtLevel0();
	// At a negative level only the coarse pixels wholly inside.
	static XMathRectInt<2, int> GetSelectionBoundsAtLevel(int level);

private:
	XPSLockInPlaceFlag _inPlace;
	XPSHelperForIOLock _helper;
	static bool lockIsInPlace;
};
