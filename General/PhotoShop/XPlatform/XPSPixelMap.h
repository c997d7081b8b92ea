#pragma once

#include "PluginAPI.h"
#include "XMathRect.h"
#include "XRasterSpace.h"

// One host pixel map: interleaved 8- or 16-bit samples of a rectangle in an
// image mode. It is the host's record itself, so a map can be handed to the
// host's display callback as it is. A map owns nothing; copying it copies the
// description only. Derived maps (moved, cut, mirrored, sub-sampled) address
// the same samples.
class XPSPixelMap : public WPPixelMap
{
public:
	typedef XMathVector<2, int> XVector;
	typedef XMathRectInt<2, int> XBounds;

	XPSPixelMap();
	// Tightly packed over the box, the box's first pixel at base.
	XPSPixelMap(XBounds const& box, long mode, void* base);
	XPSPixelMap(XRasterSpace<3, unsigned char> const& view, long mode);
	XPSPixelMap(XRasterSpace<3, unsigned short> const& view, long mode);

	static WPPixelMap GetInitialisedPixelMap();

	XBounds GetBounds() const;
	long GetImageMode() const { return imageMode; }

	void SetRasterSpaceAndColourMode(XRasterSpace<3, unsigned char> const& view, long mode);
	void SetRasterSpaceAndColourMode(XRasterSpace<3, unsigned short> const& view, long mode);
	void SetRasterSpace(XRasterSpace<3, unsigned char> const& view);
	void SetRasterSpace(XRasterSpace<3, unsigned short> const& view);
	XRasterSpace<3, unsigned char> GetRasterSpace8() const;
	XRasterSpace<3, unsigned short> GetRasterSpace16() const;

	// Properties of an image mode; any mode outside the ten known ones fails
	// an assertion.
	static int GetChannelCount(long mode);
	static int GetColourDepth(long mode);
	static long Get8BitVersionOfMode(long mode);
	static bool Is8Bit(long mode) { return GetColourDepth(mode) == 1; }
	static bool Is16Bit(long mode) { return GetColourDepth(mode) == 2; }
	static bool IsLuminanceOnly(long mode) { return GetChannelCount(mode) == 1; }
	static bool IsGloriousTechnicolorTM(long mode) { return GetChannelCount(mode) > 1; }
	static int GetBytesPerPixelCount(long mode) { return GetChannelCount(mode) * GetColourDepth(mode); }

	int GetChannelCount() const { return GetChannelCount(imageMode); }
	int GetColourDepth() const { return GetColourDepth(imageMode); }
	bool Is8Bit() const { return Is8Bit(imageMode); }
	bool Is16Bit() const { return Is16Bit(imageMode); }
	bool IsLuminanceOnly() const { return IsLuminanceOnly(imageMode); }
	bool IsGloriousTechnicolorTM() const { return IsGloriousTechnicolorTM(imageMode); }

	XPSPixelMap GetReposition(XVector const& v) const;
	XPSPixelMap GetIntersection(XMathRect<2, int> const& box) const;
	XPSPixelMap GetMirrorAboutCell(unsigned int mask, XVector const& c) const;
	XPSPixelMap GetMirrorAboutPoint(unsigned int mask, XVector const& p) const;
	XPSPixelMap GetSubSample(XVector const& f) const;
	XPSPixelMap GetSubSample(XVector const& f, XVector const& phase) const;
	XPSPixelMap GetSubSampleToLevel(int level) const;

private:
	template <class Operation>
	XPSPixelMap GetDerived(Operation const& operation) const;
};

// Calls f on the parts of the map outside the box: the whole map when they do
// not meet, otherwise the bands above, below, left and right of the box (the
// side bands over the box's rows only). A band may be empty.
template <class F>
void ApplyFunctionOutsideRect(F f, XPSPixelMap const& map, XMathRectInt<2, int> const& box)
{
	XMathRectInt<2, int> const bounds = map.GetBounds();
	XMathRectInt<2, int> const r = bounds.GetIntersection(box);
	if (r.IsEmpty())
	{
		f(map);
		return;
	}
	XMathVector<2, int> const bl = bounds.GetLeft(), br = bounds.GetRight();
	XMathVector<2, int> const rl = r.GetLeft(), rr = r.GetRight();
	f(map.GetIntersection(XMathRect<2, int>(bl, MakeVector<int>(br[0], rl[1]))));
	f(map.GetIntersection(XMathRect<2, int>(MakeVector<int>(bl[0], rr[1]), br)));
	f(map.GetIntersection(XMathRect<2, int>(MakeVector<int>(bl[0], rl[1]), MakeVector<int>(rl[0], rr[1]))));
	f(map.GetIntersection(XMathRect<2, int>(MakeVector<int>(rr[0], rl[1]), MakeVector<int>(br[0], rr[1]))));
}
