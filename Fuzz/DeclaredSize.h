#pragma once

#include <cstddef>
#include <cstdint>

#include "ImageFile.h"

namespace Fuzz
{

	// The readers accept images of up to Wendale::ImageIO::kDefaultMaxMegapixels and allocate them
	// once the header is accepted, so a header of a few bytes can make them reserve gigabytes
	// (taken from the system only as rows are decoded). Fuzzing such inputs finds nothing new
	// and slows every run, so the targets skip inputs whose header declares more than this.
	constexpr std::uint64_t kLargestFuzzedImageBytes = std::uint64_t{1} << 20;

	// A generous bound of the bytes the reader of the format allocates for the image (and
	// its strip or tile buffer) that the file's header declares; 0 when the header cannot be
	// read (the reader is then left to refuse the file).
	std::uint64_t DeclaredImageBytes(Wendale::ImageIO::ImageFileFormat format, std::uint8_t const* data,
									 std::size_t size);

} // namespace Fuzz
