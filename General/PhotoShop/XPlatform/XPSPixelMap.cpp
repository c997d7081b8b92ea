/*
 * Translates host pixel maps to and from three-dimensional raster views (column, row, channel)
 * measured in samples. A table of the known modes gives channels, bytes per sample and the 8-bit
 * counterpart. Every derived map is made by viewing the samples, transforming the view and writing
 * it back in the same mode, so the samples themselves never move. Map strides are in bytes and
 * view steps in samples, so the conversions multiply or divide by the sample size.
 */
#include "XPSPixelMap.h"

#include "XException.h"
#include "XPSRectConversions.h"

namespace
{
	struct XModeFacts
	{
		long mode;
		int channels;
		int depth;
		long eightBitMode;
	};

	// Each row gives the mode, its channels, bytes per sample and its 8-bit counterpart; a 16-bit
	// mode maps to the 8-bit mode with the same channels.
	XModeFacts const kModes[] = {
		{kWPModeGrey, 1, 1, kWPModeGrey},   {kWPModeRGB, 3, 1, kWPModeRGB},   {kWPModeCMYK, 4, 1, kWPModeCMYK},
		{kWPModeHSL, 3, 1, kWPModeHSL},     {kWPModeHSB, 3, 1, kWPModeHSB},   {kWPModeLab, 3, 1, kWPModeLab},
		{kWPModeGrey16, 1, 2, kWPModeGrey}, {kWPModeRGB16, 3, 2, kWPModeRGB}, {kWPModeLab16, 3, 2, kWPModeLab},
		{kWPModeCMYK16, 4, 2, kWPModeCMYK},
	};

	XModeFacts const& GetModeFacts(long mode)
	{
		for (XModeFacts const& facts : kModes)
			if (facts.mode == mode)
				return facts;
		// After the assertion, the greyscale row is returned so the function still yields a
		// reference.
		XASSERT(false);
		return kModes[0];
	}

	template <class T>
	void SetFromView(XPSPixelMap& map, XRasterSpace<3, T> const& view, long mode)
	{
		int const s = static_cast<int>(sizeof(T));
		// The view's channel extent must match the mode, for example 3 for RGB.
		XASSERT(XPSPixelMap::GetChannelCount(mode) == view.GetBounds().GetExtents()[2]);
		XASSERT(XPSPixelMap::GetColourDepth(mode) == s);
		map.imageMode = static_cast<int32_t>(mode);
		map.bounds = MakePSVRectFromMathRect(view.GetBounds().GetProjectDown(2));
		// Steps [0], [1] and [2] are column, row and channel. A packed 8-bit RGB view 10 wide has
		// steps (3, 30, 1), giving columnBytes 3, rowBytes 30 and planeBytes 1. In 16-bit the same
		// steps give 6, 60 and 2.
		map.rowBytes = view.GetSteps()[1] * s;
		map.columnBytes = view.GetSteps()[0] * s;
		map.planeBytes = view.GetSteps()[2] * s;
		// The base address is the view's lowest cell: the first sample of the first pixel.
		map.baseAddress = view.GetAddressOfCell(view.GetBounds().GetLeftCell());
	}

	template <class T>
	XRasterSpace<3, T> GetView(XPSPixelMap const& map)
	{
		int const s = static_cast<int>(sizeof(T));
		XASSERT(map.GetColourDepth() == s);
		XMathRectInt<3, int> const bounds = GetProjectUp(map.GetBounds(), 0, map.GetChannelCount());
		// Byte strides become sample steps, so each stride has to be a whole number of samples.
		XMathVector<3, int> const steps = MakeVector<int>(map.columnBytes / s, map.rowBytes / s, map.planeBytes / s);
		return MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(bounds, steps, static_cast<T*>(map.baseAddress));
	}

	XMathVector<3, int> Extend(XMathVector<2, int> const& v, int channelValue)
	{
		// Adds the channel coordinate: 0 for positions and offsets, and 1 for sampling factors so
		// that no channel is skipped.
		return v.GetProjectUp(channelValue);
	}
}

WPPixelMap XPSPixelMap::GetInitialisedPixelMap()
{
	WPPixelMap map = WPPixelMap();
	map.version = 1;
	// Mode -1 matches no row of the table, so asking for its facts before a mode is set fails the
	// assertion.
	map.imageMode = -1;
	return map;
}

XPSPixelMap::XPSPixelMap() : WPPixelMap(GetInitialisedPixelMap())
{
}

