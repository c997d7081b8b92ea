#pragma once

#include <cstdint>

#include "PluginAPI.h"
#include "XMathRect.h"

// Host rectangles {top, left, bottom, right} and cell boxes: axis 0 is x (left,
// right), axis 1 is y (top, bottom). A reversed host rectangle reads as empty.

inline XMathRectInt<2, int> MakeMathRectFromPSVRect(VRect const& r)
{
	return MakeVanishingRectFromLeftAndRight(MakeVector<int>(r.left, r.top), MakeVector<int>(r.right, r.bottom));
}

inline XMathRectInt<2, int> MakeMathRectFromPSRect(Rect const& r)
{
	return MakeVanishingRectFromLeftAndRight(MakeVector<int>(r.left, r.top), MakeVector<int>(r.right, r.bottom));
}

inline VRect MakePSVRectFromMathRect(XMathRect<2, int> const& box)
{
	VRect r;
	r.top = box.GetLeft()[1];
	r.left = box.GetLeft()[0];
	r.bottom = box.GetRight()[1];
	r.right = box.GetRight()[0];
	return r;
}

// Each value keeps its low 16 bits: 16-bit rectangles are in use only when the
// host has no 32-bit coordinates.
inline Rect MakePSRectFromMathRect(XMathRect<2, int> const& box)
{
	VRect const v = MakePSVRectFromMathRect(box);
	Rect r;
	r.top = static_cast<int16_t>(static_cast<uint16_t>(v.top));
	r.left = static_cast<int16_t>(static_cast<uint16_t>(v.left));
	r.bottom = static_cast<int16_t>(static_cast<uint16_t>(v.bottom));
	r.right = static_cast<int16_t>(static_cast<uint16_t>(v.right));
	return r;
}

inline VRect MakePSVRectFromPSRect(Rect const& r)
{
	VRect v;
	v.top = r.top;
	v.left = r.left;
	v.bottom = r.bottom;
	v.right = r.right;
	return v;
}
