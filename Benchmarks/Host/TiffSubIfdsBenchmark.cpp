// Reading a TIFF file of 20,000 pages and one of 2,000, in the process, each page with a SubIFD
// whose RowsPerStrip is an SLONG and the first with an ImageDescription, which the reader takes
// only where no picture lies: libtiff is asked how it reads every page and SubIFD, and each
// question is to cost one directory's read, the larger file costing about ten times the smaller.
// Each iteration reads the two files back to back, so that the load of a shared machine touches
// them alike; cpu_2k_ms and cpu_20k_ms are the least processor time of a read of each, ratio the
// second over the first, and described whether both kept the description (1) or not (0). Run on
// demand: tiff_subifds_benchmark.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

namespace
{

	// The file of `pages` pages, made once.
	std::string Input(std::size_t pages)
	{
		static Wendale::TestSupport::TemporaryFolder const folder;
		std::string const path = folder.Path(std::to_string(pages) + ".tif");
		if (!std::filesystem::exists(path))
			Wendale::TestSupport::WriteBytes(path, Wendale::TestSupport::TiffOfPagesWithSubIfds(pages, false));
		return path;
	}

	double ProcessSeconds()
	{
		timespec now{};
		::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
		return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
	}

	// The processor time of reading the file, and whether its description was kept.
	double SecondsToRead(std::string const& path, bool& described)
	{
		double const start = ProcessSeconds();
		Wendale::ImageIO::HostImage const image = Wendale::ImageIO::ReadImageFile(path);
		double const seconds = ProcessSeconds() - start;
		described =
			described && !image.Exif().empty() &&
			Wendale::ImageIO::ParseExifBlock(image.Exif()).ifd0.Find(Wendale::ImageIO::TiffTag::kImageDescription) !=
				nullptr;
		return seconds;
	}

	void ReadTiffSubIfds(benchmark::State& state)
	{
		std::string const small = Input(2000), large = Input(20000);
		double smallSeconds = 1e9, largeSeconds = 1e9;
		bool described = true;
		for (auto _ : state)
		{
			smallSeconds = std::min(smallSeconds, SecondsToRead(small, described));
			largeSeconds = std::min(largeSeconds, SecondsToRead(large, described));
		}
		state.counters["cpu_2k_ms"] = smallSeconds * 1e3;
		state.counters["cpu_20k_ms"] = largeSeconds * 1e3;
		state.counters["ratio"] = largeSeconds / smallSeconds;
		state.counters["described"] = described ? 1 : 0;
	}

	BENCHMARK(ReadTiffSubIfds)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
