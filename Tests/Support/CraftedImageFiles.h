// Files that declare an image in their header and then end: the data a damaged
// download or a hostile file holds. Made here, byte by byte or with the codec
// libraries, so that any declared size costs a few hundred bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostImage.h"

namespace Wendale::ImageIOTests
{

	// A PNG of 1 to 4 channels at 8 or 16 bits: signature, header chunk and the first bytes
	// of an image data chunk that claims more.
	std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth);

	// A classic TIFF of 1 or 3 channels at 8 or 16 bits, uncompressed, whose one strip lies
	// past the end of the file.
	std::vector<std::uint8_t> HeaderOnlyTiff(std::uint32_t width, std::uint32_t height, int channels, int bitDepth);

	// An 8-bit RGB JPEG (progressive or baseline) whose data end right after the header of
	// its first scan.
	std::vector<std::uint8_t> HeaderOnlyJpeg(std::uint16_t width, std::uint16_t height, bool progressive);

	// An interlaced (Adam7) 8-bit PNG of the image's samples, as other programs write them.
	void WriteInterlacedPng(const std::string& path, const Wendale::ImageIO::HostImage& image);

} // namespace Wendale::ImageIOTests
