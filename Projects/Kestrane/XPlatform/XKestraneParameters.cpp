/*
 * Holds the focus-correction filter's settings (focus amount through the base class, threshold,
 * Gaussian variance, auto-focus state and a recorded pixel size) and converts them to and from
 * XDataHolder. Reading a holder sanitises every value: non-finite numbers fall back to defaults,
 * focus is clamped, negatives become zero, and unknown states and implausible pixel sizes are
 * mapped to known ones. The _automation flag, set from outside, switches the pixel-size and
 * Stokseth-OTF queries from the base class's behaviour to one that uses the recorded pixel size
 * when the EXIF has none.
 */
#include "XKestraneParameters.h"

#include <cmath>

#include "XException.h"
#include "XPixelSizeAndFStop.h"

float const XKestraneParameters::defaultThresholdValue = 0.0f;
float const XKestraneParameters::defaultGaussianVariance = 0.0204f;
float const XKestraneParameters::defaultPixelSizeForAutomation = 0.0f;
std::int32_t const XKestraneParameters::defaultAutoFocusState = 0;
float const XKestraneParameters::kAmountToNormaliseGaussianVarianceBy = 9.0f;
XExponentialParameterMap const XKestraneParameters::thresholdExpMap(4.0f, 0.0f, 0.75f);

namespace
{
	float const kSmallestFocusAdjustment = 0.1f;

	float FiniteOr(float value, float fallback)
	{
		// Infinities count as non-finite too, so they take the fallback just like NaN.
		return std::isfinite(value) ? value : fallback;
	}

	// The focus amount of a holder, within the slider's range: wider blurs
	// leave no core in the largest tile.
	float ReadFocusAdjustment(XDataHolder const& holder)
	{
		float const focus = FiniteOr(holder.GetFloat(XKestraneParameters::kFocusKey),
									 XParametersThatCanProvideOTFInformation::defaultFocusAdjustment);
		// Applied after the NaN check, so a stored NaN reads as the default and a stored 0 reads
		// as 0.1.
		return std::fmin(std::fmax(focus, kSmallestFocusAdjustment),
						 XOTFParameters::kMaximumFocusAdjustmentInSimpleCase);
	}

	float ReadNonNegative(XDataHolder const& holder, int key, float fallback)
	{
		// A negative stored value reads as 0, while NaN or infinity reads as the fallback.
		return std::fmax(FiniteOr(holder.GetFloat(key), fallback), 0.0f);
	}

	std::int32_t ReadAutoFocusState(XDataHolder const& holder)
	{
		std::int32_t const state = holder.GetSInt32(XKestraneParameters::kAutoFocusKey);
		// Any value other than 0 or 1, for example -5 or 7, reads as 2.
		return state == 0 || state == 1 ? state : 2;
	}

	// 0 is "none"; so is a size no camera has.
	float ReadPixelSize(XDataHolder const& holder)
	{
		float const size = holder.GetFloat(XKestraneParameters::kPixelSizeKey);
		// Whatever the plausibility test says, a stored 0 reads back as 0.
		return XPixelSizeAndFStop::IsPlausiblePixelSize(size) ? size
															  : XKestraneParameters::defaultPixelSizeForAutomation;
	}
}

XKestraneParameters::XKestraneParameters()
	: XParametersThatCanProvideOTFInformation(defaultFocusAdjustment), _threshold(defaultThresholdValue),
	  _gaussianVariance(defaultGaussianVariance), _autoFocusState(defaultAutoFocusState), _automation(false),
	  _pixelSizeForAutomation(defaultPixelSizeForAutomation)
{
}

// _automation always starts false, whatever the holder held.
XKestraneParameters::XKestraneParameters(XDataHolder const& holder)
	: XParametersThatCanProvideOTFInformation(ReadFocusAdjustment(holder)),
	  _threshold(ReadNonNegative(holder, kThresholdKey, defaultThresholdValue)),
	  _gaussianVariance(ReadNonNegative(holder, kGaussianVarianceKey, defaultGaussianVariance)),
	  _autoFocusState(ReadAutoFocusState(holder)), _automation(false), _pixelSizeForAutomation(ReadPixelSize(holder))
{
}

// The copy carries every field, including _automation, so cached clones behave like the original
// in automation.
XKestraneParameters::XKestraneParameters(XKestraneParameters const& other) = default;

XKestraneParameters::~XKestraneParameters() = default;

