#include <vector>

#include <zlib.h>

#include "ImageReadTarget.h"

namespace
{

	// libpng refuses a critical chunk whose checksum is wrong, and nearly every mutation breaks
	// one; the checksums are made right so that the mutations reach the chunks' contents.
	// Returns false for a chunk longer than the whole file: libpng reserves an eXIf chunk's
	// declared length before reading it (address space only, touched as far as the file goes,
	// but the sanitizer's allocator fills it), and such a file only ends in a read error.
	bool MakeChunkChecksumsRight(std::vector<std::uint8_t>& bytes)
	{
		std::size_t at = 8; // after the signature
		while (at + 12 <= bytes.size())
		{
			std::uint32_t const length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
										 std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
			if (length > bytes.size() - at - 12)
				return length <= bytes.size();
			uLong const crc = crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4));
			std::uint8_t* field = bytes.data() + at + 8 + length;
			for (int i = 0; i < 4; ++i)
				field[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
			at += std::size_t{length} + 12;
		}
		return true;
	}

} // namespace

// Reads the input as a PNG file, its chunk checksums made right.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	std::vector<std::uint8_t> bytes(data, data + size);
	if (MakeChunkChecksumsRight(bytes))
		Fuzz::RunImageInput(bytes.data(), bytes.size(), Wendale::ImageIO::ImageFileFormat::Png);
	return 0;
}
