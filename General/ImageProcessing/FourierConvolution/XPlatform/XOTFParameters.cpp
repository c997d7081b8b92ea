/*
 * Holds a blur strength for one pyramid level and, for the diffraction kind, converts it to a
 * defocus in wavelengths. The constructor multiplies the focus adjustment by 2^level, and the
 * diffraction kind divides its pixel size by the same factor. Callers ask either kind for its
 * adjustment, diameter or maximum through the virtual getters. MyOTFParametersAreTheSameAs
 * compares two sets through those getters.
 */
#include "XOTFParameters.h"

#include <cmath>

#include "XException.h"

float const XOTFParameters::kMaximumFocusAdjustmentInSimpleCase = 40.0f;

// For example, level 2 with an adjustment of 3 gives a raw value of 12. Negative levels shrink the
// value.
XOTFParameters::XOTFParameters(float focusAdjustment, int level)
	: _rawFocusAdjustment(std::exp2(static_cast<float>(level)) * focusAdjustment)
{
}

XOTFParameters::~XOTFParameters() = default;

float XOTFParameters::GetMaximumFocusAdjustment() const
{
	return kMaximumFocusAdjustmentInSimpleCase;
}

float XOTFParameters::GetOTFDiameter() const
{
	float const diameter = 2.0f * _rawFocusAdjustment;
	// The diameter has a floor of 24 pixels: an adjustment of 5 gives 10, which becomes 24, while
	// 15 gives 30.
	return diameter > 24.0f ? diameter : 24.0f;
}

float XOTFParameters::GetRawFocusAdjustment() const
{
	return _rawFocusAdjustment;
}

float XOTFParameters::GetFocusAdjustmentWithWavelengthScalingIfNecessary() const
{
	return GetRawFocusAdjustment();
}

bool XOTFParameters::RepresentsStoksethParams() const
{
	return false;
}

bool XOTFParameters::MyOTFParametersAreTheSameAs(XOTFParameters const& other) const
{
	float const difference = std::fabs(GetFocusAdjustmentWithWavelengthScalingIfNecessary() -
									   other.GetFocusAdjustmentWithWavelengthScalingIfNecessary());
	bool const sameKind = RepresentsStoksethParams() == other.RepresentsStoksethParams();
	// The tolerance is absolute, 1e-6, and applies to the wavelength-scaled adjustment.
	bool const close = static_cast<double>(difference) < 1e-6 && sameKind;
	// Two simple sets compare only the adjustment, and mixed kinds never compare equal. Two
	// diffraction sets also need exactly equal pixel sizes and f-numbers.
	if (!RepresentsStoksethParams() && !other.RepresentsStoksethParams())
		return close;
	if (!sameKind)
		return false;
	XStoksethOTFParameters const* mine = dynamic_cast<XStoksethOTFParameters const*>(this);
	XStoksethOTFParameters const* theirs = dynamic_cast<XStoksethOTFParameters const*>(&other);
	XASSERT(mine != nullptr && theirs != nullptr);
	return close && mine->GetPixelSize() == theirs->GetPixelSize() && mine->GetFStop() == theirs->GetFStop();
}

XStoksethOTFParameters::XStoksethOTFParameters(float focusAdjustment, float fStop, float pixelSize, int level)
	: XOTFParameters(focusAdjustment, level), _fStop(fStop),
	  _pixelSize(std::exp2(static_cast<float>(-level)) * pixelSize)
{
}

float XStoksethOTFParameters::GetMaximumFocusAdjustment() const
{
	// The 2 and the 0.5 cancel, so t = 40·p·1e6/2.5 - 12. For example, p = 5e-6 gives 68, and with
	// f-number 4 this returns (17 - 0.9)/0.9 ≈ 17.9.
	float const t = 2.0f * kMaximumFocusAdjustmentInSimpleCase * _pixelSize * 1000000.0f / 2.5f * 0.5f - 12.0f;
	return (t / _fStop - 0.9f) / 0.9f;
}

float XStoksethOTFParameters::GetRadiusToWavelengthScaling() const
{
	return kMaximumFocusAdjustmentInSimpleCase / GetMaximumFocusAdjustment();
}

float XStoksethOTFParameters::GetFocusAdjustmentWithWavelengthScalingIfNecessary() const
{
	// This equals raw × maximum / 40. With a maximum of 17.9, a raw adjustment of 40 becomes 17.9
	// wavelengths.
	return GetRawFocusAdjustment() / GetRadiusToWavelengthScaling();
}

float XStoksethOTFParameters::GetOTFDiameter() const
{
	float const a = GetFocusAdjustmentWithWavelengthScalingIfNecessary();
	// This inverts the maximum's formula. With a = 17.9, N = 4 and p = 5e-6, it gives
	// 2·80·2.5e-6/5e-6 = 80, twice the simple maximum.
	float const d = 2.0f * ((0.9f * a + 0.9f) * _fStop + 12.0f) * 2.5f / 1000000.0f / _pixelSize;
	// A NaN or non-positive diameter gives 0, and one beyond the unsigned range gives the largest
	// unsigned value. Any other value is truncated to whole pixels.
	if (!(d > 0.0f))
		return 0.0f;
	if (d >= 4294967296.0f)
		return 4294967295.0f;
	return static_cast<float>(static_cast<unsigned int>(d));
}

bool XStoksethOTFParameters::RepresentsStoksethParams() const
{
	return true;
}

int XStoksethOTFParameters::GetFStopPower() const
{
	// This is the logarithm to base √2, truncated toward zero. For example, f-number 4 gives 4 and
	// 5.6 gives 4.97, which truncates to 4. Values between 1/√2 and 1 truncate to 0 and pass the
	// assert.
	int const power = static_cast<int>(std::log(_fStop) / std::log(1.4142135f));
	XASSERT(power >= 0);
	return power;
}
