// The host program's overhead on a large image: a pass-through filter run by
// filterhost on a 6000 x 4000 16-bit RGB TIFF, against decoding and encoding
// the same file with libtiff alone; and the program's peak resident memory
// against the image's size in memory, beside the peak of `filterhost --version`
// (the program's own baseline).
//
// The two sides take turns, round after round; each round's ratio compares two runs
// made moments apart, so that the load of a shared machine touches both alike.
//
// Usage: host_overhead_benchmark [width height [rounds]]
#include <unistd.h>

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CraftedImageFiles.h"

namespace
{
	double Seconds(std::chrono::steady_clock::time_point start)
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}

	bool WriteTiff(std::string const& path, std::vector<uint16_t> const& samples, uint32_t width, uint32_t height)
	{
		return Wendale::TestSupport::WriteTiffRows(path, width, height, 3, 16, 0, [&](uint32_t y) {
			return static_cast<void const*>(&samples[static_cast<size_t>(y) * width * 3]);
		});
	}

	bool ReadTiff(std::string const& path, std::vector<uint16_t>& samples, uint32_t& width, uint32_t& height)
	{
		TIFF* tiff = TIFFOpen(path.c_str(), "r");
		if (tiff == nullptr)
			return false;
		TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
		TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
		samples.resize(static_cast<size_t>(width) * height * 3);
		bool ok = true;
		for (uint32_t y = 0; y < height && ok; ++y)
			ok = TIFFReadScanline(tiff, &samples[static_cast<size_t>(y) * width * 3], y, 0) >= 0;
		TIFFClose(tiff);
		return ok;
	}

	// Runs the program and answers its exit status, wall time and peak memory (KiB).
	int RunProgram(std::vector<std::string> const& arguments, double& seconds, long& peakKiB)
	{
		Wendale::TestSupport::ProgramStart start{arguments, {}, true};
		start.standardOutputFile = "/dev/null";
		auto const begin = std::chrono::steady_clock::now();
		Wendale::TestSupport::ProgramResult const run = Wendale::TestSupport::RunProgram(start);
		seconds = Seconds(begin);
		peakKiB = run.peakKiB;
		std::fputs(run.err.c_str(), stderr);
		return run.status;
	}
}

int main(int argc, char** argv)
{
	uint32_t const width = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[1])) : 6000;
	uint32_t const height = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 4000;
	std::filesystem::path const folder =
		std::filesystem::temp_directory_path() / ("host-overhead-" + std::to_string(getpid()));
	std::filesystem::create_directories(folder);
	std::string const input = (folder / "input.tif").string();
	std::string const copy = (folder / "libtiff.tif").string();
	std::string const output = (folder / "filtered.tif").string();

	std::vector<uint16_t> samples(static_cast<size_t>(width) * height * 3);
	for (size_t i = 0; i < samples.size(); ++i)
		samples[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
	if (!WriteTiff(input, samples, width, height))
	{
		std::fprintf(stderr, "could not write %s\n", input.c_str());
		return 1;
	}
	samples.clear();
	samples.shrink_to_fit();

	int const rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
	std::vector<double> baselines, passes;
	bool baselineOK = true;
	int passStatus = 0;
	long peakKiB = 0;
	for (int round = 0; round < rounds; ++round)
	{
		// libtiff alone: decode, then encode the same samples.
		auto const start = std::chrono::steady_clock::now();
		std::vector<uint16_t> decoded;
		uint32_t w = 0, h = 0;
		baselineOK = ReadTiff(input, decoded, w, h) && WriteTiff(copy, decoded, w, h) && baselineOK;
		baselines.push_back(Seconds(start));
		decoded.clear();
		decoded.shrink_to_fit();

		// The example filter, installed in the build's plug-in folder, at amount 0 hands
		// every pixel back unchanged.
		double roundSeconds = 0.0;
		long roundPeakKiB = 0;
		passStatus |= RunProgram({FILTERHOST_PROGRAM, "run", "Negative V2", input, output, "neG0=0", "--quiet"},
								 roundSeconds, roundPeakKiB);
		passes.push_back(roundSeconds);
		peakKiB = std::max(peakKiB, roundPeakKiB);
	}
	double versionSeconds = 0.0;
	long versionPeakKiB = 0;
	passStatus |= RunProgram({FILTERHOST_PROGRAM, "--version"}, versionSeconds, versionPeakKiB);

	double const imageMiB = static_cast<double>(width) * height * 3 * 2 / (1024.0 * 1024.0);
	std::printf("image: %u x %u 16-bit RGB, %.1f MiB in memory\n", width, height, imageMiB);
	std::vector<double> ratios;
	for (int round = 0; round < rounds; ++round)
	{
		ratios.push_back(passes[round] / baselines[round]);
		std::printf("round %d: libtiff decode + encode %.3f s, filterhost pass-through %.3f s, ratio %.2f\n", round + 1,
					baselines[round], passes[round], ratios.back());
	}
	std::vector<double> sorted = ratios;
	std::sort(sorted.begin(), sorted.end());
	double const median = rounds % 2 ? sorted[rounds / 2] : (sorted[rounds / 2 - 1] + sorted[rounds / 2]) / 2.0;
	double const bestBaseline = *std::min_element(baselines.begin(), baselines.end());
	double const bestPass = *std::min_element(passes.begin(), passes.end());
	std::printf("libtiff decode + encode: best %.3f s%s\n", bestBaseline, baselineOK ? "" : " (failed)");
	std::printf("filterhost pass-through: best %.3f s (exit %d)\n", bestPass, passStatus);
	std::printf("time ratio (aim: at most 1.2): median of the rounds %.2f, best round %.2f, best against best %.2f\n",
				median, sorted.front(), bestPass / bestBaseline);
	std::printf("peak resident memory: %.1f MiB, %.2f x the image (aim: at most 2.1); filterhost --version %.1f MiB\n",
				peakKiB / 1024.0, peakKiB / 1024.0 / imageMiB, versionPeakKiB / 1024.0);
	std::filesystem::remove_all(folder);
	return baselineOK && passStatus == 0 ? 0 : 1;
}
