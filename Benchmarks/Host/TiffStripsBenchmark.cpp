// Reading a TIFF of many strips through the host program, as a process, against the same
// picture in one strip: a 100-pixel-wide grey picture of 100,000 and of 1,000,000 rows, a row
// a strip, and the same rows in one strip, each run through a pass-through filter to a TIFF
// output. The program reads every strip's place to keep its metadata out of the pictures:
// the aim is that this costs no more than reading the strips does, so that the ratio of the
// two runs' processor time (cpu_ratio) and of their peak resident memory (peak_ratio) stays
// that of the program before it read the places (about 1.2 to 1.3 for the time at 100,000
// strips). The same strips in a BigTIFF, whose metadata the program reads as a classic
// TIFF's, are read in about the time of the classic file: cpu_big_ratio (the BigTIFF's
// processor time over the classic file's) stays near 1. Each iteration runs the three files
// back to back, so that the load of a shared machine touches them alike; cpu_one_s,
// cpu_strips_s and cpu_big_s are the least processor time of the runs, peak_one_MiB,
// peak_strips_MiB and peak_big_MiB the largest peak. With
// TIFF_STRIPS_OTHER_PROGRAM (another build's filterhost), the same runs of that program
// follow, named Other. Run on demand: tiff_strips_benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ChildProcess.h"
#include "CraftedImageFiles.h"
#include "ImageIOTestSupport.h"

namespace
{

	constexpr std::uint32_t kWidth = 100;

	std::string PathOf(std::string const& name)
	{
		static Wendale::TestSupport::TemporaryFolder const folder;
		return folder.Path(name);
	}

	// The grey picture of `rows` rows in strips of `rowsPerStrip` rows, written once (as a
	// BigTIFF where `big`).
	std::string Input(std::uint32_t rows, std::uint32_t rowsPerStrip, bool big = false)
	{
		static std::map<std::tuple<std::uint32_t, std::uint32_t, bool>, std::string> made;
		std::string& path = made[{rows, rowsPerStrip, big}];
		if (!path.empty())
			return path;
		path = PathOf(std::to_string(rows) + "-" + std::to_string(rowsPerStrip) + (big ? "-big" : "") + ".tif");
		std::vector<std::uint8_t> row(kWidth);
		if (!Wendale::TestSupport::WriteTiffRows(
				path, kWidth, rows, 1, 8, rowsPerStrip,
				[&](std::uint32_t y) {
					for (std::uint32_t x = 0; x < kWidth; ++x)
						row[x] = static_cast<std::uint8_t>(x + y);
					return static_cast<void const*>(row.data());
				},
				big ? "w8" : "w"))
			std::abort();
		return path;
	}

	Wendale::TestSupport::ProgramResult Run(std::string const& program, std::string const& input)
	{
		std::string const output = PathOf("out.tif");
		Wendale::TestSupport::ProgramStart start{
			{program, "run", "Negative V2", input, output, "neG0=0", "--quiet"}, {}, true};
		start.standardOutputFile = "/dev/null";
		return Wendale::TestSupport::RunProgram(start);
	}

	void Strips(benchmark::State& state, std::string const& program)
	{
		auto const rows = static_cast<std::uint32_t>(state.range(0));
		std::string const inputs[] = {Input(rows, rows), Input(rows, 1), Input(rows, 1, true)};
		double cpu[3] = {};
		long peak[3] = {};
		for (auto _ : state)
		{
			for (std::size_t i = 0; i < 3; ++i)
			{
				Wendale::TestSupport::ProgramResult const run = Run(program, inputs[i]);
				if (run.status != 0)
				{
					state.SkipWithError(("filterhost failed: " + run.err).c_str());
					return;
				}
				cpu[i] = cpu[i] == 0 ? run.cpuSeconds : std::min(cpu[i], run.cpuSeconds);
				peak[i] = std::max(peak[i], run.peakKiB);
			}
		}
		state.counters["cpu_one_s"] = cpu[0];
		state.counters["cpu_strips_s"] = cpu[1];
		state.counters["cpu_big_s"] = cpu[2];
		state.counters["cpu_ratio"] = cpu[1] / cpu[0];
		state.counters["cpu_big_ratio"] = cpu[2] / cpu[1];
		state.counters["peak_one_MiB"] = static_cast<double>(peak[0]) / 1024.0;
		state.counters["peak_strips_MiB"] = static_cast<double>(peak[1]) / 1024.0;
		state.counters["peak_big_MiB"] = static_cast<double>(peak[2]) / 1024.0;
		state.counters["peak_ratio"] = static_cast<double>(peak[1]) / static_cast<double>(peak[0]);
	}

	void Rows(benchmark::internal::Benchmark* benchmark)
	{
		benchmark->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
	}

	BENCHMARK_CAPTURE(Strips, This, std::string(FILTERHOST_PROGRAM))->Apply(Rows);

	// Registers the runs of another build's program, where one is named.
	bool const otherRegistered = [] {
		if (char const* other = std::getenv("TIFF_STRIPS_OTHER_PROGRAM"))
			benchmark::RegisterBenchmark("Strips/Other", Strips, std::string(other))->Apply(Rows);
		return true;
	}();

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
