// Carrying a large XMP packet through the host program, as a process: a 64 x 64 picture whose
// packet has a shape that makes XMP large (many namespaces, many properties of one
// namespace, many attributes of one rdf:Description, one long value) or that the reader must
// take apart with care (attributes each declaring its namespace, a node element of a 60 KB
// name, a 9 KB prefix bound to the RDF namespace, a million small properties, one property
// of structures nested 100,000 deep in 4.6 MB), of 1, 4 and 16 MB, from a PNG file to a JPEG
// output (read, then split into a standard packet and its extension), from that JPEG file to
// a PNG output (read and joined again) and to a TIFF output (joined into its tag); and a
// packet of many properties in UTF-16 from a TIFF file to a JPEG output (read, and split in
// UTF-8). real_time is the run's; cpu_s the processor time it took;
// peak_MiB is the process's peak resident memory, added_times_packet what it takes over a run
// without XMP, over the packet's size. A run whose output holds less than half the packet
// failed to carry it. The aim: under 2 s of processor time on one processor (run under
// taskset -c N) and under five times the packet's size. Run on demand: xmp_carry_benchmark
// (with XMP_BENCHMARK_PROGRAM, another build's program).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

namespace
{

	using Wendale::TestSupport::XmpShape;

	std::filesystem::path Folder()
	{
		static std::filesystem::path const folder = [] {
			std::filesystem::path const path =
				std::filesystem::temp_directory_path() / ("xmp-carry-benchmark-" + std::to_string(::getpid()));
			std::filesystem::create_directories(path);
			return path;
		}();
		return folder;
	}

	// A packet of the shape of about `megabytes` MB (under 16 MiB, the most carried), or of
	// half that for one to be written in UTF-16.
	std::string PacketOf(XmpShape shape, int megabytes, bool halved = false)
	{
		std::size_t const target = ((static_cast<std::size_t>(megabytes) << 20) - 4096) / (halved ? 2 : 1);
		if (shape == XmpShape::OneLongValue)
			return Wendale::TestSupport::XmpOfShape(shape, target - 1000);
		// properties grow longer with their numbers: the count found by a few tries
		std::size_t count = target / Wendale::TestSupport::XmpOfShape(shape, 1000).size() * 1000;
		std::string packet = Wendale::TestSupport::XmpOfShape(shape, count);
		while (packet.size() > target || packet.size() < target * 98 / 100)
		{
			count = static_cast<std::size_t>(static_cast<double>(count) * 0.99 * target / packet.size());
			packet = Wendale::TestSupport::XmpOfShape(shape, count);
		}
		return packet;
	}

	// The program run: the build's, or the command XMP_BENCHMARK_PROGRAM gives (another
	// build's program, or one under `timeout`), its words split at spaces.
	std::vector<std::string> Program()
	{
		char const* const given = std::getenv("XMP_BENCHMARK_PROGRAM");
		std::vector<std::string> words;
		std::istringstream command(given != nullptr ? given : FILTERHOST_PROGRAM);
		for (std::string word; command >> word;)
			words.push_back(word);
		return words;
	}

	Wendale::TestSupport::ProgramResult Run(std::string const& input, std::string const& output)
	{
		std::vector<std::string> arguments = Program();
		arguments.insert(arguments.end(), {"run", "Negative V2", input, output, "neG0=0", "--quiet"});
		Wendale::TestSupport::ProgramStart start{arguments, {}, true};
		start.standardOutputFile = "/dev/null";
		return Wendale::TestSupport::RunProgram(start);
	}

	enum class Direction { PngToJpeg, JpegToPng, JpegToTiff, Utf16TiffToJpeg };

