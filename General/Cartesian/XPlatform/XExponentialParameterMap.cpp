#include "XExponentialParameterMap.h"

#include <cmath>

#include "XException.h"

XExponentialParameterMap::XExponentialParameterMap(float base, float p0, float p1) : mBase(base), mP1(p1), mP0(p0)
{
	XASSERT(base > 0.0f && base != 1.0f);
}

float XExponentialParameterMap::GetParamFromSlider(float s) const
{
	// Dividing first makes the fraction exactly 0 and 1 at the ends, so the
	// end positions give the end values.
	return mP0 + (mP1 - mP0) * ((std::pow(mBase, s) - 1.0f) / (mBase - 1.0f));
}

float XExponentialParameterMap::GetSliderFromParam(float p) const
{
	return std::log((p - mP0) / (mP1 - mP0) * (mBase - 1.0f) + 1.0f) / std::log(mBase);
}
