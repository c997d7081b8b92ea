// Speed of the hot raster functions on a 4000 x 3000 image, in megapixels per
// second, beside a plain copy of the same bytes as the reference.

#include <cstring>

#include <benchmark/benchmark.h>

#include "XColourSpaceConversions.h"
#include "XRasterBuffer.h"
#include "XRasterFunctions.h"
#include "XSobel.h"

namespace
{
	// Every benchmark works on this one 4000 x 3000 image, so kMegapixels is 12.0 and all the
	// rates compare directly.
	int const kWidth = 4000;
	int const kHeight = 3000;
	double const kMegapixels = kWidth * kHeight / 1e6;

	typedef XMathRectInt<2, int> C2;
	typedef XMathRectInt<3, int> C3;

	C2 Image()
	{
		return MakeRect(0, 0, kWidth, kHeight);
	}

	void CountPixels(benchmark::State& state)
	{
		// An iteration-invariant rate is multiplied by the iterations and divided by the elapsed
		// time, so 12 megapixels an iteration at 10 ms an iteration reports 1200 Mpixel/s.
		state.counters["Mpixel/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
	}

	// Touches every page of a buffer so that first-use page faults stay out of the timings.
	template <class T>
	void Touch(XLockedRasterBuffer<2, T>& buffer)
	{
		std::memset(buffer.GetMemory(), 0, buffer.GetBounds().GetCount() * sizeof(T));
	}

	template <class T>
	void Fill(XRasterSpace<2, T> const& view, float scale)
	{
		int i = 0;
		// Element i, counted in the order ApplyInPlaceRSFunc visits them, gets (i * 7919) % 256
		// times scale, so neighbouring values differ rather than repeat.
		ApplyInPlaceRSFunc(view, [&](T& v) { v = static_cast<T>(static_cast<float>((i++ * 7919) % 256) * scale); });
	}

	// The image as interleaved pixels of c channels over a buffer c times as wide.
	template <class T>
	XRasterSpace<3, T> GetInterleaved(XLockedRasterBuffer<2, T>& buffer, int c)
	{
		// The strides put channel k of pixel (x, y) at c·x + c·kWidth·y + k; with c = 3, green of
		// pixel (2, 1) is element 6 + 12000 + 1.
		return XRasterSpace<3, T>(C3(MakeVector(0, 0, 0), MakeVector(kWidth, kHeight, c)), MakeVector(c, c * kWidth, 1),
								  buffer.GetMemory());
	}

	template <class T>
	void BM_MemoryCopy(benchmark::State& state)
	{
		XLockedRasterBuffer<2, T> a(Image()), b(Image());
		std::size_t const bytes = std::size_t(kWidth) * kHeight * sizeof(T);
		// Filling the source with ones also faults in its pages, just as Touch does for the
		// destination.
		std::memset(a.GetMemory(), 1, bytes);
		Touch(b);
		for (auto _ : state)
		{
			std::memcpy(b.GetMemory(), a.GetMemory(), bytes);
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}

	template <class S, class D>
	void BM_CopyWithNormalisation(benchmark::State& state)
	{
		XLockedRasterBuffer<2, S> in(Image());
		XLockedRasterBuffer<2, D> out(Image());
		Touch(out);
		// Scaling by the type's full scale over 255 spreads the 0..255 pattern across the source
		// type's whole range.
		Fill(in.GetSpace(), GetNormalisedFullScale<S>() / 255.0f);
		for (auto _ : state)
		{
			CopyWithNormalisation(in.GetSpace(), out.GetSpace());
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}

	void BM_LuminanceFromInterleavedRGB(benchmark::State& state)
	{
		// Three bytes a pixel, so the buffer is three image widths wide.
		XLockedRasterBuffer<2, unsigned char> samples(MakeRect(0, 0, 3 * kWidth, kHeight));
		Fill(samples.GetSpace(), 1.0f);
		XRasterSpace<3, unsigned char> const rgb = GetInterleaved(samples, 3);
		XLockedRasterBuffer<2, float> luminance(Image());
		Touch(luminance);
		for (auto _ : state)
		{
			CopyLuminanceComponentFromRGB(rgb, luminance.GetSpace());
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}

	void BM_RGBToLRGAndBack(benchmark::State& state)
	{
		XLockedRasterBuffer<2, unsigned char> samples(MakeRect(0, 0, 3 * kWidth, kHeight));
		Fill(samples.GetSpace(), 1.0f);
		XRasterSpace<3, unsigned char> const rgb = GetInterleaved(samples, 3);
		// Four floats a pixel for the LRG planes, laid out the same interleaved way.
		XLockedRasterBuffer<2, float> planes(MakeRect(0, 0, 4 * kWidth, kHeight));
		Touch(planes);
		XRasterSpace<3, float> const lrg = GetInterleaved(planes, 4);
		for (auto _ : state)
		{
			CopyRGBToLRG(rgb, lrg);
			// Converting back writes into rgb, so each iteration times both directions, and the
			// next one starts from this one's output.
			CopyLRGToRGB(lrg, rgb);
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}

	void BM_SobelEdgeStrength(benchmark::State& state)
	{
		XLockedRasterBuffer<2, float> source(Image());
		Fill(source.GetSpace(), 1.0f / 255.0f);
		// The destination starts at (1, 1) and stops short of the far edges, leaving out the
		// border where a 3x3 Sobel kernel lacks neighbours.
		XLockedRasterBuffer<2, float> destination(MakeRect(1, 1, kWidth - 1, kHeight - 1));
		Touch(destination);
		for (auto _ : state)
		{
			XSobel::CreateSobelImage(source.GetSpace(), destination.GetSpace());
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}

	void BM_BoxFilter(benchmark::State& state)
	{
		unsigned int const n = static_cast<unsigned int>(state.range(0));
		XLockedRasterBuffer<2, float> plane(Image());
		Fill(plane.GetSpace(), 1.0f / 255.0f);
		for (auto _ : state)
		{
			// The filter's result is passed to DoNotOptimize so that the call cannot be dropped as
			// unused.
			benchmark::DoNotOptimize(DoBoxFilter(plane.GetSpace(), n));
			benchmark::ClobberMemory();
		}
		CountPixels(state);
	}
} // namespace

// The plain copies at both element sizes are the reference rates for the functions below.
BENCHMARK_TEMPLATE(BM_MemoryCopy, unsigned char)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MemoryCopy, float)->Unit(benchmark::kMillisecond);
// The template arguments are the source type, then the destination type.
BENCHMARK_TEMPLATE(BM_CopyWithNormalisation, unsigned char, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CopyWithNormalisation, float, unsigned char)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_CopyWithNormalisation, unsigned short, float)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuminanceFromInterleavedRGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RGBToLRGAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SobelEdgeStrength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxFilter)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
