#pragma once

#include <boost/noncopyable.hpp>

#include "XPSGetStuffFromFilterRecord.h"
#include "XPSLockInPlaceFlag.h"
#include "XPSPixelMap.h"

// Scoped access to the host's output pixels of a rectangle at full size, cut
// to the selection bounds. Only one may exist at a time. Ending the lock does
// not call the host: the pixels stay addressable until the next request.
class XPSOutputImageLock : private boost::noncopyable
{
public:
	explicit XPSOutputImageLock(XMathRect<2, int> const& rect);

	// Covers at least the request; extra planes are skipped by the column step.
	XPSPixelMap GetImagePixelMap();

	static void SetOutputHiAndLowPlanesToSetAllPossibleData();

private:
	XPSLockInPlaceFlag _inPlace;
	XPSHelperForIOLock _helper;
	static bool lockIsInPlace;
};
