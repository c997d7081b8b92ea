#include "DeclaredSize.h"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <tiffio.h>

namespace Fuzz
{
	namespace
	{

		// The worst case per pixel: four 16-bit samples.
		constexpr std::uint64_t kLargestPixelBytes = 8;

		int Quiet(TIFF*, void*, const char*, const char*, va_list)
		{
			return 1;
		}

		std::uint64_t DeclaredTiffBytes(const std::string& path)
		{
			TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
			TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
			TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
			std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpenExt(path.c_str(), "r", options), TIFFClose);
			TIFFOpenOptionsFree(options);
			if (tiff == nullptr)
				return 0;
			std::uint32_t width = 0, height = 0;
			TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
			TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
			std::uint64_t bytes = std::uint64_t{width} * height * kLargestPixelBytes;
			bytes = std::max<std::uint64_t>(bytes, static_cast<std::uint64_t>(TIFFScanlineSize64(tiff.get())));
			if (TIFFIsTiled(tiff.get()))
				bytes = std::max<std::uint64_t>(bytes, static_cast<std::uint64_t>(TIFFTileSize64(tiff.get())));
			else
				bytes = std::max<std::uint64_t>(bytes, static_cast<std::uint64_t>(TIFFStripSize64(tiff.get())));
			return bytes;
		}

		std::uint32_t BigEndian32(const std::uint8_t* bytes)
		{
			return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
				   bytes[3];
		}

		// IHDR is the first chunk: width and height right after its type.
		std::uint64_t DeclaredPngBytes(const std::vector<std::uint8_t>& bytes)
		{
			if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
				return 0;
			return std::uint64_t{BigEndian32(bytes.data() + 16)} * BigEndian32(bytes.data() + 20) * kLargestPixelBytes;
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

		std::uint64_t DeclaredJpegBytes(const std::vector<std::uint8_t>& bytes)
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
				jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
				jpeg_read_header(&info, TRUE);
				// progressive files keep every coefficient of every component: two bytes a sample
				declared = std::uint64_t{info.image_width} * info.image_height *
						   std::max(2 * static_cast<std::uint64_t>(info.num_components), kLargestPixelBytes);
			}
			jpeg_destroy_decompress(&info);
			return declared;
		}

	} // namespace

	std::uint64_t DeclaredImageBytes(ImageIO::ImageFileFormat format, const MemoryFile& file)
	{
		switch (format)
		{
			case ImageIO::ImageFileFormat::Tiff:
				return DeclaredTiffBytes(file.Path());
			case ImageIO::ImageFileFormat::Png:
				return DeclaredPngBytes(file.Bytes());
			case ImageIO::ImageFileFormat::Jpeg:
				return DeclaredJpegBytes(file.Bytes());
		}
		return 0;
	}

} // namespace Fuzz
