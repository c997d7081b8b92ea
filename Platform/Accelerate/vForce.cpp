#include "vForce.h"

#include <cmath>

namespace
{
	template <class Function>
	void ApplyToArray(float* y, const float* x, const int* n, Function f)
	{
		for (int i = 0; i < *n; ++i)
			y[i] = f(x[i]);
	}
}

void vvexpf(float* y, const float* x, const int* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::exp(v); });
}

void vvlogf(float* y, const float* x, const int* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::log(v); });
}

void vvsqrtf(float* y, const float* x, const int* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::sqrt(v); });
}
