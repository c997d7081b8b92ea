#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Wendale::ImageIO
{

	// Cameras keep pictures of the unfiltered image in their metadata besides the EXIF
	// thumbnail: a preview of a few hundred pixels a side in the maker note, in a preview
	// directory of the note's own, or in bytes the block's offsets reach otherwise. Each is a
	// JPEG stream (SOI, a frame header, a scan) whatever the camera's layout around it.

	// Overwrites with zeros, in place, every JPEG stream in `bytes` from its start to its end
	// (EOI), so that every offset around it still holds; a stream without an end loses its
	// headers, without which its data cannot be decoded. A stream that would cover any of the
	// `fixed` ranges [first, second) (the structures holding the bytes together) is not one.
	// Returns how many streams were blanked.
	std::size_t BlankJpegStreams(std::vector<std::uint8_t>& bytes,
								 std::vector<std::pair<std::uint64_t, std::uint64_t>> const& fixed);

} // namespace Wendale::ImageIO
