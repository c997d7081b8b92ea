#pragma once

#include "XPSPixelMap.h"
#include "XRasterFunctions.h"

// Moving pixels between host pixel maps (greyscale or RGB, 8 or 16 bits) and
// raster views. Every function works over the intersection of the bounds
// involved and fails an assertion, before writing anything, for an image mode
// it does not handle. Writers that turn a filter's float result into samples
// round to nearest, so that a filter at zero strength returns its input.

// Luminance of each pixel: the grey sample, or the weighted RGB luminance.
// D is float, 8- or 16-bit.
template <class D>
void CopyLuminanceComponentFromPixelMap(XPSPixelMap const& source, XRasterSpace<2, D> const& destination);
// The same into a one-channel 3-D view.
template <class D>
void CopyLuminanceComponentFromPixelMap(XPSPixelMap const& source, XRasterSpace<3, D> const& destination);

// Replaces each pixel's luminance by the normalised value, keeping an RGB
// pixel's chrominance.
template <class T>
void ChangeLuminanceComponentOfPixelMap(XRasterSpace<2, T> const& luminance, XPSPixelMap target);
// Mid-grey luminance with the chrominance kept; a greyscale map is unchanged.
void RemoveLuminanceComponentOfPixelMap(XPSPixelMap target);
// A grey plane, clamped to 0..1, into every colour channel.
void CopyFloatLuminanceToPixelMap(XRasterSpace<2, float> const& grey, XPSPixelMap& target);
// Colour vectors, clamped to 0..1, into the three channels of an RGB map.
void CopyCFloatVectorToPixelMap(XRasterSpace<2, XMathVector<3, float>> const& colours, XPSPixelMap& target);
void CopyLRGToPixelMap(XRasterSpace<3, float> const& lrg, XPSPixelMap& target);
void CopyPixelMapToLRG(XPSPixelMap const& source, XRasterSpace<3, float> const& lrg);
// Samples into an RGB view; grey is written to all three channels. D is 8- or 16-bit.
template <class D>
void CopyPixelMapToRGB(XPSPixelMap const& source, XRasterSpace<3, D> const& destination);
// Converts between any two supported modes and depths; answers the
// destination cut to the source's bounds.
XPSPixelMap CopyPixelMap(XPSPixelMap const& source, XPSPixelMap destination);
void ClearPixelMap(XPSPixelMap target);

// One channel as normalised floats, and back.
void CopyPixelMapChannelToRasterSpaceWithNormalisation(XPSPixelMap const& source, int channel,
													   XRasterSpace<2, float> const& destination);
void CopyRasterSpaceToPixelMapChannelWithNormalisation(XRasterSpace<2, float> const& source, XPSPixelMap& target,
													   int channel);

// Where the mask is 0 the input pixel is put back (converted to the result's
// depth); elsewhere the result is kept. Answers the result cut to the input's
// bounds. The maps must have the same channel count.
XPSPixelMap MaskPixelMap(XRasterSpace<2, unsigned char const> const& mask, XPSPixelMap const& result,
						 XPSPixelMap const& input);
XPSPixelMap MaskPixelMap(XRasterSpace<2, unsigned char> const& mask, XPSPixelMap const& result,
						 XPSPixelMap const& input);

// Calls f once per sub-sampling phase of the fine map, with the fine map
// sub-sampled by the factor at that phase, phases in raster order.
template <class F, class T>
void ApplyFunctionWithUpSampling(F const& f, T fine, typename T::XVector const& factor)
{
	XMathRectInt<2, int> const phases(factor);
	if (phases.IsEmpty())
		return;
	for (std::size_t i = 0, n = phases.GetCount(); i < n; ++i)
		f(fine.GetSubSample(factor, phases.GetCellFromRasterIndex(i)));
}

// Each coarse pixel repeated over a factor-sized block of the fine map.
void CopyWithUpSampling(XPSPixelMap const& coarse, XPSPixelMap fine, XPSPixelMap::XVector const& factor);
