// What the benchmarks of reading an image file of two sizes share, in the process: each
// iteration reads the two back to back, so that the load of a shared machine touches them
// alike; the least processor time of a read of each is counted in milliseconds, with the ratio
// of the larger's over the smaller's, and whether every read kept what it is to keep.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>

#include "ImageFile.h"

namespace Wendale::Benchmarks
{

	inline double ProcessSeconds()
	{
		timespec now{};
		::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
		return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
	}

	// Counts `smallName` and `largeName` (the least milliseconds of a read of `small` and of
	// `large`), "ratio", and `keptName`: 1 where `kept(image)` held for every image read, else 0.
	template <typename Kept>
	void CountReadCosts(benchmark::State& state, std::string const& small, char const* smallName,
						std::string const& large, char const* largeName, char const* keptName, Kept&& kept)
	{
		double smallSeconds = 1e9, largeSeconds = 1e9;
		bool allKept = true;
		auto const secondsToRead = [&](std::string const& path) {
			double const start = ProcessSeconds();
			ImageIO::HostImage const image = ImageIO::ReadImageFile(path);
			double const seconds = ProcessSeconds() - start;
			allKept = allKept && kept(image);
			return seconds;
		};
		for (auto _ : state)
		{
			smallSeconds = std::min(smallSeconds, secondsToRead(small));
			largeSeconds = std::min(largeSeconds, secondsToRead(large));
		}
		state.counters[smallName] = smallSeconds * 1e3;
		state.counters[largeName] = largeSeconds * 1e3;
		state.counters["ratio"] = largeSeconds / smallSeconds;
		state.counters[keptName] = allKept ? 1 : 0;
	}

} // namespace Wendale::Benchmarks
