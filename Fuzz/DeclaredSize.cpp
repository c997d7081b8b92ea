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
		// (opening the file with libtiff costs as much as the read itself). That reader knows
		// classic TIFF only: a BigTIFF file counts as too large, and is left to libtiff's own
		// fuzzing. (The reader bounds its strip and tile buffers by the image itself.)
		std::uint64_t DeclaredTiffBytes(std::uint8_t const* bytes, std::size_t size)
		{
			if (size >= 4 && (bytes[2] == 43 || bytes[3] == 43))
				return UINT64_MAX;
			constexpr std::uint16_t kWidth = 256, kHeight = 257, kSignedShort = 8, kSignedLong = 9;
			std::map<std::uint16_t, std::uint64_t> fields{{kWidth, 0}, {kHeight, 0}};
			try
			{
				Wendale::ImageIO::MemoryByteSource const source(bytes, size);
				Wendale::ImageIO::TiffHeader const header = Wendale::ImageIO::ReadTiffHeader(source);
				Wendale::ImageIO::TiffDirectory const directory = Wendale::ImageIO::ReadTiffDirectory(
					source, header.order, header.firstDirectory,
					[&](int depth, std::uint16_t tag) { return depth == 0 && fields.count(tag) != 0; });
				for (Wendale::ImageIO::TiffEntry const& entry : directory.entries)
				{
					// libtiff takes the signed types for sizes as well
					std::size_t const unit = Wendale::ImageIO::TiffTypeSize(entry.type);
					if ((entry.type == Wendale::ImageIO::TiffType::kShort || entry.type == kSignedShort) &&
						entry.value.size() >= unit)
						fields[entry.tag] = Wendale::ImageIO::ReadU16(entry.value.data(), header.order);
					else if ((entry.type == Wendale::ImageIO::TiffType::kLong || entry.type == kSignedLong) &&
							 entry.value.size() >= unit)
						fields[entry.tag] = Wendale::ImageIO::ReadU32(entry.value.data(), header.order);
				}
			}
			catch (Wendale::ImageIO::TiffStructureError const&)
			{
				return 0;
			}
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
