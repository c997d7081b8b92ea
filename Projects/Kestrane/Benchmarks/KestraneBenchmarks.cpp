// Kestrane's full processing of a 4000 x 3000 8-bit RGB image through the host
// stand-in, as users run it (a replay without the dialog, the plain host, one
// thread): at the defaults, with camera data (5 micrometres at f/2.8, from the
// recorded pixel size and the image's EXIF) and at focus 40. Beside it, in the
// same run, the peer users would otherwise pick: scikit-image's
// Richardson-Lucy, 32 iterations, on the same size in grey (peers.py
// kestrane), timed by the script itself without its start-up.
//
// Reported: megapixels per second, the tiles and the 2-D real transforms each
// tile takes (one forward and one inverse for the first estimate, two of each
// per iteration), the peak of the host's buffer memory (sampled at every
// progress report) and the process's peak resident memory during the run, and
// how many times faster than the peer a run is. Then the automatic focus
// estimate on the same image, with one worker thread and with all hardware
// threads.
//
// The peer is run by the tree's script, Benchmarks/Peers/peers.py.
#include <benchmark/benchmark.h>

#include "LinkedProduct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "EXIFBlockBuilder.h"
#include "HostStandin.h"
#include "LinkedPlugin.h"
#include "PeerScript.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "XCalculateW.h"
#include "XDeblurFilter.h"
#include "XKestraneAlgorithm.h"
#include "XKestraneParameters.h"
#include "XPSFilterRecordLock.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	int const kWidth = 4000;
	int const kHeight = 3000;
	float const kPixelSize = 5e-6f;

	// Seconds of the peer's run, 0 when it could not be run.
	double gPeerSeconds = 0.0;

	std::shared_ptr<PluginBundle> Kestrane()
	{
		return Wendale::TestSupport::GetLinkedProduct(KESTRANE_PROPERTIES);
	}

	// A photograph-like texture: squares of three sizes, rings and a slanted
	// step, slightly different in each colour; with the camera's EXIF block
	// (f/2.8, 5 micrometres) when asked.
	Document MakeImage(bool camera)
	{
		Document document(kWidth, kHeight, kWPModeRGB);
		for (int y = 0; y < kHeight; ++y)
			for (int x = 0; x < kWidth; ++x)
			{
				double const cx = x - kWidth / 2.0, cy = y - kHeight / 2.0;
				double const v = 0.15 + 0.25 * (((x / 9) + (y / 9)) % 2) + 0.15 * (((x / 23) ^ (y / 17)) % 2) +
								 0.2 * (std::sin(std::sqrt(cx * cx + cy * cy) / 3.0) > 0.0 ? 1.0 : 0.0) +
								 0.15 * (x + 0.4 * y > kWidth * 0.6 ? 1.0 : 0.0);
				for (int k = 0; k < 3; ++k)
					document.Set(x, y, k, unsigned(std::min(1.0, v * (1.0 - 0.2 * k) + 0.05 * k) * 255.0 + 0.5));
			}
		if (camera)
			document.SetEXIF(EXIFBlockBuilder::Camera(false).Build());
		return document;
	}

	// The process's peak resident set in bytes since the last reset, and the
	// reset (Linux: /proc/self/clear_refs, "5").
	double PeakResidentBytes()
	{
		std::ifstream status("/proc/self/status");
		std::string line;
		while (std::getline(status, line))
			if (line.compare(0, 7, "VmHWM:\t") == 0 || line.compare(0, 6, "VmHWM:") == 0)
				return std::atof(line.c_str() + 6) * 1024.0;
		return 0.0;
	}

	void ResetPeakResident()
	{
		std::ofstream("/proc/self/clear_refs") << "5";
	}

	// Runs body inside a start call of the plain host on the document.
	void InHost(Document& document, std::function<void()> const& body)
	{
		HostStandin host(document);
		CallStart(host, [&](FilterRecord& record) -> short {
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			body();
			return 0;
		});
	}

	// Parameters of an automated run: the focus amount and the recorded pixel
	// size (0 for none).
	boost::shared_ptr<XKestraneParameters> AutomatedParameters(float focus, float pixelSize)
	{
		boost::shared_ptr<XDataHolder> const holder = XKestraneParameters().GetDataHolder();
		holder->SetFloat(XKestraneParameters::kFocusKey, focus);
		holder->SetFloat(XKestraneParameters::kPixelSizeKey, pixelSize);
		boost::shared_ptr<XKestraneParameters> parameters(new XKestraneParameters(*holder));
		parameters->SetIsAutomation(true);
		return parameters;
	}

	// The plain host, sampling the peak of its buffer memory at every progress report.
	class SampledHost : public HostObserver, public HostStandin
	{
	public:
		SampledHost(Document& document, HostOptions const& options) : HostStandin(document, options, this) {}

		void Progressed(int32_t, int32_t) override { _peakBytes = std::max(_peakBytes, Buffers().liveBytes); }
		int64_t PeakBytes() const { return _peakBytes; }

	private:
		int64_t _peakBytes = 0;
	};

	enum Setting { kDefaults, kCamera, kFocus40 };

	void FullProcessing(benchmark::State& state)
	{
		Setting const setting = Setting(state.range(0));
		bool const camera = setting == kCamera;
		float const focus = setting == kFocus40 ? 40.0f : 1.0f;
		static Document const plain = MakeImage(false);
		static Document const withCamera = MakeImage(true);
		Document const& original = camera ? withCamera : plain;

		ScopedTemporaryFolder settings;
		ScopedEnvironmentVariable preferences("WENDALE_PREFERENCES_DIR", settings.GetPath().c_str());
		HostOptions options;
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = PluginProperties::LoadFromFile(KESTRANE_PROPERTIES).Defaults();
		options.descriptor->Set(MakeKey("keS0"), double(focus));
		if (camera)
			options.descriptor->Set(MakeKey("keS3"), double(kPixelSize));
		int64_t peakHostBytes = 0;
		double peakResident = 0.0;
		for (auto _ : state)
		{
			state.PauseTiming();
			Document document = original;
			ResetPeakResident();
			state.ResumeTiming();
			SampledHost host(document, options);
			if (host.Run(*Kestrane()) != kWPNoError)
				state.SkipWithError("the run failed");
			state.PauseTiming();
			peakHostBytes = std::max(peakHostBytes, host.PeakBytes());
			peakResident = std::max(peakResident, PeakResidentBytes());
			state.ResumeTiming();
		}

		// The tiles of the run, from the same parameters in the same host.
		double tiles = 0.0, spacing = 0.0;
		Document document = original;
		InHost(document, [&] {
			boost::shared_ptr<XKestraneParameters> const parameters =
				AutomatedParameters(focus, camera ? kPixelSize : 0.0f);
			XMathRectInt<2, int> const image(MakeVector(kWidth, kHeight));
			XTilingHelper<2> const tiling = XKestraneAlgorithm().GetTilingHelper(image, *parameters);
			tiles = double(tiling.GetTilesUnderCells(image).GetCount());
			spacing = double(tiling.GetSpacing()[0]);
		});
		state.counters["tiles"] = tiles;
		state.counters["spacing"] = spacing;
		state.counters["transforms/tile"] = 2.0 + 4.0 * XDeblurFilter::kIterations;
		state.counters["host_MB"] = double(peakHostBytes) / 1e6;
		state.counters["peak_RSS_MB"] = peakResident / 1e6;
		state.counters["MP/s"] =
			benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
		if (gPeerSeconds > 0.0)
			state.counters["x_peer"] =
				benchmark::Counter(gPeerSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
	}

	// The automatic estimate on the camera image: 0 worker threads means all
	// hardware threads.
	void AutomaticEstimate(benchmark::State& state)
	{
		static Document document = MakeImage(true);
		unsigned const threads =
			state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : unsigned(state.range(0));
		float estimate = 0.0f;
		InHost(document, [&] {
			boost::shared_ptr<XKestraneParameters> const parameters = AutomatedParameters(1.0f, kPixelSize);
			for (auto _ : state)
			{
				XCalculateW estimator;
				estimator.SetNumberOfThreads(threads);
				estimate = estimator.GetWCenterWeighted(*parameters);
			}
		});
		state.counters["threads"] = double(threads);
		state.counters["estimate"] = double(estimate);
	}
}

// The defaults, camera data, focus 40.
BENCHMARK(FullProcessing)
	->Arg(kDefaults)
	->Arg(kCamera)
	->Arg(kFocus40)
	->Unit(benchmark::kMillisecond)
	->UseRealTime()
	->Iterations(2);
BENCHMARK(AutomaticEstimate)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	gPeerSeconds = Wendale::TestSupport::RunPeerScript("kestrane", kWidth, kHeight);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