float XKestraneParameters::GetThresholdMappedToDisplayRange() const
{
	return thresholdExpMap.GetSliderFromParam(_threshold);
}

void XKestraneParameters::SetThresholdWithValueInMappedDisplayRange(float sliderPosition)
{
	_threshold = thresholdExpMap.GetParamFromSlider(sliderPosition);
}

float XKestraneParameters::GetGaussianVarianceNormalised() const
{
	// For example, the default 0.0204 normalises to 0.1836, which GetGaussianVarianceForUser shows
	// as 1.836.
	return _gaussianVariance * kAmountToNormaliseGaussianVarianceBy;
}

float XKestraneParameters::GetGaussianVarianceForUser() const
{
	return GetGaussianVarianceNormalised() * 10.0f;
}

void XKestraneParameters::SetGaussianVariance(float normalised)
{
	// Takes the normalised value, undoing GetGaussianVarianceNormalised.
	_gaussianVariance = normalised / kAmountToNormaliseGaussianVarianceBy;
}

boost::shared_ptr<XKestraneParameters> XKestraneParameters::GetKestraneParametersClone() const
{
	return boost::shared_ptr<XKestraneParameters>(new XKestraneParameters(*this));
}

boost::shared_ptr<XSelfDescriber> XKestraneParameters::GetClone() const
{
	return GetKestraneParametersClone();
}

boost::shared_ptr<XSelfDescriber> XKestraneParameters::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	return boost::shared_ptr<XSelfDescriber>(new XKestraneParameters(holder));
}

boost::shared_ptr<XDataHolder> XKestraneParameters::GetDataHolder() const
{
	boost::shared_ptr<XDataHolder> const holder = ManufacturerDefaultDataHolder();
	XASSERT(holder);
	holder->SetFloat(kFocusKey, GetRawFocusAdjustmentValue());
	holder->SetFloat(kThresholdKey, _threshold);
	holder->SetFloat(kGaussianVarianceKey, _gaussianVariance);
	// A missing pixel size is written as 0, which ReadPixelSize reads back as none.
	holder->SetFloat(kPixelSizeKey, IsPixelSizeExist() ? GetPixelSize() : 0.0f);
	holder->SetSInt32(kAutoFocusKey, _autoFocusState);
	return holder;
}

bool XKestraneParameters::UsesRecordedPixelSize() const
{
	// The recorded pixel size is used only in automation, and only when the EXIF has no pixel
	// size.
	return _automation && !IsExifHasPixelSize();
}

bool XKestraneParameters::IsPixelSizeExist() const
{
	if (UsesRecordedPixelSize())
		return _pixelSizeForAutomation != 0.0f;
	return XParametersThatCanProvideOTFInformation::IsPixelSizeExist();
}

float XKestraneParameters::GetPixelSize() const
{
	if (!UsesRecordedPixelSize())
		return XParametersThatCanProvideOTFInformation::GetPixelSize();
	XASSERT(_pixelSizeForAutomation != 0.0f);
	XASSERT(_pixelSizeForAutomation != 1.0f);
	return _pixelSizeForAutomation;
}

bool XKestraneParameters::ICanProvideStoksethParameters() const
{
	if (!_automation)
		return XParametersThatCanProvideOTFInformation::ICanProvideStoksethParameters();
	// In automation both an EXIF f-stop and a pixel size from some source are required.
	if (!IsExifHasFStop() || !IsPixelSizeExist())
		return false;
	// The disc model where the camera's pixels are too small for the
	// diffraction model at full size (written so that NaN counts as too small).
	XStoksethOTFParameters const atFullSize(GetFocusAdjustment(), *GetFStopFromExif(), GetPixelSize(), 0);
	return atFullSize.GetMaximumFocusAdjustment() >= 1.0f;
}

boost::shared_ptr<XOTFParameters> XKestraneParameters::GetStoksethOTFParametersAtLevel(int level) const
{
	if (!_automation)
		return XParametersThatCanProvideOTFInformation::GetStoksethOTFParametersAtLevel(level);
	// The assertion relies on callers having checked ICanProvideStoksethParameters, which requires
	// an EXIF f-stop in automation.
	boost::shared_ptr<float> const fStop = GetFStopFromExif();
	XASSERT(fStop);
	return boost::shared_ptr<XOTFParameters>(
		new XStoksethOTFParameters(GetFocusAdjustment(), *fStop, GetPixelSize(), level));
}
