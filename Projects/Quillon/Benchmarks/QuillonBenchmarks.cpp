// Full processing of 4000 x 3000 images through the host stand-in: 16-bit RGB
// at levels 0.05 / 0.3 and 8-bit grey at 0.05 / 0, in megapixels per second,
// with the pixels read from the host per output pixel; a preview of 480 x 480
// repeated with changed levels (it reads nothing); and the peer on an RGB image
// of the same size in the same run, by the tree's script, Benchmarks/Peers/peers.py.
//
// Usage: quillon_benchmarks [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PeerBenchmark.h"
#include "QuillonTestSupport.h"
#include "XPSAlgorithm.h"
#include "XPSPixelBuffer.h"
#include "XPSPluginDialog.h"
#include "XQuillonParamRegistry.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	int const kWidth = 4000;
	int const kHeight = 3000;

	// Keeps the advances of the host it watches, for the pixels read.
	class AdvanceRecorder : public HostObserver
	{
	public:
		void RunBegan() override { advances.clear(); }
		void Advanced(AdvanceRequest const& request) override { advances.push_back(request); }

		std::vector<AdvanceRequest> advances;
	};

	// The input pixels the host delivered: a request equal to the one before it
	// (made again with an output request) keeps its buffer and delivers nothing.
	double PixelsRead(AdvanceRecorder const& recorder)
	{
		double pixels = 0.0;
		AdvanceRequest const* previous = nullptr;
		for (AdvanceRequest const& a : recorder.advances)
		{
			bool const same = previous != nullptr && std::memcmp(&previous->inRect, &a.inRect, sizeof a.inRect) == 0 &&
							  previous->inputRate == a.inputRate;
			previous = &a;
			if (same)
				continue;
			double const scale = a.inputRate > 0 ? a.inputRate / 65536.0 : 1.0;
			pixels += double(a.inRect.right - a.inRect.left) * (a.inRect.bottom - a.inRect.top) / (scale * scale);
		}
		return pixels;
	}

	void FullProcessing(benchmark::State& state, int16_t mode, double luminance, double chrominance)
	{
		SettingsFolder settings;
		Document const source = NoisyDocument(kWidth, kHeight, mode, 0.05);
		// The host as users run it, watched only for its advances (for the pixels read).
		HostOptions options = Replay(luminance, chrominance);
		options.delivery = HostOptions::DeliveryPolicy::InPlaceReused;
		options.bufferAddressOffset = 0;
		{
			// One run untimed, so that the timed ones find the process's heap grown.
			Document warmUp = source;
			HostStandin host(warmUp, options);
			host.Run(*Quillon());
		}
		double read = 0.0;
		for (auto _ : state)
		{
			state.PauseTiming();
			Document document = source;
			state.ResumeTiming();
			AdvanceRecorder recorder;
			HostStandin host(document, options, &recorder);
			if (host.Run(*Quillon()) != 0)
				state.SkipWithError("the run failed");
			read = PixelsRead(recorder);
		}
		double const megapixels = double(kWidth) * kHeight / 1e6;
		state.counters["MP/s"] = benchmark::Counter(megapixels * state.iterations(), benchmark::Counter::kIsRate);
		state.counters["read/pixel"] = read / (double(kWidth) * kHeight);
	}

	void RGB16(benchmark::State& state)
	{
		FullProcessing(state, kWPModeRGB16, 0.05, 0.3);
	}

	void Grey8(benchmark::State& state)
	{
		FullProcessing(state, kWPModeGrey, 0.05, 0.0);
	}

	// A level-0 preview of 480 x 480, then the same area with other levels.
	void PreviewWithChangedLevels(benchmark::State& state)
	{
		SettingsFolder settings;
		Document document = NoisyDocument(1200, 1000, kWPModeRGB16, 0.05);
		HostOptions options;
		options.descriptor = Levels(0.05, 0.3);
		AdvanceRecorder recorder;
		double firstRead = 0.0, secondRead = 0.0;
		ScriptedDialog dialog([&](XPSPluginDialog& d) {
			XMathRectInt<2, int> const pane(MakeVector(300, 200), MakeVector(780, 680));
			XPSLockedPixelBuffer buffer(pane, kWPModeRGB);
			XPSPixelMap map = buffer.GetPixelMap();
			auto& registry = dynamic_cast<XQuillonParamRegistry&>(*d.GetParameters());
			double before = PixelsRead(recorder);
			d.GetAlgorithm()->ProcessInToDstWithMasking(map, 0, registry, true);
			firstRead = PixelsRead(recorder) - before;
			for (auto _ : state)
			{
				registry.SetLuminance(registry.GetLuminance() == 0.05f ? 0.06f : 0.05f);
				before = PixelsRead(recorder);
				d.GetAlgorithm()->ProcessInToDstWithMasking(map, 0, registry, true);
				secondRead = PixelsRead(recorder) - before;
			}
			return false;
		});
		HostStandin host(document, options, &recorder);
		host.Run(*Quillon());
		state.counters["first read"] = firstRead;
		state.counters["repeat read"] = secondRead;
	}

	// The peer's own timing of the same size, reported as this benchmark's time.
	void Peer(benchmark::State& state)
	{
		Wendale::TestSupport::TimePeer(state, "quillon", kWidth, kHeight);
	}
}

BENCHMARK(RGB16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Grey8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PreviewWithChangedLevels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK_MAIN();
