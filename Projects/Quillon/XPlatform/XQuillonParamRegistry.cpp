/*
 * Holds the filter's two noise levels and converts them two ways. One exponential map per level
 * turns them into the dialog's normalised slider values and back. A data holder stores them under
 * keys 0 and 1 for settings files and scripts. Only levels read from a holder pass through
 * GetUsableNoiseLevel; the plain and dialog setters store what they are given.
 */
#include "XQuillonParamRegistry.h"

#include <cmath>

#include "XDataHolder.h"
#include "XException.h"

// Both levels default to 0, so a new registry starts with no noise removed.
float const XQuillonParamRegistry::kDefaultLuminanceNoise = 0.0f;
float const XQuillonParamRegistry::kDefaultChrominanceNoise = 0.0f;

namespace
{
	// These are the top ends of the two maps: a slider at 1 gives luminance 0.2 and chrominance
	// 1.0.
	QuillonExpMap const luminanceExpMap(0.2f);
	QuillonExpMap const chrominanceExpMap(1.0f);
}

XQuillonParamRegistry::XQuillonParamRegistry()
	: _luminance(kDefaultLuminanceNoise), _chrominance(kDefaultChrominanceNoise)
{
}

XQuillonParamRegistry::XQuillonParamRegistry(XDataHolder const& holder)
	: _luminance(GetUsableNoiseLevel(holder.GetFloat(0))), _chrominance(GetUsableNoiseLevel(holder.GetFloat(1)))
{
}

float XQuillonParamRegistry::GetUsableNoiseLevel(float value)
{
	// NaN, ±infinity, 0 and -0.1 all give 0, while 0.05 passes unchanged.
	return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

float XQuillonParamRegistry::GetLuminanceConvertedForDialog() const
{
	return luminanceExpMap.GetSliderFromParam(_luminance);
}

void XQuillonParamRegistry::SetLuminanceConvertedForDialog(float s)
{
	_luminance = luminanceExpMap.GetParamFromSlider(s);
}

float XQuillonParamRegistry::GetChrominanceConvertedForDialog() const
{
	return chrominanceExpMap.GetSliderFromParam(_chrominance);
}

void XQuillonParamRegistry::SetChrominanceConvertedForDialog(float s)
{
	_chrominance = chrominanceExpMap.GetParamFromSlider(s);
}

boost::shared_ptr<XDataHolder> XQuillonParamRegistry::GetDataHolder() const
{
	// The base class supplies the default holder, and the two keys are overwritten with the
	// current levels.
	boost::shared_ptr<XDataHolder> holder = ManufacturerDefaultDataHolder();
	XASSERT(holder.get() != nullptr);
	holder->SetFloat(0, _luminance);
	holder->SetFloat(1, _chrominance);
	return holder;
}

boost::shared_ptr<XSelfDescriber> XQuillonParamRegistry::GetClone() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XSelfDescriber> XQuillonParamRegistry::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	// Building through the holder constructor sanitises the levels read from the holder.
	return boost::shared_ptr<XSelfDescriber>(new XQuillonParamRegistry(holder));
}
