// One Richardson-Lucy call (the deblur filter's 32 iterations) and one blur
// call per tile size, each beside its transform-bound figure from the same
// run: the number of transforms the call made times the platform stand-in's
// own time for one real 2-D transform of that size (in place, forward and
// inverse alternately, no engine around it). The ratio says how much the
// element-wise passes, copies and the engine's overhead add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "MFourierTransform.h"
#include "XBlurFilter.h"
#include "XDeblurFilter.h"
#include "XOTF.h"
#include "vDSP.h"

namespace
{
	typedef std::chrono::steady_clock Clock;

	// Seconds for one stand-in transform of n x n (n a power of two, std::ilogb its
	// log2), the best of a few rounds.
	double SecondsPerStandInTransform(int n)
	{
		std::size_t const count = std::size_t(n) * std::size_t(n);
		std::vector<float> block(count);
		for (std::size_t i = 0; i < count; ++i)
			block[i] = float(i % 17) * 0.25f;
		DSPSplitComplex split{block.data(), block.data() + count / 2};
		FFTSetup setup = create_fftsetup(vDSP_Length(std::ilogb(n)), kFFTRadix2);
		vDSP_Length const l = vDSP_Length(std::ilogb(n));
		fft2d_zrip(setup, &split, 1, 0, l, l, kFFTDirection_Forward);
		fft2d_zrip(setup, &split, 1, 0, l, l, kFFTDirection_Inverse);
		int const pairs = n >= 1024 ? 4 : 16;
		double best = 1e30;
		for (int round = 0; round < 5; ++round)
		{
			Clock::time_point const start = Clock::now();
			for (int i = 0; i < pairs; ++i)
			{
				fft2d_zrip(setup, &split, 1, 0, l, l, kFFTDirection_Forward);
				fft2d_zrip(setup, &split, 1, 0, l, l, kFFTDirection_Inverse);
			}
			double const seconds = std::chrono::duration<double>(Clock::now() - start).count() / (2 * pairs);
			best = std::min(best, seconds);
			benchmark::DoNotOptimize(block.data());
		}
		destroy_fftsetup(setup);
		return best;
	}

	// A textured tile with values in 0.1..0.9.
	std::vector<float> MakeTile(int n)
	{
		std::vector<float> tile(std::size_t(n) * std::size_t(n));
		for (int y = 0; y < n; ++y)
			for (int x = 0; x < n; ++x)
				tile[std::size_t(y * n + x)] = 0.5f + 0.4f * std::sin(0.07f * float(x)) * std::cos(0.05f * float(y));
		return tile;
	}

	// Times each filtering call itself and reports, per call: the transforms,
	// the transform-bound time and the ratio of the call's time to it.
	template <class Filter>
	void RunFilter(benchmark::State& state, bool quiet)
	{
		int const n = int(state.range(0));
		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf =
			XGeometricOTF::Manufacture(24.0f, 1.0f)->ManufactureOTF(MakeVector(n, n));
		Filter filter(otf->GetFourierType());
		if constexpr (std::is_same<Filter, XDeblurFilter>::value)
			if (quiet)
				filter.DoNotUseProgressBar();
		std::vector<float> const source = MakeTile(n);
		std::vector<float> tile = source;
		XRasterSpace<2, float> const view(XMathRectInt<2, int>(MakeVector(n, n)), tile.data());
		filter.DoFiltering(view); // setups and plans made here
		double const perTransform = SecondsPerStandInTransform(n);
		double seconds = 0.0;
		unsigned long transforms = 0;
		for (auto _ : state)
		{
			state.PauseTiming();
			tile = source;
			state.ResumeTiming();
			unsigned long const before = XFFT::MFourierTransform::GetTransformCount();
			Clock::time_point const start = Clock::now();
			filter.DoFiltering(view);
			seconds += std::chrono::duration<double>(Clock::now() - start).count();
			transforms += XFFT::MFourierTransform::GetTransformCount() - before;
			benchmark::DoNotOptimize(tile.data());
		}
		double const calls = double(state.iterations());
		double const bound = double(transforms) / calls * perTransform;
		state.counters["transforms"] = double(transforms) / calls;
		state.counters["transform_ms"] = perTransform * 1e3;
		state.counters["bound_ms"] = bound * 1e3;
		state.counters["call_ms"] = seconds / calls * 1e3;
		state.counters["ratio"] = seconds / calls / bound;
	}

	void RichardsonLucy(benchmark::State& state)
	{
		RunFilter<XDeblurFilter>(state, true);
	}

	void Blur(benchmark::State& state)
	{
		RunFilter<XBlurFilter>(state, true);
	}
}

BENCHMARK(RichardsonLucy)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Blur)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
