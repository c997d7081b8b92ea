/*
 * Moves pixels between host pixel maps and typed raster views, converting between 8-bit, 16-bit
 * and float samples. WithView turns the map's runtime image mode into a compile-time view type, so
 * each generic lambda here is built once for 8-bit and once for 16-bit samples. Greyscale work
 * then uses plane 0 of the view, while RGB work goes through the colour-space conversions. Grey or
 * RGB is decided from the mode before dispatch, so one lambda body serves both depths. Masking
 * nests two dispatches, one per map, so the result and the input may differ in depth.
 */
#include "XPSPixelMapFunctions.h"

#include "XColourSpaceConversions.h"
#include "XException.h"

namespace
{
	bool IsGreyMode(long mode)
	{
		// Both depths of greyscale count; every other mode, RGB included, is treated as colour by
		// the callers below.
		return mode == kWPModeGrey || mode == kWPModeGrey16;
	}

	// Calls f with the map's 8- or 16-bit view; modes other than 8- and 16-bit
	// greyscale and RGB fail an assertion.
	template <class F>
	void WithView(XPSPixelMap const& map, F&& f)
	{
		switch (map.GetImageMode())
		{
			case kWPModeGrey:
			case kWPModeRGB:
				f(map.GetRasterSpace8());
				break;
			case kWPModeGrey16:
			case kWPModeRGB16:
				f(map.GetRasterSpace16());
				break;
			default:
				XASSERT(false);
		}
	}

	// Unselected cells of each result plane take the input converted to the
	// result's sample type.
	template <class M, class S, class D>
	void MaskPlanes(XRasterSpace<2, M> const& mask, XRasterSpace<3, S> const& in, XRasterSpace<3, D> const& out,
					int channels)
	{
		// Factor that rescales an input sample of type S onto the range of D before it is
		// truncated; it is only used when the two types differ.
		float const k = GetNormalisationScaling<S, D>();
		XTruncateToSample<D> const convert;
		for (int c = 0; c < channels; ++c)
		{
			XRasterSpace<2, D> const plane = out.GetSlice(2, c);
			// The result plane is passed both as the second input and as the destination, so a
			// selected cell writes back the value it already holds and only unselected cells
			// change.
			ApplyRSFunc(mask, in.GetSlice(2, c), plane, plane, [k, convert](M m, S i, D r) {
				if (m != 0)
					return r;
				// With the same sample type the input is returned unconverted, with no float round
				// trip.
				if constexpr (std::is_same<S, D>::value)
					return i;
				else
					return convert(static_cast<float>(i) * k);
			});
		}
	}

	template <class M>
	XPSPixelMap MaskPixelMapWith(XRasterSpace<2, M> const& mask, XPSPixelMap const& result, XPSPixelMap const& input)
	{
		// Channels are counted on the result; the assertion requires the input to match, since
		// MaskPlanes walks the same channel index in both maps.
		int const channels = result.GetChannelCount();
		XASSERT(channels == input.GetChannelCount());
		// The nested dispatch covers all four depth pairs, for example an 8-bit input restored
		// into a 16-bit result.
		WithView(result, [&](auto const& out) {
			WithView(input, [&](auto const& in) { MaskPlanes(mask, in, out, channels); });
		});
		// The answer is cut to the input's bounds, the area where input samples exist to restore.
		return result.GetIntersection(input.GetBounds());
	}
}

template <class D>
void CopyLuminanceComponentFromPixelMap(XPSPixelMap const& source, XRasterSpace<2, D> const& destination)
{
	// Decided once, outside the lambda, because the mode is the same for the 8-bit and 16-bit
	// instantiations.
	bool const grey = IsGreyMode(source.GetImageMode());
	WithView(source, [&](auto const& view) {
		if (grey)
			CopyWithNormalisation(view.GetSlice(2, 0), destination);
		else
			CopyLuminanceComponentFromRGB(view, destination);
	});
}

