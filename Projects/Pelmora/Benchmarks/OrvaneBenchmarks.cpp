// Orvane at its defaults on a 4000 x 3000 image, grey and RGB, run through the
// host stand-in as a replayed action (the whole filter: tiles, input and
// output transfers, luminance in and out), in megapixels per second; and, in
// the same run, the NumPy homomorphic filter of the shared peer script on the
// same size (grey), timed by the script itself without its start-up.
//
// The peer is run by the tree's script, Benchmarks/Peers/peers.py.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "HostStandin.h"
#include "LinkedProduct.h"
#include "PeerBenchmark.h"

using namespace Wendale::HostStandin;

namespace
{
	int const kWidth = 4000;
	int const kHeight = 3000;

	std::shared_ptr<PluginBundle> Orvane()
	{
		return Wendale::TestSupport::GetLinkedProduct(ORVANE_PROPERTIES);
	}

	void OrvaneDefaults(benchmark::State& state, int16_t mode)
	{
		Document document(kWidth, kHeight, mode);
		std::mt19937 random(1);
		std::uniform_int_distribution<unsigned> sample(0, document.FullScale());
		for (int y = 0; y < kHeight; ++y)
			for (int x = 0; x < kWidth; ++x)
				for (int k = 0; k < document.Planes(); ++k)
					document.Set(x, y, k, sample(random));
		Document const original = document;
		for (auto _ : state)
		{
			state.PauseTiming();
			document = original;
			state.ResumeTiming();
			// The host as users run it: no test layer.
			HostOptions options;
			options.playInfo = kWPPlayWithoutDialog;
			HostStandin host(document, options);
			if (host.Run(*Orvane()) != kWPNoError)
				state.SkipWithError("the filter failed");
		}
		state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
													benchmark::Counter::kIsRate);
	}

	void NumPyPeer(benchmark::State& state)
	{
		Wendale::TestSupport::TimePeer(state, "orvane", kWidth, kHeight);
	}
}

BENCHMARK_CAPTURE(OrvaneDefaults, Grey4000x3000, int16_t(kWPModeGrey))->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(NumPyPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(OrvaneDefaults, RGB4000x3000, int16_t(kWPModeRGB))->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
