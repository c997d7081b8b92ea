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
#include "PngMetadataChunks.h"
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
			// libpng's reason for passing over the eXIf chunk
			std::string exifProblem;
			// libpng passes over a chunk it has not the memory for, saying so in a warning
			bool outOfMemory = false;
			// the type of the first chunk it passed over as larger than kLargestPngChunkData
			std::string chunkTooLarge;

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

		// Warnings are libpng's notes on chunks it passed over; the one that matters to a user
		// is EXIF data left out (the other metadata chunks are read here, not by libpng).
		void KeepMetadataWarning(png_structp png, png_const_charp message)
		{
			auto* state = static_cast<PngState*>(png_get_error_ptr(png));
			if (message == nullptr)
				return;
			// A chunk over the limit set is "<type>: unknown chunk exceeds memory limits"; one
			// whose memory cannot be had is that too, after "Out of memory".
			if (std::strstr(message, "exceeds memory limits") != nullptr)
			{
				if (state->chunkTooLarge.empty())
					state->chunkTooLarge.assign(message, std::min<std::size_t>(std::strlen(message), 4));
			}
			else if (std::strstr(message, "memory") != nullptr)
				state->outOfMemory = true;
			if (state->exifProblem.empty() && std::strncmp(message, "eXIf", 4) == 0)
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

		// A text for a chunk of `key`; empty, with a warning line naming `path`, when a reader
		// would not take it.
		std::string FittedText(char const* key, std::string text, char const* what, std::string const& path)
		{
			if (FitsATextChunk(std::strlen(key), text.size()))
				return text;
			WarnAboutImageFile(path, std::string(what) + " too large for this file type: left out");
			return {};
		}

		// The image's XMP packet, IPTC records and resource block as PNG text chunks hold them:
		// the packet in UTF-8 (a packet in UTF-16 or UTF-32 written again so), the records and
		// the block in raw profiles; what is left out is said.
		struct TextChunks
		{
			std::vector<std::uint8_t> xmp; // written by WriteXmpChunk, which copies nothing
			std::string iptc;
			std::string resources;

			// libpng's descriptions of the chunks but the packet's, pointing into the texts above.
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
				add(PNG_TEXT_COMPRESSION_zTXt, kIptcProfileKey, iptc);
				add(PNG_TEXT_COMPRESSION_zTXt, kPhotoshopProfileKey, resources);
				return texts;
			}
		};

		TextChunks TextChunksFor(HostImage const& image, std::string const& path)
		{
			TextChunks chunks;
			std::vector<std::uint8_t> xmp = XmpInUtf8(XmpAsOnePacket(image.Xmp(), image.ExtendedXmp(), path));
			auto const end = std::find_if(xmp.rbegin(), xmp.rend(), [](std::uint8_t byte) { return byte != 0; }).base();
			if (std::find(xmp.begin(), end, 0) != end)
				WarnAboutImageFile(path, "XMP data not in UTF-8, which a PNG file needs: left out");
			else if (!FitsATextChunk(sizeof kXmpKey - 1, xmp.size()))
				WarnAboutImageFile(path, "XMP data too large for this file type: left out");
			else
			{
				xmp.erase(end, xmp.end());
				chunks.xmp = std::move(xmp);
			}
			if (!image.Iptc().empty())
				chunks.iptc = FittedText(kIptcProfileKey, IptcProfileText(image.Iptc()), "IPTC data", path);
			// the records in both profiles, for readers that take one of them
			if (!image.PhotoshopResources().empty())
				chunks.resources = FittedText(
					kPhotoshopProfileKey,
					PhotoshopProfileText(WithResolution(ResourcesForOutput(image.PhotoshopResources(), image.Iptc()),
														ResolutionToWrite(image))),
					"Photoshop resources", path);
			return chunks;
		}

		// The packet as an uncompressed iTXt chunk, written from where it lies (png_set_text
		// would copy it): after the header, before the image data.
		void WriteXmpChunk(png_structp png, std::vector<std::uint8_t> const& xmp)
		{
			// the keyword, uncompressed, no language tag, no translated keyword
			constexpr std::size_t kFieldsBytes = sizeof kXmpKey + 4;
			png_byte fields[kFieldsBytes] = {};
			std::memcpy(fields, kXmpKey, sizeof kXmpKey);
			png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("iTXt"),
								  static_cast<png_uint_32>(kFieldsBytes + xmp.size()));
			png_write_chunk_data(png, fields, kFieldsBytes);
			png_write_chunk_data(png, xmp.data(), xmp.size());
			png_write_chunk_end(png);
		}

		// The chunks read here rather than by libpng, which passes them on as they are: the ICC
		// profile, kept byte for byte unless it is really unreadable (libpng drops profiles it
		// merely doubts, such as known sRGB profiles it finds fault with), and the text chunks,
		// whose problems libpng does not tell apart.
		constexpr png_byte kChunksReadHere[] = "iCCP\0tEXt\0zTXt\0iTXt";
		constexpr int kChunksReadHereCount = 4;

		// The text chunks taken, by keyword, and what a warning calls their content; in the
		// order of TakenTextKind.
		struct TakenText
		{
			char const* keyword;
			char const* what;
		};
		enum TakenTextKind : std::size_t { kXmpText, kIptcText, kResourcesText, kTakenTextCount };
		constexpr TakenText kTakenTexts[kTakenTextCount] = {
			{kXmpKey, "XMP data"}, {kIptcProfileKey, "IPTC data"}, {kPhotoshopProfileKey, "Photoshop resources"}};

		// Which of kTakenTexts a text chunk's data hold (kTakenTextCount for none): by its
		// keyword, or by the start of data that lack the separators after it.
		std::size_t TakenTextOf(std::uint8_t const* data, std::size_t size)
		{
			std::string keyword = PngChunkKeyword(data, size);
			bool const separated = !keyword.empty();
			if (!separated)
				keyword.assign(data, data + std::min<std::size_t>(size, 80));
			for (std::size_t i = 0; i < kTakenTextCount; ++i)
				if (separated ? keyword == kTakenTexts[i].keyword : keyword.rfind(kTakenTexts[i].keyword, 0) == 0)
					return i;
			return kTakenTextCount;
		}

		// The content of a chunk read, or a warning line saying why it is left out.
		bool ContentRead(PngChunkContent const& chunk, char const* type, std::string const& what,
						 std::string const& path)
		{
			if (chunk.tooLarge)
				WarnAboutImageFile(path, what + " too large (more than " +
											 std::to_string(kLargestPngChunkContent / 1000000) +
											 " MB decompressed); left out");
			else if (!chunk.problem.empty())
				WarnAboutImageFile(path, what + " damaged (" + std::string(type, 4) + " chunk " + chunk.problem +
											 "); left out");
			return !chunk.tooLarge && chunk.problem.empty();
		}

		// The ICC profile, XMP packet, IPTC records and image resources of the chunks read,
		// the first chunk of each kind. The records of "Raw profile type iptc" are those of the
		// resource block as well, so that no output holds two sets.
		void TakeMetadataChunks(png_structp png, png_infop info, HostImage& image, std::string const& path)
		{
			png_unknown_chunkp chunks = nullptr;
			int const count = png_get_unknown_chunks(png, info, &chunks);
			bool profileTaken = false;
			bool textTaken[kTakenTextCount] = {};
			std::string texts[kTakenTextCount];
			std::vector<std::uint8_t> xmp;
			for (int i = 0; i < count; ++i)
			{
				char const* const type = reinterpret_cast<char const*>(chunks[i].name);
				std::uint8_t const* const data = chunks[i].data;
				std::size_t const size = data == nullptr ? 0 : chunks[i].size;
				if (std::memcmp(type, "iCCP", 4) == 0)
				{
					if (profileTaken)
						continue;
					profileTaken = true;
					PngChunkContent const profile = ReadPngChunkContent(type, data, size);
					if (ContentRead(profile, type, "ICC profile", path))
						image.SetIccProfile(ReadableIccProfile(profile.content, path));
					continue;
				}
				std::size_t const taken = TakenTextOf(data, size);
				if (taken == kTakenTextCount || textTaken[taken])
					continue;
				textTaken[taken] = true;
				PngChunkContent text = ReadPngChunkContent(type, data, size);
				if (!ContentRead(text, type, kTakenTexts[taken].what, path))
					continue;
				if (taken == kXmpText)
					xmp = std::move(text.content);
				else
					texts[taken].assign(text.content.begin(), text.content.end());
			}
			// the chunks as libpng holds them go before the packet is read
			png_free_data(png, info, PNG_FREE_UNKN, -1);
			if (!xmp.empty())
				image.SetXmp(ReadableXmpPacket(std::move(xmp), path));
			PhotoshopMetadata photoshop;
			if (!texts[kResourcesText].empty())
				photoshop = PhotoshopFromProfileText(texts[kResourcesText], path);
			std::vector<std::uint8_t> iptc =
				texts[kIptcText].empty() ? std::vector<std::uint8_t>{} : IptcFromProfileText(texts[kIptcText], path);
			if (iptc.empty())
				iptc = std::move(photoshop.iptc);
			if (!photoshop.resources.empty())
				image.SetPhotoshopResources(ResourcesForOutput(photoshop.resources, iptc));
			image.SetIptc(std::move(iptc));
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
			png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kChunksReadHere, kChunksReadHereCount);
			png_set_chunk_malloc_max(png, kLargestPngChunkData);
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
		if (!state.chunkTooLarge.empty())
			WarnAboutImageFile(path, state.chunkTooLarge + " chunk of metadata too large (more than " +
										 std::to_string(kLargestPngChunkContent / 1000000) + " MB); left out");

		TakeMetadataChunks(png, info, image, path);
		png_uint_32 exifSize = 0;
		png_bytep exif = nullptr;
		if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0 && exif != nullptr)
			image.SetExif(ReadableExifBlock(std::vector<std::uint8_t>(exif, exif + exifSize), path));
		else if (!state.exifProblem.empty()) // a block libpng refused (no byte-order mark, a bad checksum)
			WarnExifLeftOut(path, state.exifProblem);
		png_uint_32 perUnitX = 0, perUnitY = 0;
		int unit = PNG_RESOLUTION_UNKNOWN;
		if (png_get_pHYs(png, info, &perUnitX, &perUnitY, &unit) != 0 && perUnitX != 0 && perUnitY != 0 &&
			(unit == PNG_RESOLUTION_METER || perUnitX != perUnitY)) // square pixels without a unit say nothing
			image.SetResolution(unit == PNG_RESOLUTION_METER
									? ResolutionFromPixelsPerMetre(perUnitX, perUnitY)
									: PrintResolution{static_cast<double>(perUnitX), static_cast<double>(perUnitY),
													  ResolutionUnit::None});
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
		std::optional<PrintResolution> const resolution = ResolutionToWrite(image);
		WholeDensity const density = resolution ? PixelsPerMetre(*resolution) : WholeDensity{};

		bool const written = Guarded(state, [&] {
			png_init_io(png, file.Stream());
			// An ICC profile that libpng finds inconsistent is dropped rather than failing the write.
			png_set_benign_errors(png, 1);
			png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
						 image.BitDepth(), PngColourType(image.Channels()), PNG_INTERLACE_NONE,
						 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
			if (!icc.empty())
				png_set_iCCP(png, info, "ICC profile", 0, icc.data(), static_cast<png_uint_32>(icc.size()));
			if (resolution)
				png_set_pHYs(png, info, density.x, density.y,
							 resolution->unit == ResolutionUnit::None ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
			if (!exif.empty())
				png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
			if (!texts.empty())
				png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
			png_write_info(png, info);
			if (!chunks.xmp.empty())
				WriteXmpChunk(png, chunks.xmp);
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
