// Reading a PNG file whose eXIf chunk holds 8 MB of EXIF data (what a PNG reader takes at
// most: a UserComment of nearly all of it), in the process, against the same 64 x 64 picture
// without the chunk: the chunk is to cost what reading and parsing its bytes cost, a few
// milliseconds a megabyte, not a call into the file for each byte. Each iteration reads the
// two files back to back, so that the load of a shared machine touches them alike;
// cpu_plain_ms and cpu_exif_ms are the least processor time of a read of each, and
// chunk_ms_per_MB what the chunk adds, over its size in megabytes (10^6 bytes). Run on demand:
// png_exif_benchmark.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

namespace
{

	constexpr std::size_t kChunkBytes = 8000000;

	std::string PathOf(std::string const& name)
	{
		static Wendale::TestSupport::TemporaryFolder const folder;
		return folder.Path(name);
	}

	// The picture in a PNG file, with an eXIf chunk of kChunkBytes where `withExif`; made once.
	std::string Input(bool withExif)
	{
		std::string const path = PathOf(withExif ? "exif.png" : "plain.png");
		if (std::filesystem::exists(path))
			return path;
		Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), path);
		if (withExif)
		{
			using namespace Wendale::ImageIO;
			TiffDirectory ifd0;
			// (the block: its header, IFD0's count, one entry and its link, the Exif directory of
			// one entry, and the comment)
			std::size_t const commentBytes = kChunkBytes - 8 - 2 - 2 * 12 - 4 - 2 - 4;
			ifd0.subDirectories[TiffTag::kExifIfd].entries = {TiffEntry{0x9286, TiffType::kUndefined,
																		static_cast<std::uint32_t>(commentBytes),
																		std::vector<std::uint8_t>(commentBytes, 'c')}};
			std::vector<std::uint8_t> const block = SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
			Wendale::TestSupport::InsertPngChunk(path, "eXIf", block);
		}
		return path;
	}

	double ProcessSeconds()
	{
		timespec now{};
		::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
		return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
	}

	// The processor time of reading the file, and the bytes of EXIF data it gave.
	double SecondsToRead(std::string const& path, std::size_t& exifBytes)
	{
		double const start = ProcessSeconds();
		Wendale::ImageIO::HostImage const image = Wendale::ImageIO::ReadImageFile(path);
		double const seconds = ProcessSeconds() - start;
		exifBytes = image.Exif().size();
		return seconds;
	}

	void ReadPngExif(benchmark::State& state)
	{
		std::string const plain = Input(false), exif = Input(true);
		double plainSeconds = 1e9, exifSeconds = 1e9;
		for (auto _ : state)
		{
			std::size_t exifBytes = 0;
			plainSeconds = std::min(plainSeconds, SecondsToRead(plain, exifBytes));
			exifSeconds = std::min(exifSeconds, SecondsToRead(exif, exifBytes));
			if (exifBytes < kChunkBytes - 64)
				state.SkipWithError("the EXIF data were not read");
		}
		state.counters["cpu_plain_ms"] = plainSeconds * 1e3;
		state.counters["cpu_exif_ms"] = exifSeconds * 1e3;
		state.counters["chunk_ms_per_MB"] = (exifSeconds - plainSeconds) * 1e3 / (kChunkBytes / 1e6);
	}

	BENCHMARK(ReadPngExif)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
