#include "vForce.h"

#include <sleef.h>

#include <algorithm>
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

// SLEEF's four-lane exponential (1 ulp; SLEEF picks its SSE2 or SSE4.1 form at
// run time). A short last group goes through a padded copy, so every sample
// gets the same function whatever its position.
void vvexpf(float* y, const float* x, const int* n)
{
	int const count = *n;
	int i = 0;
	for (; i + 4 <= count; i += 4)
		_mm_storeu_ps(y + i, Sleef_expf4_u10(_mm_loadu_ps(x + i)));
	if (i < count)
	{
		float last[4] = {0.0f, 0.0f, 0.0f, 0.0f};
		std::copy(x + i, x + count, last);
		_mm_storeu_ps(last, Sleef_expf4_u10(_mm_loadu_ps(last)));
		std::copy(last, last + (count - i), y + i);
	}
}

void vvlogf(float* y, const float* x, const int* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::log(v); });
}

void vvsqrtf(float* y, const float* x, const int* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::sqrt(v); });
}