XPSPixelMap::XPSPixelMap(XBounds const& box, long mode, void* base) : WPPixelMap(GetInitialisedPixelMap())
{
	imageMode = static_cast<int32_t>(mode);
	bounds = MakePSVRectFromMathRect(box);
	planeBytes = GetColourDepth(mode);
	columnBytes = planeBytes * GetChannelCount(mode);
	// Example: a 16-bit RGB box 100 wide gives planeBytes 2, columnBytes 6 and rowBytes 600.
	rowBytes = columnBytes * box.GetExtents()[0];
	baseAddress = base;
}

XPSPixelMap::XPSPixelMap(XRasterSpace<3, unsigned char> const& view, long mode) : WPPixelMap(GetInitialisedPixelMap())
{
	SetRasterSpaceAndColourMode(view, mode);
}

XPSPixelMap::XPSPixelMap(XRasterSpace<3, unsigned short> const& view, long mode) : WPPixelMap(GetInitialisedPixelMap())
{
	SetRasterSpaceAndColourMode(view, mode);
}

XPSPixelMap::XBounds XPSPixelMap::GetBounds() const
{
	return MakeMathRectFromPSVRect(bounds);
}

void XPSPixelMap::SetRasterSpaceAndColourMode(XRasterSpace<3, unsigned char> const& view, long mode)
{
	SetFromView(*this, view, mode);
}

void XPSPixelMap::SetRasterSpaceAndColourMode(XRasterSpace<3, unsigned short> const& view, long mode)
{
	SetFromView(*this, view, mode);
}

void XPSPixelMap::SetRasterSpace(XRasterSpace<3, unsigned char> const& view)
{
	// Keeps the current mode, so the view has to fit it or the assertions in SetFromView fail.
	SetRasterSpaceAndColourMode(view, imageMode);
}

void XPSPixelMap::SetRasterSpace(XRasterSpace<3, unsigned short> const& view)
{
	SetRasterSpaceAndColourMode(view, imageMode);
}

XRasterSpace<3, unsigned char> XPSPixelMap::GetRasterSpace8() const
{
	return GetView<unsigned char>(*this);
}

XRasterSpace<3, unsigned short> XPSPixelMap::GetRasterSpace16() const
{
	return GetView<unsigned short>(*this);
}

int XPSPixelMap::GetChannelCount(long mode)
{
	return GetModeFacts(mode).channels;
}

int XPSPixelMap::GetColourDepth(long mode)
{
	return GetModeFacts(mode).depth;
}

long XPSPixelMap::Get8BitVersionOfMode(long mode)
{
	return GetModeFacts(mode).eightBitMode;
}

template <class Operation>
XPSPixelMap XPSPixelMap::GetDerived(Operation const& operation) const
{
	// The sample type follows the mode. The rebuilt map keeps the mode and addresses the same
	// samples.
	if (Is8Bit())
		return XPSPixelMap(operation(GetRasterSpace8()), imageMode);
	return XPSPixelMap(operation(GetRasterSpace16()), imageMode);
}

XPSPixelMap XPSPixelMap::GetReposition(XVector const& v) const
{
	return GetDerived([&](auto const& view) { return view.GetReposition(Extend(v, 0)); });
}

XPSPixelMap XPSPixelMap::GetIntersection(XMathRect<2, int> const& box) const
{
	// The box is lifted to span all channels, so the cut keeps every channel.
	XMathRect<3, int> const box3 = GetProjectUp(box, 0, GetChannelCount());
	return GetDerived([&](auto const& view) { return view.GetIntersection(box3); });
}

XPSPixelMap XPSPixelMap::GetMirrorAboutCell(unsigned int mask, XVector const& c) const
{
	return GetDerived([&](auto const& view) { return view.GetMirrorAboutCell(mask, Extend(c, 0)); });
}

XPSPixelMap XPSPixelMap::GetMirrorAboutPoint(unsigned int mask, XVector const& p) const
{
	return GetDerived([&](auto const& view) { return view.GetMirrorAboutPoint(mask, Extend(p, 0)); });
}

XPSPixelMap XPSPixelMap::GetSubSample(XVector const& f) const
{
	return GetSubSample(f, XVector::Get0Vector());
}

XPSPixelMap XPSPixelMap::GetSubSample(XVector const& f, XVector const& phase) const
{
	// On the channel axis, factor 1 keeps every channel and phase 0 keeps the first one first.
	return GetDerived([&](auto const& view) { return view.GetSubSample(Extend(f, 1), Extend(phase, 0)); });
}

XPSPixelMap XPSPixelMap::GetSubSampleToLevel(int level) const
{
	XASSERT(level <= 0 && level >= -15);
	// Example: level -2 gives factor 4, keeping every fourth pixel across and down.
	int const f = 1 << -level;
	return GetSubSample(MakeVector<int>(f, f));
}
