// Sample types and their full scales, and the conversions between samples.
//
// Full scale: float 1.0, unsigned char 255, unsigned short 32768 (the host's
// 16-bit range is 0 .. 32768). A three-float colour vector has the float scale.
//
// Float to 8- or 16-bit conversions saturate to [0, full scale] (NaN gives 0),
// which is the plain truncating result for every value in range; converting an
// out-of-range float straight to an integer would be undefined.

#pragma once

#include <type_traits>

#include "XMathVector.h"

template <class T>
struct XSampleFullScale;

template <>
struct XSampleFullScale<float>
{
	static constexpr float value = 1.0f;
};
template <>
struct XSampleFullScale<unsigned char>
{
	static constexpr float value = 255.0f;
};
template <>
struct XSampleFullScale<unsigned short>
{
	static constexpr float value = 32768.0f;
};
template <>
struct XSampleFullScale<XMathVector<3, float>>
{
	static constexpr float value = 1.0f;
};

template <class T>
float GetNormalisedFullScale()
{
	return XSampleFullScale<T>::value;
}

// The factor that converts a sample of type S to type D at equal intensity:
// full(D) / full(S) in single precision.
template <class S, class D>
float GetNormalisationScaling()
{
	return GetNormalisedFullScale<D>() / GetNormalisedFullScale<S>();
}

// x limited to [0, full scale of D]; NaN gives 0.
template <class D>
inline float XSaturateToFullScale(float x)
{
	x = x > 0.0f ? x : 0.0f;
	return x < XSampleFullScale<D>::value ? x : XSampleFullScale<D>::value;
}

// A float converted to sample type D, truncated toward zero; integer targets
// saturate to [0, full scale] first and take NaN as 0.
template <class D>
struct XTruncateToSample
{
	D operator()(float x) const
	{
		if constexpr (std::is_floating_point<D>::value)
			return static_cast<D>(x);
		else
			return static_cast<D>(static_cast<int>(XSaturateToFullScale<D>(x)));
	}
};

// A float converted to sample type D, rounded to nearest (half up) after the
// same saturation; used where a float result is written back as a pixel.
template <class D>
struct XRoundToSample
{
	D operator()(float x) const
	{
		if constexpr (std::is_floating_point<D>::value)
			return static_cast<D>(x);
		else
			return static_cast<D>(static_cast<int>(XSaturateToFullScale<D>(x) + 0.5f));
	}
};
