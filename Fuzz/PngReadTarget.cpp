#include <vector>

#include <zlib.h>

#include "ImageReadTarget.h"

namespace
{

	// libpng refuses a critical chunk whose checksum is wrong, and nearly every mutation breaks
	// one; the checksums are made right so that the mutations reach the chunks' contents.
	std::vector<std::uint8_t> WithChunkChecksums(const std::uint8_t* data, std::size_t size)
	{
		std::vector<std::uint8_t> bytes(data, data + size);
		std::size_t at = 8; // after the signature
		while (at + 12 <= bytes.size())
		{
			const std::uint32_t length = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
										 std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
			if (length > bytes.size() - at - 12)
				break;
			const uLong crc = crc32(0, bytes.data() + at + 4, static_cast<uInt>(length + 4));
			std::uint8_t* field = bytes.data() + at + 8 + length;
			for (int i = 0; i < 4; ++i)
				field[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
			at += std::size_t{length} + 12;
		}
		return bytes;
	}

} // namespace

// Reads the input as a PNG file, its chunk checksums made right.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::vector<std::uint8_t> bytes = WithChunkChecksums(data, size);
	Fuzz::RunImageInput(bytes.data(), bytes.size(), ImageIO::ImageFileFormat::Png);
	return 0;
}
