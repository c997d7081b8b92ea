#include "DeclaredSize.h"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include <jpeglib.h>

#include "TiffStructure.h"

namespace Fuzz
{
	namespace
	{

		// The worst case per pixel: four 16-bit samples.
		constexpr std::uint64_t kLargestPixelBytes = 8;

		// The first directory's width and height, read by the host's own TIFF structure reader
		// (opening the file with libtiff costs as much as the read itself), of a classic TIFF or a
		// BigTIFF. (The reader bounds its strip and tile buffers by the image itself.)
		std::uint64_t DeclaredTiffBytes(std::uint8_t const* bytes, std::size_t size)
		{
			using namespace Wendale::ImageIO;
			constexpr std::uint16_t kWidth = 256, kHeight = 257, kSignedShort = 8;
			std::map<std::uint16_t, std::uint64_t> fields{{kWidth, 0}, {kHeight, 0}};
			try
			{
				MemoryByteSource const source(bytes, size);
				TiffHeader const header = ReadTiffFileHeader(source);
				TiffDirectory const directory =
					ReadTiffDirectory(source, header.Form(), header.firstDirectory, [&](int depth, std::uint16_t tag) {
						return depth == 0 && fields.count(tag) != 0;
					});
				for (TiffEntry const& entry : directory.entries)
				{
					// libtiff takes the signed types for sizes as well, and a BigTIFF's 8-byte ones
					std::size_t const unit = header.Form().TypeSize(entry.type);
					if (entry.value.size() < unit || unit == 0)
						continue;
					if (entry.type == TiffType::kShort || entry.type == kSignedShort)
						fields[entry.tag] = ReadU16(entry.value.data(), header.order);
					else if (entry.type == TiffType::kLong || entry.type == TiffType::kSLong)
						fields[entry.tag] = ReadU32(entry.value.data(), header.order);
					else if (entry.type == TiffType::kLong8 || entry.type == TiffType::kSLong8)
						fields[entry.tag] = ReadU64(entry.value.data(), header.order);
				}
			}
			catch (TiffStructureError const&)
			{
				return 0;
			}
			if (fields[kWidth] > UINT32_MAX || fields[kHeight] > UINT32_MAX)
				return UINT64_MAX;
			return fields[kWidth] * fields[kHeight] * kLargestPixelBytes;
		}

		std::uint32_t BigEndian32(std::uint8_t const* bytes)
		{
			return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
				   bytes[3];
		}

		// IHDR is the first chunk: width and height right after its type.
		std::uint64_t DeclaredPngBytes(std::uint8_t const* bytes, std::size_t size)
		{
			if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
				return 0;
			return std::uint64_t{BigEndian32(bytes + 16)} * BigEndian32(bytes + 20) * kLargestPixelBytes;
		}

		struct JpegHeaderErrors
		{
			jpeg_error_mgr manager{};
			std::jmp_buf jump{};
		};

		void JumpBack(j_common_ptr info)
		{
			std::longjmp(reinterpret_cast<JpegHeaderErrors*>(info->err)->jump, 1);
		}

		void Silent(j_common_ptr, int)
		{
		}

		std::uint64_t DeclaredJpegBytes(std::uint8_t const* bytes, std::size_t size)
		{
			JpegHeaderErrors errors;
			jpeg_decompress_struct info{};
			info.err = jpeg_std_error(&errors.manager);
			errors.manager.error_exit = JumpBack;
			errors.manager.emit_message = Silent;
			jpeg_create_decompress(&info);
			volatile std::uint64_t declared = 0;
			if (setjmp(errors.jump) == 0)
			{
				jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
				jpeg_read_header(&info, TRUE);
				// progressive files keep every coefficient of every component: two bytes a sample
				declared = std::uint64_t{info.image_width} * info.image_height *
						   std::max(2 * static_cast<std::uint64_t>(info.num_components), kLargestPixelBytes);
			}
			jpeg_destroy_decompress(&info);
			return declared;
		}

	} // namespace

	std::uint64_t DeclaredImageBytes(Wendale::ImageIO::ImageFileFormat format, std::uint8_t const* data,
									 std::size_t size)
	{
		switch (format)
		{
			case Wendale::ImageIO::ImageFileFormat::Tiff:
				return DeclaredTiffBytes(data, size);
			case Wendale::ImageIO::ImageFileFormat::Png:
				return DeclaredPngBytes(data, size);
			case Wendale::ImageIO::ImageFileFormat::Jpeg:
				return DeclaredJpegBytes(data, size);
		}
		return 0;
	}

} // namespace Fuzz
