// The split-complex real 2-D FFT pair (forward then inverse) against FFTW's own
// r2c/c2r pair of the same size, flags, alignment and placement, on one thread;
// and the cost of making the plans.
#include "vDSP.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <memory>

namespace
{
	// Times a 2-D real FFT round trip (forward then inverse) through the split-complex setup
	// routines against FFTW's r2c/c2r plans, in place and out of place, and times making the FFTW
	// plans. Every buffer comes from MakeFloats, so it is aligned by fftwf_malloc and freed by
	// FFTWFree when its unique_ptr goes out of scope. Each benchmark makes its setup or plans
	// first, runs one untimed round trip where it does so, then times only the transforms inside
	// the state loop and releases the setup or plans afterwards. Planning instead times plan
	// creation alone.
	struct FFTWFree
	{
		void operator()(float* p) const { fftwf_free(p); }
	};
	using AlignedFloats = std::unique_ptr<float, FFTWFree>;

	AlignedFloats MakeFloats(std::size_t count)
	{
		// Fills with i % 17 * 0.25, so values run 0, 0.25, … 4.0 and repeat every 17 floats,
		// giving the transforms nonzero input.
		AlignedFloats floats(static_cast<float*>(fftwf_malloc(count * sizeof(float))));
		for (std::size_t i = 0; i < count; ++i)
			floats.get()[i] = float(i % 17) * 0.25f;
		return floats;
	}

	// The sizes are powers of two: std::ilogb gives their log2.
	void StandInInPlace(benchmark::State& state)
	{
		int const n = int(state.range(0));
		std::size_t const count = std::size_t(n) * n;
		AlignedFloats block = MakeFloats(count);
		// The n*n floats hold the packed half spectrum: real parts in the first count/2 floats,
		// imaginary parts in the second (n = 256: 65536 floats, imagp starting at 32768).
		DSPSplitComplex split{block.get(), block.get() + count / 2};
		FFTSetup setup = create_fftsetup(std::ilogb(n), kFFTRadix2);
		fft2d_zrip(setup, &split, 1, 0, std::ilogb(n), std::ilogb(n), kFFTDirection_Forward); // plans made here
		for (auto _ : state)
		{
			fft2d_zrip(setup, &split, 1, 0, std::ilogb(n), std::ilogb(n), kFFTDirection_Forward);
			fft2d_zrip(setup, &split, 1, 0, std::ilogb(n), std::ilogb(n), kFFTDirection_Inverse);
			// Keeps the compiler from treating the transforms' writes as dead and dropping the
			// loop.
			benchmark::DoNotOptimize(block.get());
		}
		destroy_fftsetup(setup);
	}

	void FFTWInPlace(benchmark::State& state)
	{
		int const n = int(state.range(0));
		// FFTW's complex output is n rows of n/2+1 cells, n*(n+2) floats (n = 256: 66048), more
		// than the split form's n*n.
		AlignedFloats block = MakeFloats(std::size_t(n) * (n + 2));
		fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(block.get());
		// FFTW_ESTIMATE plans without running trial transforms, so planning leaves the data in
		// block as MakeFloats wrote it.
		fftwf_plan forward = fftwf_plan_dft_r2c_2d(n, n, block.get(), spectrum, FFTW_ESTIMATE);
		fftwf_plan inverse = fftwf_plan_dft_c2r_2d(n, n, spectrum, block.get(), FFTW_ESTIMATE);
		for (auto _ : state)
		{
			fftwf_execute(forward);
			fftwf_execute(inverse);
			benchmark::DoNotOptimize(block.get());
		}
		fftwf_destroy_plan(forward);
		fftwf_destroy_plan(inverse);
	}

