// What the tests of the host program share: running its commands through the library
// against the test bundles, and a few image files.
#pragma once

#include "ChildProcess.h"
#include "FilterHostProgram.h"
#include "HostImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Wendale::TestSupport
{

	// The program's commands with the test bundles as the only installed filters.
	ProgramResult RunFilterHost(std::vector<std::string> const& arguments,
								std::function<void(int32_t, int32_t)> progressObserver = {});

	// The environment the program sees in these tests.
	char const* TestEnvironment(char const* name);

	// The lines of a text, without their line ends.
	std::vector<std::string> Lines(std::string const& text);

	// TIFF files written and read with libtiff alone, samples as they are in the file:
	// interleaved, native byte order for 16 bits. The photometric interpretation is libtiff's
	// (PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_RGB, PHOTOMETRIC_SEPARATED for CMYK, ...).
	void WriteRawTiff(std::string const& path, int width, int height, int samplesPerPixel, int bitsPerSample,
					  uint16_t photometric, std::vector<uint8_t> const& samples);
	std::vector<uint16_t> ReadRawTiff16(std::string const& path);

} // namespace Wendale::TestSupport
