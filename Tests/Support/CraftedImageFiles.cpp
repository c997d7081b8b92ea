#include "CraftedImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>

namespace Wendale::ImageIOTests
{
	namespace
	{

		void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t value, bool bigEndian)
		{
			if (bigEndian)
				bytes.insert(bytes.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
			else
				bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
		}

		void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value, bool bigEndian)
		{
			PutU16(bytes, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
			PutU16(bytes, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
		}

		// PNG's chunk checksum (CRC-32, reflected, polynomial 0xEDB88320).
		std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
		{
			std::uint32_t crc = 0xFFFFFFFFu;
			for (std::size_t i = 0; i < size; ++i)
			{
				crc ^= data[i];
				for (int bit = 0; bit < 8; ++bit)
					crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
			}
			return crc ^ 0xFFFFFFFFu;
		}

		void PutPngChunk(std::vector<std::uint8_t>& bytes, const char type[5], const std::vector<std::uint8_t>& data)
		{
			PutU32(bytes, static_cast<std::uint32_t>(data.size()), true);
			const std::size_t start = bytes.size();
			bytes.insert(bytes.end(), type, type + 4);
			bytes.insert(bytes.end(), data.begin(), data.end());
			PutU32(bytes, Crc32(bytes.data() + start, bytes.size() - start), true);
		}

		std::size_t FindMarker(const std::vector<std::uint8_t>& bytes, std::uint8_t marker)
		{
			for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
				if (bytes[i] == 0xFF && bytes[i + 1] == marker)
					return i;
			throw std::logic_error("marker not found in the encoded JPEG");
		}

	} // namespace

	std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth)
	{
		static constexpr std::uint8_t kColourTypes[] = {0, 4, 2, 6}; // grey, grey + alpha, RGB, RGBA
		std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
		std::vector<std::uint8_t> header;
		PutU32(header, width, true);
		PutU32(header, height, true);
		header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), kColourTypes[channels - 1], 0, 0, 0});
		PutPngChunk(bytes, "IHDR", header);
		// an image data chunk of 1000 bytes, of which the zlib header is all there is
		PutU32(bytes, 1000, true);
		bytes.insert(bytes.end(), {'I', 'D', 'A', 'T', 0x78, 0x9C});
		return bytes;
	}

	std::vector<std::uint8_t> HeaderOnlyTiff(std::uint32_t width, std::uint32_t height, int channels, int bitDepth)
	{
		struct Entry
		{
			std::uint16_t tag, type;
			std::uint32_t count, value;
		};
		constexpr std::uint16_t kShort = 3, kLong = 4;
		constexpr std::uint32_t kDirectory = 8, kEntries = 10;
		constexpr std::uint32_t kBitsArray = kDirectory + 2 + kEntries * 12 + 4; // after the directory
		const auto samples = static_cast<std::uint16_t>(channels);
		const std::uint64_t stripBytes = std::uint64_t{width} * height * samples * (bitDepth / 8);
		const Entry entries[kEntries] = {
			{256, kLong, 1, width},
			{257, kLong, 1, height},
			{258, kShort, samples, samples == 1 ? static_cast<std::uint32_t>(bitDepth) : kBitsArray},
			{259, kShort, 1, 1}, // no compression
			{262, kShort, 1, samples == 1 ? 1u : 2u}, // grey or RGB
			{273, kLong, 1, 4096}, // the strip: past the end
			{277, kShort, 1, samples},
			{278, kLong, 1, height},
			{279, kLong, 1, static_cast<std::uint32_t>(std::min<std::uint64_t>(stripBytes, 0xFFFFFFFFu))},
			{284, kShort, 1, 1}, // contiguous samples
		};
		std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0};
		PutU32(bytes, kDirectory, false);
		PutU16(bytes, kEntries, false);
		for (const Entry& entry : entries)
		{
			PutU16(bytes, entry.tag, false);
			PutU16(bytes, entry.type, false);
			PutU32(bytes, entry.count, false);
			if (entry.type == kShort && entry.count == 1)
			{
				PutU16(bytes, entry.value, false);
				PutU16(bytes, 0, false);
			}
			else
			{
				PutU32(bytes, entry.value, false);
			}
		}
		PutU32(bytes, 0, false); // no further directory
		for (int c = 0; c < channels && samples > 1; ++c)
			PutU16(bytes, static_cast<std::uint32_t>(bitDepth), false);
		return bytes;
	}

	std::vector<std::uint8_t> HeaderOnlyJpeg(std::uint16_t width, std::uint16_t height, bool progressive)
	{
		// A small image made by libjpeg, its frame header then told the size asked for.
		constexpr int kSide = 16;
		jpeg_compress_struct info{};
		jpeg_error_mgr errors{};
		info.err = jpeg_std_error(&errors);
		jpeg_create_compress(&info);
		unsigned char* encoded = nullptr;
		unsigned long encodedSize = 0;
		jpeg_mem_dest(&info, &encoded, &encodedSize);
		info.image_width = info.image_height = kSide;
		info.input_components = 3;
		info.in_color_space = JCS_RGB;
		jpeg_set_defaults(&info);
		if (progressive)
			jpeg_simple_progression(&info);
		jpeg_start_compress(&info, TRUE);
		std::vector<std::uint8_t> row(kSide * 3, 128);
		JSAMPROW rowPointer = row.data();
		while (info.next_scanline < info.image_height)
			jpeg_write_scanlines(&info, &rowPointer, 1);
		jpeg_finish_compress(&info);
		std::vector<std::uint8_t> bytes(encoded, encoded + encodedSize);
		jpeg_destroy_compress(&info);
		std::free(encoded);

		// frame header: marker, length, precision, height, width
		const std::size_t frame = FindMarker(bytes, progressive ? 0xC2 : 0xC0);
		bytes[frame + 5] = static_cast<std::uint8_t>(height >> 8);
		bytes[frame + 6] = static_cast<std::uint8_t>(height);
		bytes[frame + 7] = static_cast<std::uint8_t>(width >> 8);
		bytes[frame + 8] = static_cast<std::uint8_t>(width);
		const std::size_t scan = FindMarker(bytes, 0xDA);
		const std::size_t scanHeaderLength = (std::size_t{bytes[scan + 2]} << 8) | bytes[scan + 3];
		bytes.resize(scan + 2 + scanHeaderLength);
		return bytes;
	}

	void WriteInterlacedPng(const std::string& path, const Wendale::ImageIO::HostImage& image)
	{
		static constexpr int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
											   PNG_COLOR_TYPE_RGB_ALPHA};
		std::FILE* file = std::fopen(path.c_str(), "wb");
		png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop info = png_create_info_struct(png);
		if (file == nullptr || png == nullptr || info == nullptr || image.BitDepth() != 8)
			throw std::runtime_error("cannot write " + path);
		png_init_io(png, file);
		png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()), 8,
					 kColourTypes[image.Channels() - 1], PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
					 PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		std::vector<png_bytep> rows;
		for (int y = 0; y < image.Height(); ++y)
			rows.push_back(const_cast<png_bytep>(image.Row(y)));
		png_write_image(png, rows.data());
		png_write_end(png, nullptr);
		png_destroy_write_struct(&png, &info);
		std::fclose(file);
	}

} // namespace Wendale::ImageIOTests