	void StandInOutOfPlace(benchmark::State& state)
	{
		int const n = int(state.range(0));
		std::size_t const count = std::size_t(n) * n;
		AlignedFloats image = MakeFloats(count), spectrum = MakeFloats(count), back = MakeFloats(count);
		DSPSplitComplex imageSplit{image.get(), image.get() + count / 2};
		DSPSplitComplex spectrumSplit{spectrum.get(), spectrum.get() + count / 2};
		DSPSplitComplex backSplit{back.get(), back.get() + count / 2};
		FFTSetup setup = create_fftsetup(std::ilogb(n), kFFTRadix2);
		// Untimed first round trip, as in the in-place case, so the timed loop starts after any
		// first-call work.
		fft2d_zropt(setup, &imageSplit, 1, 0, &spectrumSplit, 1, 0, nullptr, std::ilogb(n), std::ilogb(n),
					kFFTDirection_Forward);
		fft2d_zropt(setup, &spectrumSplit, 1, 0, &backSplit, 1, 0, nullptr, std::ilogb(n), std::ilogb(n),
					kFFTDirection_Inverse);
		for (auto _ : state)
		{
			fft2d_zropt(setup, &imageSplit, 1, 0, &spectrumSplit, 1, 0, nullptr, std::ilogb(n), std::ilogb(n),
						kFFTDirection_Forward);
			fft2d_zropt(setup, &spectrumSplit, 1, 0, &backSplit, 1, 0, nullptr, std::ilogb(n), std::ilogb(n),
						kFFTDirection_Inverse);
			benchmark::DoNotOptimize(back.get());
		}
		destroy_fftsetup(setup);
	}

	// Out of place as the stand-in is: the image and the back-transformed image
	// are kept, so the c2r transform gets a copy of the spectrum to destroy.
	void FFTWOutOfPlace(benchmark::State& state)
	{
		int const n = int(state.range(0));
		std::size_t const spectrumFloats = std::size_t(n) * (n + 2);
		AlignedFloats image = MakeFloats(std::size_t(n) * n), back = MakeFloats(std::size_t(n) * n);
		AlignedFloats spectrum = MakeFloats(spectrumFloats), work = MakeFloats(spectrumFloats);
		fftwf_complex* spectrumCells = reinterpret_cast<fftwf_complex*>(spectrum.get());
		fftwf_complex* workCells = reinterpret_cast<fftwf_complex*>(work.get());
		fftwf_plan forward = fftwf_plan_dft_r2c_2d(n, n, image.get(), spectrumCells, FFTW_ESTIMATE);
		fftwf_plan inverse = fftwf_plan_dft_c2r_2d(n, n, workCells, back.get(), FFTW_ESTIMATE);
		for (auto _ : state)
		{
			fftwf_execute(forward);
			// Inside the timed loop, so the copy counts toward FFTW's cost; work is refilled from
			// spectrum before every c2r run.
			std::copy(spectrum.get(), spectrum.get() + spectrumFloats, work.get());
			fftwf_execute(inverse);
			benchmark::DoNotOptimize(back.get());
		}
		fftwf_destroy_plan(forward);
		fftwf_destroy_plan(inverse);
	}

	// Making the r2c and c2r plans of one size from nothing (wisdom forgotten).
	void Planning(benchmark::State& state, unsigned flags)
	{
		int const n = int(state.range(0));
		AlignedFloats block = MakeFloats(std::size_t(n) * (n + 2));
		fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(block.get());
		for (auto _ : state)
		{
			// Without this, each later iteration could reuse wisdom gathered by the first and time
			// far less than a fresh plan.
			fftwf_forget_wisdom();
			fftwf_plan forward = fftwf_plan_dft_r2c_2d(n, n, block.get(), spectrum, flags);
			fftwf_plan inverse = fftwf_plan_dft_c2r_2d(n, n, spectrum, block.get(), flags);
			fftwf_destroy_plan(forward);
			fftwf_destroy_plan(inverse);
		}
	}
}

// RangeMultiplier(2) over 256..2048 runs sizes 256, 512, 1024 and 2048.
BENCHMARK(StandInInPlace)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond);
BENCHMARK(FFTWInPlace)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond);
BENCHMARK(StandInOutOfPlace)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond);
BENCHMARK(FFTWOutOfPlace)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Planning, Estimate, unsigned(FFTW_ESTIMATE))
	->RangeMultiplier(2)
	->Range(256, 2048)
	->Unit(benchmark::kMillisecond);
// FFTW_MEASURE plans by timing trial transforms, so one iteration per size keeps the run short.
BENCHMARK_CAPTURE(Planning, Measure, unsigned(FFTW_MEASURE))
	->RangeMultiplier(2)
	->Range(256, 2048)
	->Iterations(1)
	->Unit(benchmark::kMillisecond);
