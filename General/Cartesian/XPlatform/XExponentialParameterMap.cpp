#include "XExponentialParameterMap.h"

#include <cmath>

#include "XException.h"

XExponentialParameterMap::XExponentialParameterMap(float base, float p0, float p1) : _base(base), _p1(p1), _p0(p0)
{
	XASSERT(base > 0.0f && base != 1.0f);
}

float XExponentialParameterMap::GetParamFromSlider(float s) const
{
	// Dividing first makes the fraction exactly 0 and 1 at the ends, so the
	// end positions give the end values.
	return _p0 + (_p1 - _p0) * ((std::pow(_base, s) - 1.0f) / (_base - 1.0f));
}

float XExponentialParameterMap::GetSliderFromParam(float p) const
{
	return std::log((p - _p0) / (_p1 - _p0) * (_base - 1.0f) + 1.0f) / std::log(_base);
}
