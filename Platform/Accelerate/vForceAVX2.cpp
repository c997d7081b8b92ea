// The AVX2 forms of the array maths; this file alone is built with AVX2 and FMA
// and is only called where the processor has them.
#include "XArrayBlocks.h"

#include <sleef.h>

namespace AccelerateStandIn
{
	namespace
	{
		template <class Function>
		void Apply(float* y, float const* x, int n, Function f)
		{
			ApplyInBlocks<8>(
				y, x, n, [](float const* p) { return _mm256_loadu_ps(p); },
				[](float* p, __m256 v) { _mm256_storeu_ps(p, v); }, f);
		}
	}

	void ExpAVX2(float* y, float const* x, int n)
	{
		Apply(y, x, n, [](__m256 v) { return Sleef_expf8_u10avx2(v); });
	}

	void LogAVX2(float* y, float const* x, int n)
	{
		Apply(y, x, n, [](__m256 v) { return Sleef_logf8_u10avx2(v); });
	}
}