template <class D>
void CopyLuminanceComponentFromPixelMap(XPSPixelMap const& source, XRasterSpace<3, D> const& destination)
{
	XMathRectInt<3, int> const bounds = destination.GetBounds();
	// The third axis must hold exactly one plane, index 0, so the 2-D slice covers the whole
	// destination.
	XASSERT(bounds.GetLeft()[2] == 0 && bounds.GetRight()[2] == 1);
	CopyLuminanceComponentFromPixelMap(source, destination.GetSlice(2, 0));
}

// The templates are defined only in this file, so these instantiations are the only sample types
// callers can link against; the 3-D form has no float instantiation.
template void CopyLuminanceComponentFromPixelMap<float>(XPSPixelMap const&, XRasterSpace<2, float> const&);
template void CopyLuminanceComponentFromPixelMap<unsigned char>(XPSPixelMap const&,
																XRasterSpace<2, unsigned char> const&);
template void CopyLuminanceComponentFromPixelMap<unsigned short>(XPSPixelMap const&,
																 XRasterSpace<2, unsigned short> const&);
template void CopyLuminanceComponentFromPixelMap<unsigned char>(XPSPixelMap const&,
																XRasterSpace<3, unsigned char> const&);
template void CopyLuminanceComponentFromPixelMap<unsigned short>(XPSPixelMap const&,
																 XRasterSpace<3, unsigned short> const&);

template <class T>
void ChangeLuminanceComponentOfPixelMap(XRasterSpace<2, T> const& luminance, XPSPixelMap target)
{
	// A greyscale target gets the luminance itself, clamped and rounded into plane 0; RGB targets
	// keep their chrominance.
	bool const grey = IsGreyMode(target.GetImageMode());
	WithView(target, [&](auto const& view) {
		if (grey)
			CopyWithNormalisationClampingAndRounding(luminance, view.GetSlice(2, 0));
		else
			ChangeLuminanceComponentOfRGB(luminance, view);
	});
}

template void ChangeLuminanceComponentOfPixelMap<float>(XRasterSpace<2, float> const&, XPSPixelMap);

void RemoveLuminanceComponentOfPixelMap(XPSPixelMap target)
{
	// Greyscale has no chrominance to keep, so there is nothing to do.
	if (IsGreyMode(target.GetImageMode()))
		return;
	float half = 0.5f;
	// A constant float plane of 0.5 over the target's bounds serves as the mid-grey luminance for
	// every pixel.
	XRasterSpace<2, float> const constant = MakeRasterSpaceFromConstant(half, target.GetBounds());
	WithView(target, [&](auto const& view) { ChangeLuminanceComponentOfRGB(constant, view); });
}

void CopyFloatLuminanceToPixelMap(XRasterSpace<2, float> const& grey, XPSPixelMap& target)
{
	WithView(target, [&](auto const& view) {
		int const channels = target.GetChannelCount();
		// Every channel receives the same plane, so an RGB target becomes neutral grey and a
		// greyscale target gets its single channel written.
		for (int c = 0; c < channels; ++c)
			CopyWithNormalisationClampingAndRounding(grey, view.GetSlice(2, c));
	});
}

void CopyCFloatVectorToPixelMap(XRasterSpace<2, XMathVector<3, float>> const& colours, XPSPixelMap& target)
{
	XASSERT(target.IsGloriousTechnicolorTM());
	XASSERT(target.GetImageMode() == kWPModeRGB || target.GetImageMode() == kWPModeRGB16);
	WithView(target, [&](auto const& view) { CopyCFloatVectorToRGB(colours, view); });
}

void CopyLRGToPixelMap(XRasterSpace<3, float> const& lrg, XPSPixelMap& target)
{
	bool const grey = IsGreyMode(target.GetImageMode());
	WithView(target, [&](auto const& view) {
		// The whole float view is copied into the one-channel grey view with normalisation and
		// rounding.
		if (grey)
			CopyWithNormalisationAndRounding(lrg, view);
		else
			CopyLRGToRGB(lrg, view);
	});
}

