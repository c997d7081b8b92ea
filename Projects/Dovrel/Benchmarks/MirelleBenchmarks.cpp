// Mirelle's full processing of a 4000 x 3000 8-bit RGB image through the host
// stand-in, at the default focus (a tile margin of diameter 24) and at focus 24
// and 40, beside the peer users would otherwise pick: SciPy's FFT convolution
// of the three channels with a disc of diameter 24 (peers.py mirelle), timed
// in the same run by the tree's script, Benchmarks/Peers/peers.py. Reports megapixels per second, the tiles and the 2-D
// transforms they take (one forward and one inverse per channel and tile),
// and how many times faster than the peer a run is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "HostStandin.h"
#include "LinkedProduct.h"
#include "PeerScript.h"
#include "XDovrelAlgorithm.h"
#include "XKestraneParameters.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	int const kWidth = 4000;
	int const kHeight = 3000;

	// Seconds of the peer's run, 0 when it could not be run.
	double gPeerSeconds = 0.0;

	Document MakeImage()
	{
		Document document(kWidth, kHeight, kWPModeRGB);
		for (int y = 0; y < kHeight; ++y)
			for (int x = 0; x < kWidth; ++x)
				for (int k = 0; k < 3; ++k)
					document.Set(x, y, k, unsigned((x * 7 + y * 13 + k * 29) * 97) % 256);
		return document;
	}

	void FullProcessing(benchmark::State& state)
	{
		static Document document = MakeImage();
		float const focus = float(state.range(0)) / 10.0f;
		HostOptions options;
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = PluginProperties::LoadFromFile(MIRELLE_PROPERTIES).Defaults();
		options.descriptor->Set(MakeKey("doV0"), double(focus));
		std::shared_ptr<PluginBundle> const bundle = GetLinkedProduct(MIRELLE_PROPERTIES);
		for (auto _ : state)
		{
			HostStandin host(document, options);
			if (host.Run(*bundle) != kWPNoError)
				state.SkipWithError("the run failed");
		}
		XKestraneParameters parameters;
		parameters.SetFocusAdjustment(focus);
		XMathRectInt<2, int> const image(MakeVector(kWidth, kHeight));
		XTilingHelper<2> const tiling = XDovrelAlgorithm().GetTilingHelper(image, parameters);
		double const tiles = double(tiling.GetTilesUnderCells(image).GetCount());
		state.counters["spacing"] = double(tiling.GetSpacing()[0]);
		state.counters["tiles"] = tiles;
		state.counters["transforms"] = tiles * 3 * 2;
		state.counters["MP/s"] =
			benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
		if (gPeerSeconds > 0.0)
			state.counters["x_peer"] =
				benchmark::Counter(gPeerSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
	}
}

// Focus in tenths: 1.0 (the default), 24 and 40.
BENCHMARK(FullProcessing)->Arg(10)->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	gPeerSeconds = Wendale::TestSupport::RunPeerScript("mirelle", kWidth, kHeight);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
