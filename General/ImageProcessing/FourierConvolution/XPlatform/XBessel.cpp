/*
 * Evaluates the single-precision Bessel functions. Each switches at a fixed |x| from a polynomial
 * or rational fit to an asymptotic form in the reciprocal of |x|.
 */
#include "XBessel.h"

#include <cmath>

float j1(float x)
{
	float const ax = std::fabs(x);
	if (ax < 8.0f)
	{
		// Numerator and denominator are summed in double and each rounded to float before the
		// division.
		double const y = double(x) * double(x);
		float const numerator = static_cast<float>(
			double(x) *
			(72362614232.0 +
			 y * (-7895059235.0 + y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))))));
		float const denominator = static_cast<float>(
			144725228442.0 + y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y)))));
		return numerator / denominator;
	}
	// |x| >= 8, or NaN.
	float const z = 8.0f / ax;
	float const y = z * z;
	float const theta = ax - 2.356194491f;
	float const p1 = 1.0f + y * (0.00183105f + y * (-3.516396496e-5f + y * (2.457520174e-6f + y * (-2.40337019e-7f))));
	float const q1 =
		0.04687499995f + y * (-2.002690873e-4f + y * (8.449199096e-6f + y * (-8.8228987e-7f + y * 1.05787412e-7f)));
	float const value = std::sqrt(0.636619772f / ax) * (std::cos(theta) * p1 - z * std::sin(theta) * q1);
	// The asymptotic form is built from |x|, and the sign is restored here because J1 is odd.
	return x < 0.0f ? -value : value;
}

float j1OverX(float x)
{
	if (x == 0.0f)
		return 0.5f;
	// Only an exact zero takes the limit. A small nonzero x divides normally, where the rational
	// branch gives about 0.5 x.
	return j1(x) / x;
}

float i0(float x)
{
	float const ax = std::fabs(x);
	if (ax < 3.75f)
	{
		float const t = x / 3.75f;
		float const y = t * t;
		return 1.0f + y * (3.5156229f +
						   y * (3.0899424f + y * (1.2067492f + y * (0.2659732f + y * (0.0360768f + y * 0.0045813f)))));
	}
	float const y = 3.75f / ax;
	float const polynomial =
		0.39894228f +
		y * (0.01328592f +
			 y * (0.00225319f +
				  y * (-0.00157565f +
					   y * (0.00916281f +
							y * (-0.02057706f + y * (0.02635537f + y * (-0.01647633f + y * 0.00392377f)))))));
	// Above about 88.7, std::exp overflows float to infinity, so the result is infinite there.
	return std::exp(ax) / std::sqrt(ax) * polynomial;
}
