#pragma once

#include "PluginAPI.h"
#include "XMathRect.h"

// The host's rectangles {top, left, bottom, right} as cell boxes and back
// (axis 0 is x: left and right; axis 1 is y: top and bottom). A reversed host
// rectangle reads as empty. 16-bit rectangles keep the low 16 bits of each
// value: they are in use only when the host has no 32-bit coordinates.

template <class HostRect>
XMathRectInt<2, int> MakeCellBoxFromHostRect(HostRect const& r)
{
	XMathRect<2, int> const box = MakeMathRectFromRect(r);
	return MakeVanishingRectFromLeftAndRight(box.GetLeft(), box.GetRight());
}

inline XMathRectInt<2, int> MakeMathRectFromPSVRect(VRect const& r)
{
	return MakeCellBoxFromHostRect(r);
}

inline XMathRectInt<2, int> MakeMathRectFromPSRect(Rect const& r)
{
	return MakeCellBoxFromHostRect(r);
}

inline VRect MakePSVRectFromMathRect(XMathRect<2, int> const& box)
{
	return MakeRectFromMathRect<VRect>(box);
}

inline Rect MakePSRectFromMathRect(XMathRect<2, int> const& box)
{
	return MakeRectFromMathRect<Rect>(box);
}

inline VRect MakePSVRectFromPSRect(Rect const& r)
{
	return MakeRectFromRect<VRect>(r);
}
