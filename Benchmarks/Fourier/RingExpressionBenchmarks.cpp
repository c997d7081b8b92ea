// Element-wise ring expressions swept into a destination, against plain
// hand-written loops over the same arrays.
#include "XSweepRing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
	using namespace XFFT;

	int const side = 1024;

	std::vector<float> MakeFloats(std::size_t count, float scale)
	{
		std::vector<float> floats(count);
		for (std::size_t i = 0; i < count; ++i)
			floats[i] = float(i % 13) * scale - 1.0f;
		return floats;
	}

	struct Operands
	{
		std::vector<float> a = MakeFloats(std::size_t(side) * side, 0.25f);
		std::vector<float> b = MakeFloats(std::size_t(side) * side, 0.125f);
		std::vector<float> c = MakeFloats(std::size_t(side) * side, 0.5f);
		std::vector<float> d = std::vector<float>(std::size_t(side) * side);
	};

	// d = a * b + c on real images.
	void RealExpression(benchmark::State& state)
	{
		Operands o;
		XMathVector<2, int> const extents = MakeVector(side, side);
		XSpatialReal<2> const A(extents, o.a.data()), B(extents, o.b.data()), C(extents, o.c.data()),
			D(extents, o.d.data());
		for (auto _ : state)
		{
			D.CopyIn(A * B + C);
			benchmark::DoNotOptimize(o.d.data());
		}
	}

	void RealLoop(benchmark::State& state)
	{
		Operands o;
		std::size_t const n = o.d.size();
		for (auto _ : state)
		{
			float const* a = o.a.data();
			float const* b = o.b.data();
			float const* c = o.c.data();
			float* d = o.d.data();
			for (std::size_t i = 0; i < n; ++i)
				d[i] = a[i] * b[i] + c[i];
			benchmark::DoNotOptimize(o.d.data());
		}
	}

	// d = a * b + c on packed half spectra, as complex numbers.
	void SpectrumExpression(benchmark::State& state)
	{
		Operands o;
		XMathVector<2, int> const extents = MakeVector(side, side);
		XFrequencyHermitian<2> const A(extents, o.a.data()), B(extents, o.b.data()), C(extents, o.c.data()),
			D(extents, o.d.data());
		for (auto _ : state)
		{
			D.CopyIn(A * B + C);
			benchmark::DoNotOptimize(o.d.data());
		}
	}

	// The same arithmetic written out: the bulk as planar complex numbers, the
	// zero and Nyquist columns as pairs of rows, the four real cells alone.
	void SpectrumLoop(benchmark::State& state)
	{
		Operands o;
		std::size_t const rowStep = side / 2, half = std::size_t(side) * side / 2;
		auto multiplyAdd = [&o](std::size_t re, std::size_t im) {
			float const ar = o.a[re], ai = o.a[im], br = o.b[re], bi = o.b[im];
			o.d[re] = (ar * br - ai * bi) + o.c[re];
			o.d[im] = (ar * bi + ai * br) + o.c[im];
		};
		for (auto _ : state)
		{
			for (std::size_t v = 0; v < std::size_t(side); ++v)
				for (std::size_t u = 1; u < rowStep; ++u)
					multiplyAdd(v * rowStep + u, half + v * rowStep + u);
			for (std::size_t column : {std::size_t(0), half})
			{
				for (std::size_t row : {std::size_t(0), rowStep})
					o.d[column + row] = o.a[column + row] * o.b[column + row] + o.c[column + row];
				for (std::size_t k = 1; k < std::size_t(side) / 2; ++k)
					multiplyAdd(column + 2 * k * rowStep, column + (2 * k + 1) * rowStep);
			}
			benchmark::DoNotOptimize(o.d.data());
		}
	}
}

BENCHMARK(RealExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(RealLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(SpectrumExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(SpectrumLoop)->Unit(benchmark::kMillisecond);