	// The input of a shape and size, made once: the PNG file, the JPEG file the program
	// writes of it, or a TIFF file of the packet in UTF-16.
	std::string Input(XmpShape shape, int megabytes, Direction direction)
	{
		static std::map<std::pair<int, int>, std::array<std::string, 3>> made;
		auto& files = made[{static_cast<int>(shape), megabytes}];
		std::string const name = std::to_string(static_cast<int>(shape)) + "-" + std::to_string(megabytes);
		if (direction == Direction::Utf16TiffToJpeg)
		{
			if (files[2].empty())
			{
				files[2] = (Folder() / (name + ".tif")).string();
				Wendale::TestSupport::WriteTiffWithMetadata(
					files[2], Wendale::TestSupport::PatternImage(64, 64, 3, 8),
					Wendale::TestSupport::XmpInUtf16(PacketOf(shape, megabytes, true)), {}, {});
			}
			return files[2];
		}
		if (files[0].empty())
		{
			files[0] = (Folder() / (name + ".png")).string();
			files[1] = (Folder() / (name + ".jpg")).string();
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), files[0]);
			Wendale::TestSupport::InsertPngChunk(files[0], "iTXt",
												 Wendale::TestSupport::XmpTextChunkData(PacketOf(shape, megabytes)));
			Run(files[0], files[1]);
		}
		return direction == Direction::PngToJpeg ? files[0] : files[1];
	}

	// The peak resident memory of a run on the picture without XMP in a file of the input's
	// type, in KiB. (A child's peak counts what this process holds as it starts it: a run
	// without XMP just before the runs measured counts it as they do.)
	long BaselineKiB(std::string const& type)
	{
		std::string const input = (Folder() / ("plain." + type)).string();
		if (!std::filesystem::exists(input))
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), input);
		return Run(input, (Folder() / (type == "jpg" ? "plain.png" : "plain.jpg")).string()).peakKiB;
	}

	void Carry(benchmark::State& state, XmpShape shape, Direction direction)
	{
		int const megabytes = static_cast<int>(state.range(0));
		std::string const input = Input(shape, megabytes, direction);
		std::string const output = (Folder() / (direction == Direction::JpegToPng    ? "out.png"
												: direction == Direction::JpegToTiff ? "out.tif"
																					 : "out.jpg"))
									   .string();
		// (a PNG file's text chunks hold at most 8 MB: a larger packet is read and joined, then
		// left out with a warning; a packet in UTF-16 is written in UTF-8, half its size)
		bool const held = direction != Direction::JpegToPng || megabytes < 8;
		std::uintmax_t const least =
			(static_cast<std::uintmax_t>(megabytes) << 20) / (direction == Direction::Utf16TiffToJpeg ? 4 : 2);
		::malloc_trim(0); // (what making the input took goes back to the system)
		long const baselineKiB = BaselineKiB(std::filesystem::path(input).extension().string().substr(1));
		long peakKiB = 0;
		double cpuSeconds = 0;
		for (auto _ : state)
		{
			Wendale::TestSupport::ProgramResult const run = Run(input, output);
			if (run.status != 0)
				state.SkipWithError(("filterhost failed: " + run.err).c_str());
			else if (held && std::filesystem::file_size(output) < least)
				state.SkipWithError("the packet was not carried");
			peakKiB = std::max(peakKiB, run.peakKiB);
			cpuSeconds = cpuSeconds == 0 ? run.cpuSeconds : std::min(cpuSeconds, run.cpuSeconds);
		}
		state.counters["cpu_s"] = cpuSeconds;
		state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
		state.counters["added_times_packet"] = static_cast<double>(peakKiB - baselineKiB) / 1024.0 / megabytes;
	}

	void Sizes(benchmark::internal::Benchmark* benchmark)
	{
		benchmark->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
	}

#define XMP_CARRY(shape)                                                                                               \
	BENCHMARK_CAPTURE(Carry, PngToJpeg_##shape, XmpShape::shape, Direction::PngToJpeg)->Apply(Sizes);                  \
	BENCHMARK_CAPTURE(Carry, JpegToPng_##shape, XmpShape::shape, Direction::JpegToPng)->Apply(Sizes);                  \
	BENCHMARK_CAPTURE(Carry, JpegToTiff_##shape, XmpShape::shape, Direction::JpegToTiff)->Apply(Sizes)

	XMP_CARRY(ManyNamespaces);
	XMP_CARRY(ManyProperties);
	XMP_CARRY(ManyAttributes);
	XMP_CARRY(OneLongValue);
	XMP_CARRY(ManyNamespacedAttributes);
	XMP_CARRY(LongNodeName);
	XMP_CARRY(LongRdfPrefix);
	XMP_CARRY(SmallProperties);
	XMP_CARRY(NestedStructures);
	BENCHMARK_CAPTURE(Carry, Utf16TiffToJpeg_ManyProperties, XmpShape::ManyProperties, Direction::Utf16TiffToJpeg)
		->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::filesystem::remove_all(Folder());
	return 0;
}
