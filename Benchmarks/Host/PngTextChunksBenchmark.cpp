// Reading a PNG file of 1,000,000 small text chunks (comments, "Comment\0n<number>", 27 bytes
// each as the file holds them) and one of 100,000, in the process, each before a small eXIf
// chunk: reading is to stay linear in the chunks, the larger file costing about ten times the
// smaller. Each iteration reads the two files back to back, so that the load of a shared
// machine touches them alike; cpu_100k_ms and cpu_1m_ms are the least processor time of a read
// of each, ratio the second over the first, and exif_kept whether both kept the eXIf chunk
// after their text chunks (1) or not (0). Run on demand: png_text_chunks_benchmark.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ReadCostRatio.h"

namespace
{

	std::string PathOf(std::string const& name)
	{
		static Wendale::TestSupport::TemporaryFolder const folder;
		return folder.Path(name);
	}

	// A 64 x 64 picture in a PNG file of `comments` text chunks and then an eXIf chunk; made once.
	std::string Input(int comments)
	{
		std::string const path = PathOf(std::to_string(comments) + ".png");
		if (std::filesystem::exists(path))
			return path;
		Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), path);
		Wendale::TestSupport::InsertPngChunk(
			path, "eXIf", Wendale::TestSupport::CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
		std::vector<std::uint8_t> chunks;
		for (int i = 0; i < comments; ++i)
		{
			std::string const comment = "Comment" + std::string(1, '\0') + "n" + std::to_string(i);
			Wendale::TestSupport::PutPngChunk(chunks, "tEXt",
											  std::vector<std::uint8_t>(comment.begin(), comment.end()));
		}
		Wendale::TestSupport::InsertAfterPngHeader(path, chunks);
		return path;
	}

	void ReadPngTextChunks(benchmark::State& state)
	{
		Wendale::Benchmarks::CountReadCosts(
			state, Input(100000), "cpu_100k_ms", Input(1000000), "cpu_1m_ms", "exif_kept",
			[](Wendale::ImageIO::HostImage const& image) { return !image.Exif().empty(); });
	}

	BENCHMARK(ReadPngTextChunks)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);

} // namespace

BENCHMARK_MAIN();
