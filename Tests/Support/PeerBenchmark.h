#pragma once

// A peer of the benchmarks as a benchmark of its own: each iteration runs the
// peer (PeerScript.h) and reports the peer's own timing of the run as the
// iteration's time (register it with UseManualTime), in megapixels per second.

#include <benchmark/benchmark.h>

#include <string>

#include "PeerScript.h"

namespace Wendale::TestSupport
{

	inline void TimePeer(benchmark::State& state, std::string const& name, int width, int height)
	{
		for (auto _ : state)
		{
			double const seconds = RunPeerScript(name, width, height);
			if (seconds <= 0.0)
			{
				state.SkipWithError("the peer did not report a time");
				break;
			}
			state.SetIterationTime(seconds);
		}
		state.counters["MP/s"] =
			benchmark::Counter(double(width) * height * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
	}

} // namespace Wendale::TestSupport
