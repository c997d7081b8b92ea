#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XmpPacket.h"

namespace Wendale::ImageIO
{

	// The metadata chunks of a PNG file read from their data as the file holds them: the ICC
	// profile (iCCP) and the text chunks (tEXt, zTXt, iTXt). Compressed content is taken up to
	// kLargestPngChunkContent bytes, so that a chunk built to expand (a few hundred kilobytes
	// inflating to gigabytes) costs no more than that.

	// The most a chunk read here may hold, its data as the file has them and its content
	// decompressed: the largest XMP packet the host carries.
	constexpr std::size_t kLargestPngChunkContent = kLargestXmpBytes;
	// What libpng may take for such a chunk's data: the content and the fields before it (a
	// keyword, an iTXt chunk's language tag and translated keyword).
	constexpr std::size_t kLargestPngChunkData = kLargestPngChunkContent + 4096;

	struct PngChunkContent
	{
		std::vector<std::uint8_t> content; // the text (as the file has it, UTF-8 or Latin-1) or the profile
		bool tooLarge = false; // content beyond kLargestPngChunkContent, left out
		// why the content cannot be read, said of the chunk ("without its separators"); empty when
		// it was read or is too large
		std::string problem;
	};

	// The bytes a keyword may take, its terminating NUL among them.
	constexpr std::size_t kPngKeywordFieldBytes = 80;

	// The keyword of a metadata chunk's data (an iCCP, tEXt, zTXt or iTXt chunk): the bytes up to its
	// terminating NUL, which comes within the kPngKeywordFieldBytes a keyword may take, where they
	// lie; empty when it does not.
	std::string_view PngChunkKeyword(std::uint8_t const* data, std::size_t size);

	// What a chunk of `type` holds after its keyword, decompressed.
	PngChunkContent ReadPngChunkContent(char const type[4], std::uint8_t const* data, std::size_t size);

	// PNG files have no chunk of their own for IPTC records, image resources or (before eXIf)
	// EXIF data; the common readers and writers keep them in text chunks holding a "raw
	// profile", keyword "Raw profile type <type>": a line feed, the profile's type, a line
	// feed, its length in bytes (in 8 places) and its bytes in hexadecimal digits in lines of
	// 72, ending with a line feed.
	constexpr char kRawProfileKeyStart[] = "Raw profile type ";
	std::string RawProfileText(char const* type, std::vector<std::uint8_t> const& bytes);
	// The bytes a raw profile text holds (every digit where it states a length of 0); "" or why
	// they cannot be read.
	std::string RawProfileBytes(std::vector<std::uint8_t> const& text, std::vector<std::uint8_t>& bytes);

} // namespace Wendale::ImageIO