void CopyPixelMapToLRG(XPSPixelMap const& source, XRasterSpace<3, float> const& lrg)
{
	WithView(source, [&](auto const& view) { CopyRGBToLRG(view, lrg); });
}

template <class D>
void CopyPixelMapToRGB(XPSPixelMap const& source, XRasterSpace<3, D> const& destination)
{
	bool const grey = IsGreyMode(source.GetImageMode());
	WithView(source, [&](auto const& view) {
		if (grey)
		{
			// The single grey plane is copied into channels 0, 1 and 2, so the RGB result is
			// neutral.
			for (int c = 0; c < 3; ++c)
				CopyWithNormalisation(view.GetSlice(2, 0), destination.GetSlice(2, c));
		}
		else
			CopyWithNormalisation(view, destination);
	});
}

template void CopyPixelMapToRGB<unsigned char>(XPSPixelMap const&, XRasterSpace<3, unsigned char> const&);
template void CopyPixelMapToRGB<unsigned short>(XPSPixelMap const&, XRasterSpace<3, unsigned short> const&);

XPSPixelMap CopyPixelMap(XPSPixelMap const& source, XPSPixelMap destination)
{
	// The destination's mode picks the conversion, and the source's own mode is handled inside the
	// called function; for example, an RGB16 source into a Grey destination goes through
	// CopyLuminanceComponentFromPixelMap and the RGB luminance.
	switch (destination.GetImageMode())
	{
		case kWPModeGrey:
			CopyLuminanceComponentFromPixelMap(source, destination.GetRasterSpace8());
			break;
		case kWPModeRGB:
			CopyPixelMapToRGB(source, destination.GetRasterSpace8());
			break;
		case kWPModeGrey16:
			CopyLuminanceComponentFromPixelMap(source, destination.GetRasterSpace16());
			break;
		case kWPModeRGB16:
			CopyPixelMapToRGB(source, destination.GetRasterSpace16());
			break;
		default:
			XASSERT(false);
	}
	// Only the part of the destination that the source covered was written, so the answer is cut
	// to it.
	return destination.GetIntersection(source.GetBounds());
}

void ClearPixelMap(XPSPixelMap target)
{
	// Depth alone chooses the view here, with no check on the mode.
	if (target.Is8Bit())
		Clear(target.GetRasterSpace8());
	else
		Clear(target.GetRasterSpace16());
}

void CopyPixelMapChannelToRasterSpaceWithNormalisation(XPSPixelMap const& source, int channel,
													   XRasterSpace<2, float> const& destination)
{
	// The channel must index an existing channel of the source.
	XASSERT(channel >= 0 && channel < source.GetChannelCount());
	WithView(source, [&](auto const& view) { CopyWithNormalisation(view.GetSlice(2, channel), destination); });
}

void CopyRasterSpaceToPixelMapChannelWithNormalisation(XRasterSpace<2, float> const& source, XPSPixelMap& target,
													   int channel)
{
	XASSERT(channel >= 0 && channel < target.GetChannelCount());
	WithView(target, [&](auto const& view) { CopyWithNormalisationAndRounding(source, view.GetSlice(2, channel)); });
}

XPSPixelMap MaskPixelMap(XRasterSpace<2, unsigned char const> const& mask, XPSPixelMap const& result,
						 XPSPixelMap const& input)
{
	return MaskPixelMapWith(mask, result, input);
}

XPSPixelMap MaskPixelMap(XRasterSpace<2, unsigned char> const& mask, XPSPixelMap const& result,
						 XPSPixelMap const& input)
{
	return MaskPixelMapWith(mask, result, input);
}

void CopyWithUpSampling(XPSPixelMap const& coarse, XPSPixelMap fine, XPSPixelMap::XVector const& factor)
{
	// Each phase is a sub-sample of the fine map, and copying the coarse map into every phase
	// repeats each coarse pixel; with factor (2, 2) there are four phases, so each coarse pixel
	// fills a 2 by 2 block.
	ApplyFunctionWithUpSampling([&coarse](XPSPixelMap const& phase) { CopyPixelMap(coarse, phase); }, fine, factor);
}
