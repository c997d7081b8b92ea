/*
 * Holds the filter's four settings and converts them to and from the key-indexed store, the
 * dialog's integer controls and the pyramid levels. Building from a holder clamps sigma and
 * amount, and GetDataHolder writes all four fields over the default holder, so a stored and reread
 * object keeps the clamped values.
 */
#include "XOrvaneParameters.h"

#include <cmath>

#include "XDialogValues.h"
#include "XException.h"
#include "XUsefulMaths.h"

float const XOrvaneParameters::kDDefaultSigma = 60.0f;
float const XOrvaneParameters::kDDefaultAmount = 0.3f;
float const XOrvaneParameters::kDDefaultShadow = 0.5f;
bool const XOrvaneParameters::kDDefaultAutoContrast = false;
float const XOrvaneParameters::kMaximumSigma = 100.0f;

namespace
{
	enum { kSigmaKey = 0, kAmountKey = 1, kShadowKey = 2, kAutoContrastKey = 3 };

	// A value that is not finite (NaN or infinity) takes the fallback; the rest are clamped, so
	// with 0..100 a sigma of 150 becomes 100 and -3 becomes 0.
	float ClampedOrDefault(float value, float low, float high, float fallback)
	{
		return std::isfinite(value) ? XClamp(value, low, high) : fallback;
	}
}

XOrvaneParameters::XOrvaneParameters()
	: _sigma(kDDefaultSigma), _amount(kDDefaultAmount), _shadow(kDDefaultShadow), _autoContrast(kDDefaultAutoContrast)
{
}

XOrvaneParameters::XOrvaneParameters(XDataHolder const& holder)
	: _sigma(ClampedOrDefault(holder.GetFloat(kSigmaKey), 0.0f, kMaximumSigma, kDDefaultSigma)),
	  _amount(ClampedOrDefault(holder.GetFloat(kAmountKey), 0.0f, 1.0f, kDDefaultAmount)),
	  _shadow(holder.GetFloat(kShadowKey)), _autoContrast(holder.GetBoolean(kAutoContrastKey))
{
}

XOrvaneParameters::~XOrvaneParameters()
{
}

boost::shared_ptr<XDataHolder> XOrvaneParameters::GetDataHolder() const
{
	boost::shared_ptr<XDataHolder> holder = ManufacturerDefaultDataHolder();
	XASSERT(holder);
	holder->SetFloat(kSigmaKey, _sigma);
	holder->SetFloat(kAmountKey, _amount);
	holder->SetFloat(kShadowKey, _shadow);
	holder->SetBoolean(kAutoContrastKey, _autoContrast);
	return holder;
}

boost::shared_ptr<XSelfDescriber> XOrvaneParameters::GetClone() const
{
	return GetCloneThis();
}

boost::shared_ptr<XSelfDescriber> XOrvaneParameters::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	// Going through the holder constructor applies the same clamping and defaults as reading from
	// the settings.
	return boost::shared_ptr<XSelfDescriber>(new XOrvaneParameters(holder));
}

boost::shared_ptr<XOrvaneParameters> XOrvaneParameters::GetCloneThis() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XOrvaneParameters> XOrvaneParameters::GetParamsAtLevel(int level) const
{
	boost::shared_ptr<XOrvaneParameters> atLevel = GetCloneThis();
	// Level 0 keeps sigma; level -1 halves it (60 becomes 30) and level -2 quarters it (60 becomes
	// 15).
	atLevel->_sigma = _sigma * exp2f(static_cast<float>(level));
	return atLevel;
}

int XOrvaneParameters::GetSigmaForDialog() const
{
	return XDialogValues::NearestPosition(_sigma * 10.0f);
}

void XOrvaneParameters::SetSigmaFromDialog(int position)
{
	// The inverse of the slider mapping: position 600 gives sigma 60, and the slider's 0..1000
	// positions span sigma 0..100.
	_sigma = static_cast<float>(position) / 10.0f;
}

int XOrvaneParameters::GetSigmaForBox() const
{
	return XDialogValues::TruncatedForBox(_sigma);
}

int XOrvaneParameters::GetAmountPositionForSlider() const
{
	return XDialogValues::NearestPosition(_amount * 1000.0f);
}

int XOrvaneParameters::GetAmountForDialog() const
{
	return XDialogValues::TruncatedForBox(_amount * 100.0f);
}

boost::shared_ptr<XDataHolder> XOrvaneParameters::GenerateDefaultDataHolder()
{
	return XOrvaneParameters().GetDataHolder();
}
