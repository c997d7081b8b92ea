// Exponential slider maps: a slider position s in [0, 1] maps onto the
// parameter range [p0, p1] along an exponential curve of the given base, and
// back. Single precision; neither direction clamps.

#pragma once

class XExponentialParameterMap
{
public:
	// Asserts a base above 0 and other than 1 (the formulas divide by base - 1
	// and by log(base)).
	XExponentialParameterMap(float base, float p0, float p1);

	// p0 + (p1 - p0)·(base^s - 1)/(base - 1).
	float GetParamFromSlider(float s) const;
	// log((p - p0)·(base - 1)/(p1 - p0) + 1) / log(base).
	float GetSliderFromParam(float p) const;

private:
	float _base;
	float _p1;
	float _p0;
};
