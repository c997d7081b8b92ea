// Runs a SIMD function of Lanes floats over an array. The tail is padded with
// ones (a value every array function takes) and only its real floats are
// kept, so every element goes through the same vector code wherever it lies.
#pragma once

#include <cstddef>
#include <cstring>

namespace AccelerateStandIn
{
	template <int Lanes, class Load, class Store, class Function>
	inline void ApplyInBlocks(float* y, float const* x, int n, Load load, Store store, Function f)
	{
		int i = 0;
		for (; i + Lanes <= n; i += Lanes)
			store(y + i, f(load(x + i)));
		if (i < n)
		{
			float block[Lanes];
			for (int k = 0; k < Lanes; ++k)
				block[k] = i + k < n ? x[i + k] : 1.0f;
			store(block, f(load(block)));
			std::memcpy(y + i, block, sizeof(float) * std::size_t(n - i));
		}
	}

	// Eight floats at a time, for processors with AVX2 and FMA (built with those
	// instructions in a file of its own).
	void ExpAVX2(float* y, float const* x, int n);
	void LogAVX2(float* y, float const* x, int n);
	// Four floats at a time with SSE2, for every other x86-64 processor.
	void ExpSSE2(float* y, float const* x, int n);
	void LogSSE2(float* y, float const* x, int n);
}
