/*
 * Runs the host program in-process through RunProgram, with string streams in place of standard
 * output and error, and returns its status and everything it wrote. TestEnvironment is installed
 * as the context's environment lookup, so the program finds filters only in the two test bundle
 * folders. The file also has a line splitter and TIFF writers and readers that use libtiff alone.
 */
#include "ProgramTestSupport.h"

#include <tiffio.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Wendale::TestSupport
{

	char const* TestEnvironment(char const* name)
	{
		// Static, so the pointer from c_str stays valid after the call returns. The two bundle
		// folders are joined with a colon into one search path.
		static std::string const pluginPath = std::string(INVERT_BUNDLES_DIR) + ":" + WAIT_BUNDLES_DIR;
		if (std::strcmp(name, "WENDALE_PLUGIN_PATH") == 0)
			return pluginPath.c_str();
		if (std::strcmp(name, "XDG_DATA_HOME") == 0)
			return "/nonexistent-wendale-test-data";
		// Any other name reads as unset.
		return nullptr;
	}

	ProgramResult RunFilterHost(std::vector<std::string> const& arguments,
								std::function<void(int32_t, int32_t)> progressObserver)
	{
		std::ostringstream out, err;
		Wendale::HostProgram::ProgramContext context(out, err);
		context.environment = TestEnvironment;
		context.version = "test";
		context.progressObserver = std::move(progressObserver);
		ProgramResult result;
		result.status = Wendale::HostProgram::RunProgram(arguments, context);
		// The streams are read only after RunProgram returns, so they hold all of its output.
		result.out = out.str();
		result.err = err.str();
		return result;
	}

	std::vector<std::string> Lines(std::string const& text)
	{
		std::vector<std::string> lines;
		std::istringstream in(text);
		// getline drops each newline, so "a\n\nb\n" gives {"a", "", "b"}. A final newline adds no
		// empty line, and empty text gives no lines.
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	void WriteRawTiff(std::string const& path, int width, int height, int samplesPerPixel, int bitsPerSample,
					  uint16_t photometric, std::vector<uint8_t> const& samples)
	{
		TIFF* tiff = TIFFOpen(path.c_str(), "w");
		if (!tiff)
			throw std::runtime_error("cannot write " + path);
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		// One strip holds every row.
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
		// For example, width 3 with 3 samples of 16 bits gives 3 * 3 * 16 / 8 = 18 bytes. samples
		// must hold at least rowBytes * height bytes.
		std::size_t const rowBytes = static_cast<std::size_t>(width) * samplesPerPixel * bitsPerSample / 8;
		std::vector<uint8_t> row(rowBytes);
		for (int y = 0; y < height; ++y)
		{
			// Each row is copied into a scratch buffer because TIFFWriteScanline takes a non-const
			// pointer.
			std::memcpy(row.data(), samples.data() + rowBytes * y, rowBytes);
			TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
		}
		TIFFClose(tiff);
	}

	std::vector<uint16_t> ReadRawTiff16(std::string const& path)
	{
		TIFF* tiff = TIFFOpen(path.c_str(), "r");
		if (!tiff)
			throw std::runtime_error("cannot read " + path);
		uint32_t width = 0, height = 0;
		uint16_t samplesPerPixel = 1;
		TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
		TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
		// Gives 1 when the file has no samples-per-pixel tag.
		TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
		// Assumes 16-bit samples: one uint16_t per sample, with each scanline read straight into
		// its place in the buffer.
		std::vector<uint16_t> samples(static_cast<std::size_t>(width) * height * samplesPerPixel);
		for (uint32_t y = 0; y < height; ++y)
			TIFFReadScanline(tiff, samples.data() + static_cast<std::size_t>(width) * samplesPerPixel * y, y, 0);
		TIFFClose(tiff);
		return samples;
	}

} // namespace Wendale::TestSupport
