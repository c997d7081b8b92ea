#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "CodecSupport.h"
#include "ExifBlock.h"
#include "FileWriter.h"
#include "IccProfile.h"
#include "ImageCodecs.h"
#include "ImageFileError.h"
#include "ImageFileWarnings.h"
#include "PhotoshopResources.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		bool HostIsLittleEndian()
		{
			std::uint16_t const probe = 1;
			std::uint8_t first = 0;
			std::memcpy(&first, &probe, 1);
			return first == 1;
		}

		// libpng reports errors by long jump. Every call that may fail runs inside Guarded, and the
		// steps given to it keep no objects with destructors of their own: buffers live in the
		// caller's frame, so that a jump skips nothing that needs cleaning up.
		struct PngState
		{
			png_structp png = nullptr;
			png_infop info = nullptr;
			bool reading = true;
			std::string error;
			// libpng's reasons for passing over the iCCP and eXIf chunks
			std::string iccProblem;
			std::string exifProblem;
			// libpng passes over a chunk it has not the memory for, saying so in a warning
			bool outOfMemory = false;

			~PngState()
			{
				if (reading)
					png_destroy_read_struct(&png, &info, nullptr);
				else
					png_destroy_write_struct(&png, &info);
			}
		};

		void KeepError(png_structp png, png_const_charp message)
		{
			auto* state = static_cast<PngState*>(png_get_error_ptr(png));
			if (state->error.empty())
				state->error = message;
			png_longjmp(png, 1);
		}

		// Warnings are libpng's notes on chunks it passed over; those that matter to a user are
		// a colour profile or EXIF data left out.
		void KeepMetadataWarning(png_structp png, png_const_charp message)
		{
			auto* state = static_cast<PngState*>(png_get_error_ptr(png));
			if (message == nullptr)
				return;
			if (std::strstr(message, "memory") != nullptr)
				state->outOfMemory = true;
			if (state->iccProblem.empty() && std::strncmp(message, "iCCP", 4) == 0)
				state->iccProblem = message;
			else if (state->exifProblem.empty() && std::strncmp(message, "eXIf", 4) == 0)
				state->exifProblem = message;
		}

		template <typename Step>
		bool Guarded(PngState& state, Step&& step)
		{
			if (setjmp(png_jmpbuf(state.png)))
				return false;
			step();
			return true;
		}

		void CreateState(PngState& state, bool reading)
		{
			state.reading = reading;
			state.png = reading
							? png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, KeepError, KeepMetadataWarning)
							: png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, KeepError, KeepMetadataWarning);
			if (state.png != nullptr)
				state.info = png_create_info_struct(state.png);
			if (state.png == nullptr || state.info == nullptr)
				throw std::bad_alloc();
		}

		int PngColourType(int channels)
		{
			switch (channels)
			{
				case 1:
					return PNG_COLOR_TYPE_GRAY;
				case 2:
					return PNG_COLOR_TYPE_GRAY_ALPHA;
				case 3:
					return PNG_COLOR_TYPE_RGB;
				default:
					return PNG_COLOR_TYPE_RGB_ALPHA;
			}
		}

		// libpng's reads, from the source; a file that ends early fails in libpng's own words.
		void ReadFromSource(png_structp png, png_bytep data, std::size_t length)
		{
			if (static_cast<SourceReads*>(png_get_io_ptr(png))->Read(data, length) != length)
				png_error(png, "Read Error");
		}

		// libpng reads ancillary chunks of up to 8 MB (its default limit): an eXIf chunk
		// larger than that would be lost on reading the file back, and so would a text chunk
		// (its keyword and its text, decompressed).
		constexpr std::size_t kLargestExifChunk = 8000000;
		constexpr char kXmpKey[] = "XML:com.adobe.xmp";

		bool FitsATextChunk(std::size_t keyBytes, std::size_t textBytes)
		{
			constexpr std::size_t kKeyEndAndItxtFields = 5;
			return textBytes < kLargestExifChunk - keyBytes - kKeyEndAndItxtFields;
		}

		// The image's XMP packet and IPTC records as PNG text chunks hold them: the packet in
		// UTF-8 (a packet in UTF-16 or UTF-32 written again so), the records in a raw profile;
		// what is left out is said.
		struct TextChunks
		{
			std::string xmp;
			std::string iptc;

			// libpng's descriptions of the chunks, pointing into the texts above.
			std::vector<png_text> Described()
			{
				std::vector<png_text> texts;
				auto const add = [&texts](int compression, char const* key, std::string& text) {
					if (text.empty())
						return;
					png_text chunk{};
					chunk.compression = compression;
					chunk.key = const_cast<png_charp>(key);
					chunk.text = text.data();
					chunk.text_length = text.size(); // (libpng measures the text itself)
					chunk.lang = chunk.lang_key = const_cast<png_charp>("");
					texts.push_back(chunk);
				};
				add(PNG_ITXT_COMPRESSION_NONE, kXmpKey, xmp);
				add(PNG_TEXT_COMPRESSION_zTXt, kIptcProfileKey, iptc);
				return texts;
			}
		};

		TextChunks TextChunksFor(HostImage const& image, std::string const& path)
		{
			TextChunks chunks;
			std::vector<std::uint8_t> const xmp = XmpInUtf8(XmpAsOnePacket(image.Xmp(), image.ExtendedXmp(), path));
			auto const end = std::find_if(xmp.rbegin(), xmp.rend(), [](std::uint8_t byte) { return byte != 0; }).base();
			if (std::find(xmp.begin(), end, 0) != end)
				WarnAboutImageFile(path, "XMP data not in UTF-8, which a PNG file needs: left out");
			else if (!FitsATextChunk(sizeof kXmpKey - 1, xmp.size()))
				WarnAboutImageFile(path, "XMP data too large for this file type: left out");
			else
				chunks.xmp.assign(xmp.begin(), end);
			if (!image.Iptc().empty())
			{
				chunks.iptc = IptcProfileText(image.Iptc());
				if (!FitsATextChunk(sizeof kIptcProfileKey - 1, chunks.iptc.size()))
				{
					WarnAboutImageFile(path, "IPTC data too large for this file type: left out");
					chunks.iptc.clear();
				}
			}
			return chunks;
		}

		// The XMP packet and IPTC records of the text chunks read.
		void TakeTextChunks(png_structp png, png_infop info, HostImage& image, std::string const& path)
		{
			png_textp texts = nullptr;
			int count = 0;
			png_get_text(png, info, &texts, &count);
			bool xmpTaken = false, iptcTaken = false;
			for (int i = 0; i < count; ++i)
			{
				png_text const& text = texts[i];
				if (text.key == nullptr || text.text == nullptr)
					continue;
				std::size_t const length =
					text.compression >= PNG_ITXT_COMPRESSION_NONE ? text.itxt_length : text.text_length;
				if (!xmpTaken && std::strcmp(text.key, kXmpKey) == 0)
				{
					xmpTaken = true;
					image.SetXmp(ReadableXmpPacket(std::vector<std::uint8_t>(text.text, text.text + length), path));
				}
				else if (!iptcTaken && std::strcmp(text.key, kIptcProfileKey) == 0)
				{
					iptcTaken = true;
					image.SetIptc(IptcFromProfileText(std::string(text.text, length), path));
				}
			}
		}

	} // namespace

	HostImage ReadPngImage(ImageSource& source, ImageReadOptions const& options)
	{
		std::string const& path = source.Name();
		SourceReads reads(source);
		PngState state;
		CreateState(state, true);
		png_structp png = state.png;
		png_infop info = state.info;
		// A read of the source that threw (a stream stopped) fails the read with what it threw.
		auto const fail = [&](char const* what) {
			reads.ThrowFailure();
			return ImageFileError(path, std::string(what) + (state.error.empty() ? "" : " (" + state.error + ")"));
		};

		int passes = 1;
		bool const headerRead = Guarded(state, [&] {
			png_set_read_fn(png, &reads, ReadFromSource);
			png_read_info(png, info);
			int const colourType = png_get_color_type(png, info);
			if (colourType == PNG_COLOR_TYPE_PALETTE)
				png_set_palette_to_rgb(png);
			if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
				png_set_expand_gray_1_2_4_to_8(png);
			if (png_get_valid(png, info, PNG_INFO_tRNS))
				png_set_tRNS_to_alpha(png);
			if (png_get_bit_depth(png, info) == 16 && HostIsLittleEndian())
				png_set_swap(png);
			passes = png_set_interlace_handling(png);
			png_read_update_info(png, info);
		});
		if (!headerRead)
			throw fail("not a readable PNG file");

		HostImage image = MakeImageFor(path, png_get_image_width(png, info), png_get_image_height(png, info),
									   png_get_channels(png, info), png_get_bit_depth(png, info), options);
		if (png_get_rowbytes(png, info) != image.RowBytes())
			throw ImageFileError(path, "unsupported PNG layout");
		// Row by row, each pass of an interlaced file over every row: no table of row pointers,
		// whose size only the header would decide. The end is read into the same info so
		// that chunks after the image data (eXIf may come there) are kept as well.
		if (!Guarded(state, [&] {
				for (int pass = 0; pass < passes; ++pass)
					for (int y = 0; y < image.Height(); ++y)
						png_read_row(png, image.Row(y), nullptr);
				png_read_end(png, info);
			}))
			throw fail("corrupt or truncated image data");
		if (image.BitDepth() == 16)
			FileSamplesToHost(image.Samples16(), image.SampleCount());
		if (state.outOfMemory) // (what it passed over is as much the file's as the rest)
			throw std::bad_alloc();

		TakeTextChunks(png, info, image, path);
		png_uint_32 exifSize = 0;
		png_bytep exif = nullptr;
		if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr)
			image.SetExif(ReadableExifBlock(std::vector<std::uint8_t>(exif, exif + exifSize), path));
		else if (!state.exifProblem.empty()) // a block libpng refused (no byte-order mark, a bad checksum)
			WarnExifLeftOut(path, state.exifProblem);
		png_charp name = nullptr;
		int compression = 0;
		png_bytep profile = nullptr;
		png_uint_32 profileSize = 0;
		if (!state.iccProblem.empty()) // a profile libpng doubts (it may keep one that fails its checksum)
			WarnIccProfileLeftOut(path, state.iccProblem);
		else if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize) != 0 && profile != nullptr)
			image.SetIccProfile(ReadableIccProfile(std::vector<std::uint8_t>(profile, profile + profileSize), path));
		return image;
	}

	void WritePngImage(HostImage const& image, std::string const& path, ImageWriteOptions const& options)
	{
		RequireImageToWrite(image, path);
		FileWriter file(path);
		PngState state;
		CreateState(state, false);
		png_structp png = state.png;
		png_infop info = state.info;
		std::vector<std::uint16_t> fileRow(image.BitDepth() == 16 ? image.SamplesPerRow() : 0);
		std::vector<std::uint8_t> exif = ExifBlockForOutput(image.Exif(), kLargestExifChunk, path);
		std::vector<std::uint8_t> icc = image.IccProfile();
		TextChunks chunks = TextChunksFor(image, path);
		std::vector<png_text> const texts = chunks.Described();

		bool const written = Guarded(state, [&] {
			png_init_io(png, file.Stream());
			// An ICC profile that libpng finds inconsistent is dropped rather than failing the write.
			png_set_benign_errors(png, 1);
			png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
						 image.BitDepth(), PngColourType(image.Channels()), PNG_INTERLACE_NONE,
						 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
			if (!icc.empty())
				png_set_iCCP(png, info, "ICC profile", 0, icc.data(), static_cast<png_uint_32>(icc.size()));
			if (!exif.empty())
				png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
			if (!texts.empty())
				png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
			png_write_info(png, info);
			if (image.BitDepth() == 16 && HostIsLittleEndian())
				png_set_swap(png);
			for (int y = 0; y < image.Height(); ++y)
			{
				if (image.BitDepth() == 16)
				{
					HostSamplesToFile(image.Samples16() + image.SamplesPerRow() * static_cast<std::size_t>(y),
									  fileRow.data(), fileRow.size());
					png_write_row(png, reinterpret_cast<png_const_bytep>(fileRow.data()));
				}
				else
				{
					png_write_row(png, image.Row(y));
				}
				RowWritten(options, path, y + 1, image.Height());
			}
			png_write_end(png, nullptr); // eXIf went with the header; libpng would write it twice
		});
		if (!written)
			throw ImageFileError(path, file.WriteProblem(state.error));
		file.Close();
	}

} // namespace Wendale::ImageIO
