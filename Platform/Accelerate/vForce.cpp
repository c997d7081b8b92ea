// The array maths runs on SLEEF's vectorised functions (at most 1 ulp from the
// exact result, so within 2 ulp of the C library's expf and logf): eight
// floats at a time where the processor has AVX2 and FMA, four at a time with
// the SSE2 every x86-64 processor has. Other processors use the C library.
#include "vForce.h"

#include <cmath>

#if defined(__x86_64__)
#include "XArrayBlocks.h"

#include <sleef.h>
#define WENDALE_ARRAY_MATHS_SLEEF 1
#endif

namespace
{
	template <class Function>
	void ApplyToArray(float* y, float const* x, int const* n, Function f)
	{
		for (int i = 0; i < *n; ++i)
			y[i] = f(x[i]);
	}

#if WENDALE_ARRAY_MATHS_SLEEF
	template <class Function>
	void ApplySSE2(float* y, float const* x, int n, Function f)
	{
		AccelerateStandIn::ApplyInBlocks<4>(
			y, x, n, [](float const* p) { return _mm_loadu_ps(p); }, [](float* p, __m128 v) { _mm_storeu_ps(p, v); },
			f);
	}

	bool HasAVX2()
	{
		static bool const has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
		return has;
	}
#endif
}

#if WENDALE_ARRAY_MATHS_SLEEF
namespace AccelerateStandIn
{
	void ExpSSE2(float* y, float const* x, int n)
	{
		ApplySSE2(y, x, n, [](__m128 v) { return Sleef_expf4_u10sse2(v); });
	}

	void LogSSE2(float* y, float const* x, int n)
	{
		ApplySSE2(y, x, n, [](__m128 v) { return Sleef_logf4_u10sse2(v); });
	}
}
#endif

void vvexpf(float* y, float const* x, int const* n)
{
#if WENDALE_ARRAY_MATHS_SLEEF
	if (HasAVX2())
		AccelerateStandIn::ExpAVX2(y, x, *n);
	else
		AccelerateStandIn::ExpSSE2(y, x, *n);
#else
	ApplyToArray(y, x, n, [](float v) { return std::exp(v); });
#endif
}

void vvlogf(float* y, float const* x, int const* n)
{
#if WENDALE_ARRAY_MATHS_SLEEF
	if (HasAVX2())
		AccelerateStandIn::LogAVX2(y, x, *n);
	else
		AccelerateStandIn::LogSSE2(y, x, *n);
#else
	ApplyToArray(y, x, n, [](float v) { return std::log(v); });
#endif
}

void vvsqrtf(float* y, float const* x, int const* n)
{
	ApplyToArray(y, x, n, [](float v) { return std::sqrt(v); });
}
