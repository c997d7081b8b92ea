// Reading a TIFF file of 20,000 pages and one of 2,000, in the process, each page with a SubIFD
// whose RowsPerStrip is an SLONG and the first with an ImageDescription, which the reader takes
// only where no picture lies: libtiff is asked how it reads every page and SubIFD, and each
// question is to cost one directory's read, the larger file costing about ten times the smaller.
// Each iteration reads the two files back to back, so that the load of a shared machine touches
// them alike; cpu_2k_ms and cpu_20k_ms are the least processor time of a read of each, ratio the
// second over the first, and described whether both kept the description (1) or not (0). Run on
// demand: tiff_subifds_benchmark.
#include <filesystem>
#include <string>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ReadCostRatio.h"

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

	void ReadTiffSubIfds(benchmark::State& state)
	{
		Wendale::Benchmarks::CountReadCosts(
			state, Input(2000), "cpu_2k_ms", Input(20000), "cpu_20k_ms", "described",
			[](Wendale::ImageIO::HostImage const& image) {
				return !image.Exif().empty() &&
					   Wendale::ImageIO::ParseExifBlock(image.Exif())
							   .ifd0.Find(Wendale::ImageIO::TiffTag::kImageDescription) != nullptr;
			});
	}

	BENCHMARK(ReadTiffSubIfds)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
