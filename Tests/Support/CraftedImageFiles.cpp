/*
 * Builds image files and metadata blocks for tests of image reading, some through libjpeg, libpng
 * and libtiff and the rest byte by byte: headers that claim more image than the file holds, camera
 * Exif blocks whose maker notes place a preview in different ways, TIFF and BigTIFF files of
 * chosen directory layouts, and XMP, IPTC and Photoshop payloads put into JPEG and PNG files.
 * Hand-built TIFF directories go through LaidOut, which serialises a TiffDirectory for a known
 * place in the file so that its offsets are absolute, while AppendTiffDirectory and SetTiffLink
 * chain directories together. TiffFieldOf and TiffFieldIn then let a test find an entry in such a
 * file and rewrite its tag, type, count or value in place.
 */
#include "CraftedImageFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "ImageIOTestSupport.h"
#include "XmpPacket.h"

namespace Wendale::TestSupport
{
	namespace
	{

		// Appends the low 16 bits of `value`, e.g. 0x1234 as 12 34 in big-endian order and as 34
		// 12 in little-endian.
		void PutU16(std::vector<std::uint8_t>& bytes, std::uint32_t value, bool bigEndian)
		{
			if (bigEndian)
				bytes.insert(bytes.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
			else
				bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
		}

		// The high half goes first in big-endian and the low half first in little-endian, e.g.
		// 0x00010002 little-endian becomes 02 00 01 00.
		void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value, bool bigEndian)
		{
			PutU16(bytes, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
			PutU16(bytes, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
		}

		// PNG's chunk checksum (CRC-32, reflected, polynomial 0xEDB88320).
		std::uint32_t Crc32(std::uint8_t const* data, std::size_t size)
		{
			// Bit by bit with no table: `0u - (crc & 1u)` is all ones when the low bit is set and
			// zero otherwise, so the polynomial is XORed in only on a set bit.
			std::uint32_t crc = 0xFFFFFFFFu;
			for (std::size_t i = 0; i < size; ++i)
			{
				crc ^= data[i];
				for (int bit = 0; bit < 8; ++bit)
					crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
			}
			return crc ^ 0xFFFFFFFFu;
		}

		// Scanning starts at 2, past the start-of-image marker, and returns the first 0xFF
		// followed by `marker`; a missing marker throws.
		std::size_t FindMarker(std::vector<std::uint8_t> const& bytes, std::uint8_t marker)
		{
			for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
				if (bytes[i] == 0xFF && bytes[i + 1] == marker)
					return i;
			throw std::logic_error("marker not found in the encoded JPEG");
		}

		// An 8-bit RGB JPEG of a grey gradient, made by libjpeg.
		std::vector<std::uint8_t> EncodedJpeg(int width, int height, bool progressive)
		{
			// jpeg_mem_dest has libjpeg allocate the output buffer; it is copied into `bytes`
			// before the compressor is destroyed and the buffer is released with std::free.
			jpeg_compress_struct info{};
			jpeg_error_mgr errors{};
			info.err = jpeg_std_error(&errors);
			jpeg_create_compress(&info);
			unsigned char* encoded = nullptr;
			unsigned long encodedSize = 0;
			jpeg_mem_dest(&info, &encoded, &encodedSize);
			info.image_width = static_cast<JDIMENSION>(width);
			info.image_height = static_cast<JDIMENSION>(height);
			info.input_components = 3;
			info.in_color_space = JCS_RGB;
			jpeg_set_defaults(&info);
			jpeg_set_quality(&info, 80, TRUE);
			if (progressive)
				jpeg_simple_progression(&info);
			jpeg_start_compress(&info, TRUE);
			std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
			JSAMPROW rowPointer = row.data();
			while (info.next_scanline < info.image_height)
			{
				// Each pixel is grey (x + y) * 255 / (width + height), e.g. x = y = 15 in a 16 by
				// 16 image gives 30 * 255 / 32 = 239, so the value stays below 255 and fits a
				// byte.
				for (int x = 0; x < width; ++x)
					row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] =
						static_cast<std::uint8_t>((x + static_cast<int>(info.next_scanline)) * 255 / (width + height));
				jpeg_write_scanlines(&info, &rowPointer, 1);
			}
			jpeg_finish_compress(&info);
			std::vector<std::uint8_t> bytes(encoded, encoded + encodedSize);
			jpeg_destroy_compress(&info);
			std::free(encoded);
			return bytes;
		}

	} // namespace

	// A PNG signature and a valid IHDR, then an IDAT that claims 1000 bytes with no checksum and
	// no IEND after it, so a reader learns the size and format and then runs out of data.
	std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth)
	{
		static constexpr std::uint8_t kColourTypes[] = {0, 4, 2, 6}; // grey, grey + alpha, RGB, RGBA
		std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
		std::vector<std::uint8_t> header;
		PutU32(header, width, true);
		PutU32(header, height, true);
		// `channels` from 1 to 4 picks the colour type, e.g. 3 gives 2; the three zero bytes are
		// the compression, filter and interlace methods.
		header.insert(header.end(), {static_cast<std::uint8_t>(bitDepth), kColourTypes[channels - 1], 0, 0, 0});
		PutPngChunk(bytes, "IHDR", header);
		// an image data chunk of 1000 bytes, of which the zlib header is all there is
		PutU32(bytes, 1000, true);
		bytes.insert(bytes.end(), {'I', 'D', 'A', 'T', 0x78, 0x9C});
		return bytes;
	}

	// A little-endian classic TIFF of only a header and one ten-entry directory at offset 8, whose
	// strip offset points past the file's end, so a reader sees the image's size and layout but no
	// pixels.
	std::vector<std::uint8_t> HeaderOnlyTiff(std::uint32_t width, std::uint32_t height, int channels, int bitDepth)
	{
		struct Entry
		{
			std::uint16_t tag, type;
			std::uint32_t count, value;
		};
		constexpr std::uint16_t kShort = 3, kLong = 4;
		constexpr std::uint32_t kDirectory = 8, kEntries = 10;
		// 8 + 2 + 10 * 12 + 4 = 134, the first byte after the directory's count, entries and link,
		// where the per-channel bit depths go.
		constexpr std::uint32_t kBitsArray = kDirectory + 2 + kEntries * 12 + 4; // after the directory
		auto const samples = static_cast<std::uint16_t>(channels);
		// Computed in 64 bits so large sizes cannot wrap, e.g. 100000 by 100000 with 3 samples of
		// 8 bits is 30000000000 bytes; the byte-count entry clamps this to 0xFFFFFFFF.
		std::uint64_t const stripBytes = std::uint64_t{width} * height * samples * (bitDepth / 8);
		Entry const entries[kEntries] = {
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
		// "II" marks little-endian and 42 a classic TIFF; the directory's offset, 8, follows.
		std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0};
		PutU32(bytes, kDirectory, false);
		PutU16(bytes, kEntries, false);
		for (Entry const& entry : entries)
		{
			PutU16(bytes, entry.tag, false);
			PutU16(bytes, entry.type, false);
			PutU32(bytes, entry.count, false);
			// A single SHORT is written as 2 bytes plus 2 zero bytes of padding; every other
			// entry's value, including the offset 134 of the bit-depth array, takes the full 4
			// bytes.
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
		// One SHORT bit depth per channel at offset 134, written only when there is more than one
		// sample, since a single sample's depth sits in its entry.
		for (int c = 0; c < channels && samples > 1; ++c)
			PutU16(bytes, static_cast<std::uint32_t>(bitDepth), false);
		return bytes;
	}

	std::vector<std::uint8_t> HeaderOnlyJpeg(std::uint16_t width, std::uint16_t height, bool progressive)
	{
		// A small image made by libjpeg, its frame header then told the size asked for.
		std::vector<std::uint8_t> bytes = EncodedJpeg(16, 16, progressive);

		// frame header: marker, length, precision, height, width
		std::size_t const frame = FindMarker(bytes, progressive ? 0xC2 : 0xC0);
		// The height starts 5 bytes after the frame marker (2 marker bytes, 2 length bytes, 1
		// precision byte) and the width follows, both big-endian, e.g. a height of 40000 is
		// written as 9C 40.
		bytes[frame + 5] = static_cast<std::uint8_t>(height >> 8);
		bytes[frame + 6] = static_cast<std::uint8_t>(height);
		bytes[frame + 7] = static_cast<std::uint8_t>(width >> 8);
		bytes[frame + 8] = static_cast<std::uint8_t>(width);
		// The file is cut right after the scan header, whose length counts its own two bytes but
		// not the marker, so the result holds every header and no entropy-coded data.
		std::size_t const scan = FindMarker(bytes, 0xDA);
		std::size_t const scanHeaderLength = (std::size_t{bytes[scan + 2]} << 8) | bytes[scan + 3];
		bytes.resize(scan + 2 + scanHeaderLength);
		return bytes;
	}

	// Requires 8-bit samples and 1 to 4 channels; with Adam7 interlacing png_write_image takes
	// every row at once and writes the passes itself.
	void WriteInterlacedPng(std::string const& path, Wendale::ImageIO::HostImage const& image)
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

	std::vector<std::uint8_t> SmallJpeg(int width, int height)
	{
		return EncodedJpeg(width, height, false);
	}

	namespace
	{

		// The count is the value's byte size over the size of one item of `type`, so the bytes
		// must hold a whole number of items.
		Wendale::ImageIO::TiffEntry Entry(std::uint16_t tag, std::uint16_t type, std::vector<std::uint8_t> value)
		{
			auto const count = static_cast<std::uint32_t>(value.size() / Wendale::ImageIO::TiffTypeSize(type));
			return {tag, type, count, std::move(value)};
		}

		Wendale::ImageIO::TiffEntry ShortEntry(std::uint16_t tag, std::uint16_t value,
											   Wendale::ImageIO::ByteOrder order)
		{
			// The SHORT is written in the block's own byte order, as are the other values handed
			// to CameraBlock.
			std::vector<std::uint8_t> bytes(2);
			Wendale::ImageIO::WriteU16(bytes.data(), value, order);
			return Entry(tag, Wendale::ImageIO::TiffType::kShort, bytes);
		}

		// ASCII values end in a NUL, e.g. "Model 7" gives 8 bytes.
		std::vector<std::uint8_t> Text(std::string const& text)
		{
			std::vector<std::uint8_t> bytes(text.begin(), text.end());
			bytes.push_back(0);
			return bytes;
		}

		// The maker note of `layout` and where the preview's bytes are in it (none for a preview
		// that follows the note).
		std::vector<std::uint8_t> NoteHolding(PreviewLayout layout, std::vector<std::uint8_t> const& preview,
											  std::size_t& previewInNote)
		{
			// The preview's size is stored as a 32-bit word in every layout that records it.
			auto const size = static_cast<std::uint32_t>(preview.size());
			std::vector<std::uint8_t> note;
			switch (layout)
			{
				// Padding of 0x11 fills the note to 32 bytes, so the preview appended below starts
				// at exactly the offset written into the header.
				case PreviewLayout::NoteHeader:
					note = {'S', 'T', 'M', 'N', '1', '0', '0', 0};
					PutU32(note, 32, false); // the preview's offset in the note, and its length
					PutU32(note, size, false);
					note.resize(32, 0x11);
					break;
				case PreviewLayout::ValueAfterTheNote:
					// two entries: 0x0001 (a SHORT), and 0x2000 whose offset is set once the block
					// is laid out
					note = {'Q', 'V', 'C', 0, 0, 0};
					// Each entry is three big-endian words: tag and type together, then count,
					// then value; the first entry's SHORT sits in the top half of its value word,
					// and the second's value word, 6 + 2 + 12 + 8 = 28 bytes into the note, stays
					// 0 until CameraBlockWithPreview writes the preview's place there.
					PutU16(note, 2, true);
					for (std::uint32_t field : {0x00010003u, 1u, 0x00020000u, 0x20000007u, size, 0u, 0u})
						PutU32(note, field, true);
					// No preview bytes go into this note; CameraBlockWithPreview appends them
					// after the whole block.
					previewInNote = std::string::npos;
					return note;
				case PreviewLayout::PreviewDirectory:
					// after the note's own TIFF header: a directory whose entry 0x0011 leads to the
					// preview directory, which gives the preview's start and length
					note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
					// The first directory, 8 bytes past the note's TIFF header at byte 10, holds
					// one entry 0x0011 whose value 26 points just past its count, entry and link:
					// 18 + 2 + 12 + 4 = 36 = 10 + 26.
					PutU16(note, 1, true);
					for (std::uint32_t field : {0x00110004u, 1u, 26u, 0u})
						PutU32(note, field, true);
					// The second directory's two entries give the preview's place, 56 from the
					// TIFF header, and its length; 36 + 2 + 2 * 12 + 4 = 66 = 10 + 56 is where the
					// preview lands below.
					PutU16(note, 2, true);
					for (std::uint32_t field : {0x02010004u, 1u, 56u, 0x02020004u, 1u, size, 0u})
						PutU32(note, field, true);
					break;
				case PreviewLayout::NotAPicture:
					// The note holds bytes that begin like a JPEG but continue only as padding to
					// 64 bytes, and no preview, so nothing in it is a whole picture.
					note = {'M', 'A', 'K', 'E', 'R', 0, 0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1};
					note.resize(64, 0x33);
					previewInNote = std::string::npos;
					return note;
			}
			// The preview follows whatever the layout put before it, and 8 bytes of 0x22 after it
			// keep it from ending the note.
			previewInNote = note.size();
			note.insert(note.end(), preview.begin(), preview.end());
			note.insert(note.end(), 8, 0x22);
			return note;
		}

		// A camera's block: Make, Model, and an Exif directory with FNumber 2.8 and the maker note.
		std::vector<std::uint8_t> CameraBlock(std::string const& make, std::string const& model,
											  std::vector<std::uint8_t> const& note, Wendale::ImageIO::ByteOrder order)
		{
			using namespace Wendale::ImageIO;
			// A RATIONAL of 28 over 10, the 2.8 of the FNumber entry, in the block's order.
			std::vector<std::uint8_t> fNumber(8);
			WriteU32(fNumber.data(), 28, order);
			WriteU32(fNumber.data() + 4, 10, order);
			TiffDirectory ifd0;
			ifd0.entries.push_back(Entry(TiffTag::kMake, TiffType::kAscii, Text(make)));
			ifd0.entries.push_back(Entry(TiffTag::kModel, TiffType::kAscii, Text(model)));
			ifd0.subDirectories[TiffTag::kExifIfd].entries = {Entry(33437, TiffType::kRational, fNumber),
															  Entry(TiffTag::kMakerNote, TiffType::kUndefined, note)};
			// The maker note's place in the result is not returned; callers find it by searching
			// for the note's bytes.
			return SerialiseTiffBlock(ifd0, order);
		}

		std::size_t FindBytes(std::vector<std::uint8_t> const& bytes, std::vector<std::uint8_t> const& part)
		{
			// Only the first occurrence counts; std::string::npos when `part` does not occur.
			auto const found = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
			return found == bytes.end() ? std::string::npos : static_cast<std::size_t>(found - bytes.begin());
		}

	} // namespace

	BlockWithPreview CameraBlockWithPreview(PreviewLayout layout, std::vector<std::uint8_t> const& preview)
	{
		using namespace Wendale::ImageIO;
		// Only the layout whose note is big-endian gives a big-endian block; the others are
		// little-endian.
		ByteOrder const order =
			layout == PreviewLayout::ValueAfterTheNote ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
		std::size_t previewInNote = 0;
		std::vector<std::uint8_t> const note = NoteHolding(layout, preview, previewInNote);
		BlockWithPreview result;
		result.block = CameraBlock("Testmaker", "Model 7", note, order);
		// Every place inside the note is relative to this offset.
		std::size_t const noteOffset = FindBytes(result.block, note);
		if (layout == PreviewLayout::ValueAfterTheNote)
		{
			// Pads to an even length, e.g. 215 bytes become 216, then the preview goes at the end
			// and its place in the block is written into the note's second entry, 28 bytes into
			// the note.
			result.block.resize(result.block.size() + result.block.size() % 2);
			result.previewOffset = result.block.size();
			WriteU32(&result.block[noteOffset + 6 + 2 + 12 + 8], static_cast<std::uint32_t>(result.previewOffset),
					 order);
			result.block.insert(result.block.end(), preview.begin(), preview.end());
		}
		else if (previewInNote != std::string::npos)
		{
			// The preview sits inside the note, so its place in the block is the note's offset
			// plus its offset in the note, e.g. 32 for the NoteHeader layout and 66 for
			// PreviewDirectory.
			result.previewOffset = noteOffset + previewInNote;
		}
		// NotAPicture reports no preview bytes, since its note holds none.
		result.previewBytes = layout == PreviewLayout::NotAPicture ? 0 : preview.size();
		return result;
	}

	std::vector<Wendale::ImageIO::TiffEntry> CameraIfd0Tags(Wendale::ImageIO::ByteOrder order)
	{
		using namespace Wendale::ImageIO;
		// Each character becomes a little-endian 16-bit unit (the byte, then 0), whatever `order`
		// is, and two zero bytes end the text, e.g. "A" becomes 41 00 00 00.
		auto const utf16 = [](std::string const& text) {
			std::vector<std::uint8_t> bytes;
			for (char c : text)
				bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
			bytes.insert(bytes.end(), {0, 0});
			return bytes;
		};
		std::vector<std::uint8_t> resolution(8);
		// 2997 over 10, a resolution of 299.7, used for both X and Y.
		WriteU32(resolution.data(), 2997, order);
		WriteU32(resolution.data() + 4, 10, order);
		return {Entry(TiffTag::kXResolution, TiffType::kRational, resolution),
				Entry(TiffTag::kYResolution, TiffType::kRational, resolution),
				ShortEntry(TiffTag::kResolutionUnit, 2, order),
				ShortEntry(531, 2, order), // YCbCrPositioning
				ShortEntry(0xA402, 1, order), // ExposureMode
				ShortEntry(0xA403, 1, order), // WhiteBalance
				ShortEntry(0xA405, 50, order), // FocalLengthIn35mmFormat
				ShortEntry(0xA408, 2, order), // Contrast
				ShortEntry(0xA409, 1, order), // Saturation
				ShortEntry(0xA40A, 2, order), // Sharpness
				Entry(0x9C9B, TiffType::kByte, utf16("A title")),
				Entry(0x9C9C, TiffType::kByte, utf16("A comment typed by hand")),
				Entry(0x9C9D, TiffType::kByte, utf16("An Author")),
				Entry(0x9C9E, TiffType::kByte, utf16("harbour;evening")),
				Entry(0x9C9F, TiffType::kByte, utf16("A subject"))};
	}

	void WriteMultiPageTiff(std::string const& path, int pages)
	{
		// Every directory is written as a page.
		WriteTiffDirectories(path, std::vector<std::uint32_t>(static_cast<std::size_t>(pages), FILETYPE_PAGE));
	}

	void WriteTiffDirectories(std::string const& path, std::vector<std::uint32_t> const& subfileTypes)
	{
		// Each element of `subfileTypes` gives one 8 by 8 grey picture of value 100, marked with
		// that subfile type and with a page number of its index out of the count.
		TIFF* tiff = TIFFOpen(path.c_str(), "w");
		if (tiff == nullptr)
			throw std::runtime_error("cannot write " + path);
		std::vector<std::uint8_t> row(8, 100);
		auto const pages = static_cast<int>(subfileTypes.size());
		for (int page = 0; page < pages; ++page)
		{
			TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
			TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
			TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
			TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
			TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
			TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfileTypes[static_cast<std::size_t>(page)]);
			TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
			for (std::uint32_t y = 0; y < 8; ++y)
				TIFFWriteScanline(tiff, row.data(), y, 0);
			// TIFFWriteDirectory ends each picture, so the next fields start a new directory.
			TIFFWriteDirectory(tiff);
		}
		TIFFClose(tiff);
	}

	namespace
	{
		Wendale::ImageIO::ByteOrder TiffOrder(std::vector<std::uint8_t> const& file)
		{
			// A first byte of 'M' means big-endian, anything else little-endian; an empty file
			// throws from at().
			return file.at(0) == 'M' ? Wendale::ImageIO::ByteOrder::BigEndian
									 : Wendale::ImageIO::ByteOrder::LittleEndian;
		}

		void WriteTiffWord(std::uint8_t* at, std::uint64_t value, Wendale::ImageIO::TiffForm const& form)
		{
			using Wendale::ImageIO::WriteU32;
			// A classic TIFF word is 4 bytes; a BigTIFF word is 8, written as two 32-bit halves,
			// low half first when little-endian, e.g. 0x100000002 becomes 02 00 00 00 01 00 00 00.
			if (!form.big)
				return WriteU32(at, static_cast<std::uint32_t>(value), form.order);
			bool const little = form.order == Wendale::ImageIO::ByteOrder::LittleEndian;
			WriteU32(at + (little ? 0 : 4), static_cast<std::uint32_t>(value), form.order);
			WriteU32(at + (little ? 4 : 0), static_cast<std::uint32_t>(value >> 32), form.order);
		}

		// The directory laid out in `form` to sit at `base` of a file: its table (the entries in
		// tag order, a sub-directory's pointer among them as a LONG, or an IFD8 in a BigTIFF) and
		// its link (0), then the values its entries do not hold in place, each at an even offset,
		// then its sub-directories laid out so.
		std::vector<std::uint8_t> LaidOut(Wendale::ImageIO::TiffDirectory const& directory,
										  Wendale::ImageIO::TiffForm const& form, std::uint64_t base)
		{
			using namespace Wendale::ImageIO;
			// The map sorts entries by tag, and emplace keeps the first of two equal tags; a
			// sub-directory's slot holds a null entry.
			std::map<std::uint16_t, TiffEntry const*> entries;
			for (TiffEntry const& entry : directory.entries)
				entries.emplace(entry.tag, &entry);
			for (auto const& sub : directory.subDirectories)
				entries.emplace(sub.first, nullptr);
			// The table and link come first, zero-filled, e.g. 2 + 3 * 12 + 4 = 42 bytes for three
			// entries with a 2-byte count, 12-byte entries and 4-byte words; the link stays 0.
			std::vector<std::uint8_t> out(form.CountBytes() + entries.size() * form.EntryBytes() + form.WordBytes());
			if (form.big)
				WriteTiffWord(out.data(), entries.size(), form);
			else
				WriteU16(out.data(), static_cast<std::uint16_t>(entries.size()), form.order);
			std::size_t field = form.CountBytes();
			for (auto const& [tag, entry] : entries)
			{
				std::vector<std::uint8_t> const value =
					entry != nullptr ? entry->value : std::vector<std::uint8_t>(form.WordBytes());
				WriteU16(&out[field], tag, form.order);
				WriteU16(&out[field + 2],
						 entry != nullptr ? entry->type
						 : form.big       ? TiffType::kIfd8
										  : TiffType::kLong,
						 form.order);
				WriteTiffWord(&out[field + 4], entry != nullptr ? entry->count : 1, form);
				std::size_t const word = field + 4 + form.WordBytes();
				// A value no larger than a word is stored in the entry itself, left-aligned; a
				// larger one is appended at an even offset and its place, base plus that offset,
				// goes in the word, e.g. with `out` at 43 bytes the value lands at 44 and the word
				// holds base + 44.
				if (entry != nullptr && value.size() <= form.WordBytes())
					std::copy(value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(word));
				else if (entry != nullptr)
				{
					out.resize(out.size() + out.size() % 2);
					WriteTiffWord(&out[word], base + out.size(), form);
					out.insert(out.end(), value.begin(), value.end());
				}
				field += form.EntryBytes();
			}
			// Sub-directories follow all values, each at an even offset and laid out with its own
			// place as base so its offsets are absolute too; that place is written into the slot
			// found by the tag's rank in the sorted map.
			for (auto const& [tag, sub] : directory.subDirectories)
			{
				out.resize(out.size() + out.size() % 2);
				std::uint64_t const at = base + out.size();
				std::vector<std::uint8_t> const laidOut = LaidOut(sub, form, at);
				std::size_t const index = static_cast<std::size_t>(std::distance(entries.begin(), entries.find(tag)));
				WriteTiffWord(&out[form.CountBytes() + index * form.EntryBytes() + 4 + form.WordBytes()], at, form);
				out.insert(out.end(), laidOut.begin(), laidOut.end());
			}
			return out;
		}
	} // namespace

	// Version 43 marks a BigTIFF; any other value is treated as classic.
	Wendale::ImageIO::TiffForm TiffFormOf(std::vector<std::uint8_t> const& file)
	{
		Wendale::ImageIO::ByteOrder const order = TiffOrder(file);
		return {order, Wendale::ImageIO::ReadU16(&file.at(2), order) == 43};
	}

	std::uint8_t* TiffFieldOf(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint16_t tag)
	{
		using namespace Wendale::ImageIO;
		// A linear search of the directory's entries in file order; at() throws if the directory
		// lies past the end, and a missing tag throws logic_error.
		TiffForm const form = TiffFormOf(file);
		for (std::uint64_t i = 0; i < form.EntryCount(&file.at(directory)); ++i)
		{
			std::uint8_t* field = &file.at(directory + form.CountBytes() + form.EntryBytes() * i);
			if (ReadU16(field, form.order) == tag)
				return field;
		}
		throw std::logic_error("no entry of tag " + std::to_string(tag));
	}

	// Holds a raw pointer into `file`, so it is only good until `file` next grows or is
	// reallocated; the form is read once from the header.
	TiffFieldIn::TiffFieldIn(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint16_t tag)
		: _field(TiffFieldOf(file, directory, tag)), _form(TiffFormOf(file))
	{
	}

	std::uint16_t TiffFieldIn::Type() const
	{
		return Wendale::ImageIO::ReadU16(_field + 2, _form.order);
	}

	std::uint64_t TiffFieldIn::Count() const
	{
		// The count follows the 2-byte tag and 2-byte type, and the value word follows the count.
		return _form.Word(_field + 4);
	}

	std::uint64_t TiffFieldIn::Word() const
	{
		return _form.Word(_field + 4 + _form.WordBytes());
	}

	void TiffFieldIn::SetTag(std::uint16_t tag)
	{
		Wendale::ImageIO::WriteU16(_field, tag, _form.order);
	}

	void TiffFieldIn::SetType(std::uint16_t type)
	{
		Wendale::ImageIO::WriteU16(_field + 2, type, _form.order);
	}

	void TiffFieldIn::SetCount(std::uint64_t count)
	{
		WriteTiffWord(_field + 4, count, _form);
	}

	void TiffFieldIn::SetWord(std::uint64_t word)
	{
		WriteTiffWord(_field + 4 + _form.WordBytes(), word, _form);
	}

	bool WriteTiffRows(std::string const& path, std::uint32_t width, std::uint32_t height, int samplesPerPixel,
					   int bitsPerSample, std::uint32_t rowsPerStrip,
					   std::function<void const*(std::uint32_t)> const& row, char const* mode,
					   std::function<void(TIFF*)> const& setTags)
	{
		// Returns false if libtiff cannot open the file, and otherwise whether every row was
		// written; `mode` goes straight to TIFFOpen.
		TIFF* tiff = TIFFOpen(path.c_str(), mode);
		if (tiff == nullptr)
			return false;
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
		// Only exactly three samples are marked RGB; any other count is marked grey.
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samplesPerPixel == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, rowsPerStrip));
		// setTags runs after the defaults, so it can replace any of them before the first row is
		// written.
		if (setTags)
			setTags(tiff);
		bool written = true;
		for (std::uint32_t y = 0; y < height && written; ++y)
			written = TIFFWriteScanline(tiff, const_cast<void*>(row(y)), y, 0) >= 0;
		TIFFClose(tiff);
		return written;
	}

	TiffOfPictures GreyTiffOfPictures(Wendale::ImageIO::TiffDirectory const& ifd0, SecondPicture second, bool big,
									  bool tiled)
	{
		using namespace Wendale::ImageIO;
		// 64 by 64 grey pictures of one 4096-byte strip each, in a little-endian classic TIFF or
		// BigTIFF; the pixel data comes right after the header, then the second picture's
		// directory if it has one, then IFD0 last.
		TiffForm const form(ByteOrder::LittleEndian, big);
		constexpr std::uint32_t kSide = 64, kStripBytes = kSide * kSide;
		// (a place or a count of bytes: an 8-byte number in a BigTIFF, as libtiff writes them there)
		auto const number = [form](std::uint16_t tag, std::uint16_t type, std::uint64_t value) {
			// In a BigTIFF a LONG8 place or count takes 8 bytes; otherwise a SHORT takes 2 bytes
			// and any other type 4.
			if (form.big && type == TiffType::kLong8)
			{
				TiffEntry entry{tag, type, 1, std::vector<std::uint8_t>(8)};
				WriteTiffWord(entry.value.data(), value, form);
				return entry;
			}
			TiffEntry entry{tag, type, 1, std::vector<std::uint8_t>(type == TiffType::kShort ? 2 : 4)};
			if (type == TiffType::kShort)
				WriteU16(entry.value.data(), static_cast<std::uint16_t>(value), form.order);
			else
				WriteU32(entry.value.data(), static_cast<std::uint32_t>(value), form.order);
			return entry;
		};
		// Places and byte counts are LONG8 in a BigTIFF and LONG otherwise.
		std::uint16_t const place = big ? TiffType::kLong8 : TiffType::kLong;
		// the entries of a picture of one strip, or one tile, at `strip`
		auto const picture = [&](std::uint64_t strip, std::uint32_t subfileType, bool ofTiles) {
			TiffDirectory directory;
			directory.entries = {number(TiffTag::kNewSubfileType, TiffType::kLong, subfileType),
								 number(256, TiffType::kShort, kSide),
								 number(257, TiffType::kShort, kSide),
								 number(258, TiffType::kShort, 8),
								 number(259, TiffType::kShort, 1),
								 number(262, TiffType::kShort, 1),
								 number(277, TiffType::kShort, 1)};
			if (ofTiles)
				directory.entries.insert(directory.entries.end(),
										 {number(322, TiffType::kShort, kSide), number(323, TiffType::kShort, kSide),
										  number(TiffTag::kTileOffsets, place, strip),
										  number(325, place, kStripBytes)});
			else
				directory.entries.insert(directory.entries.end(),
										 {number(TiffTag::kStripOffsets, place, strip),
										  number(278, TiffType::kShort, kSide),
										  number(TiffTag::kStripByteCounts, place, kStripBytes)});
			return directory;
		};
		TiffOfPictures file;
		std::size_t const pictures = second == SecondPicture::None ? 1 : 2;
		// The first-directory place is left 0 and written once IFD0's place is known: at byte 4 of
		// a classic header, and at byte 8 of a BigTIFF one, whose bytes 4 and 5 give the offset
		// size, 8.
		file.bytes = big ? std::vector<std::uint8_t>{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
						 : std::vector<std::uint8_t>{'I', 'I', 42, 0, 0, 0, 0, 0};
		for (std::size_t i = 0; i < pictures; ++i)
		{
			// Strips start right after the header, e.g. at 8 and 4104 in a classic TIFF and at 16
			// and 4112 in a BigTIFF.
			file.strips.push_back(file.bytes.size());
			// Byte `at` of picture `i` is at * 7 + i cut to 8 bits, e.g. byte 40 of the second
			// picture is 281 mod 256 = 25, so the two strips differ.
			for (std::uint32_t at = 0; at < kStripBytes; ++at)
				file.bytes.push_back(static_cast<std::uint8_t>(at * 7 + i));
		}
		std::uint64_t secondDirectory = 0;
		// These four cases give the second picture its own directory, laid out before IFD0;
		// ExifThumbnail and ExifStrips only point at the second strip from IFD0's Exif directory.
		bool const ofItsOwn = second == SecondPicture::Page || second == SecondPicture::Thumbnail ||
							  second == SecondPicture::SubIfd || second == SecondPicture::ExifSubIfd;
		if (ofItsOwn)
		{
			secondDirectory = file.bytes.size();
			std::vector<std::uint8_t> const laidOut = LaidOut(
				picture(file.strips[1], second == SecondPicture::Page ? FILETYPE_PAGE : FILETYPE_REDUCEDIMAGE, false),
				form, secondDirectory);
			file.bytes.insert(file.bytes.end(), laidOut.begin(), laidOut.end());
		}
		// file.second stays 0 when the second picture has no directory.
		file.second = secondDirectory;
		TiffDirectory first = picture(file.strips[0], 0, tiled);
		// The caller's entries and sub-directories join the first picture's own; LaidOut keeps the
		// first of two equal tags, so the picture's fields win over a caller's entry of the same
		// tag.
		first.entries.insert(first.entries.end(), ifd0.entries.begin(), ifd0.entries.end());
		first.subDirectories = ifd0.subDirectories;
		// Tag 330, in IFD0 or in its Exif directory below, points to the second directory, which
		// is then reached only through that entry and not through IFD0's link.
		if (second == SecondPicture::SubIfd)
			first.entries.push_back(number(330, big ? TiffType::kIfd8 : TiffType::kLong, secondDirectory));
		if (second == SecondPicture::ExifSubIfd)
			first.subDirectories[TiffTag::kExifIfd].entries.push_back(
				number(330, big ? TiffType::kIfd8 : TiffType::kLong, secondDirectory));
		if (second == SecondPicture::ExifThumbnail)
			first.subDirectories[TiffTag::kExifIfd].entries.insert(
				first.subDirectories[TiffTag::kExifIfd].entries.end(),
				{number(TiffTag::kJpegInterchangeFormat, TiffType::kLong, file.strips[1]),
				 number(514, TiffType::kLong, kStripBytes)});
		if (second == SecondPicture::ExifStrips)
			first.subDirectories[TiffTag::kExifIfd].entries.insert(
				first.subDirectories[TiffTag::kExifIfd].entries.end(),
				{number(TiffTag::kStripOffsets, place, file.strips[1]),
				 number(TiffTag::kStripByteCounts, place, kStripBytes)});
		file.ifd0 = file.bytes.size();
		std::vector<std::uint8_t> const laidOut = LaidOut(first, form, file.ifd0);
		file.bytes.insert(file.bytes.end(), laidOut.begin(), laidOut.end());
		// The header now points to IFD0.
		WriteTiffWord(&file.bytes[big ? 8 : 4], file.ifd0, form);
		// For a page or a thumbnail the second directory is reached as the next in the chain,
		// through IFD0's link word.
		if (second == SecondPicture::Page || second == SecondPicture::Thumbnail) // the link after its table
			WriteTiffWord(&file.bytes[file.ifd0 + form.CountBytes() +
									  form.EntryBytes() * form.EntryCount(&file.bytes[file.ifd0])],
						  secondDirectory, form);
		return file;
	}

	std::uint64_t AppendTiffDirectory(std::vector<std::uint8_t>& file, Wendale::ImageIO::TiffDirectory const& directory,
									  std::uint64_t link)
	{
		// Pads the file to an even length, lays the directory out for that place and points its
		// link at `link`; the file's own header decides classic or BigTIFF.
		file.resize(file.size() + file.size() % 2);
		std::uint64_t const at = file.size();
		std::vector<std::uint8_t> const laidOut = LaidOut(directory, TiffFormOf(file), at);
		file.insert(file.end(), laidOut.begin(), laidOut.end());
		SetTiffLink(file, at, link);
		return at;
	}

	// The link word sits after the count and every entry, e.g. at directory + 2 + 5 * 12 =
	// directory + 62 for five entries with a 2-byte count and 12-byte entries.
	void SetTiffLink(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint64_t link)
	{
		Wendale::ImageIO::TiffForm const form = TiffFormOf(file);
		WriteTiffWord(
			&file.at(directory + form.CountBytes() + form.EntryBytes() * form.EntryCount(&file.at(directory))), link,
			form);
	}

	std::vector<std::uint8_t> TiffOfPagesWithSubIfds(std::size_t pages, bool big)
	{
		using namespace Wendale::ImageIO;
		TiffForm const form(ByteOrder::LittleEndian, big);
		// Pages are built last first, each directory linking to the one appended before it, so the
		// last appended, which carries the description, is the first page and the header points to
		// it at the end; zero pages leave the header's place 0.
		std::vector<std::uint8_t> file =
			big ? std::vector<std::uint8_t>{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
				: std::vector<std::uint8_t>{'I', 'I', 42, 0, 0, 0, 0, 0};
		auto const entry = [&](std::uint16_t tag, std::uint16_t type, std::uint64_t value) {
			// The value is written little-endian a byte at a time in the type's size, e.g. 0x1234
			// as a SHORT gives 34 12.
			TiffEntry made{tag, type, 1, std::vector<std::uint8_t>(form.TypeSize(type))};
			for (std::size_t byte = 0; byte < made.value.size(); ++byte)
				made.value[byte] = static_cast<std::uint8_t>(value >> (8 * byte));
			return made;
		};
		std::uint16_t const place = big ? TiffType::kLong8 : TiffType::kLong;
		// the directory of a picture whose strip is put at the end of the file
		auto const picture = [&](std::uint16_t rowsType) {
			// Each call appends a 64-byte strip of 0x80 before any directory is laid out, so a
			// page's sub-directory strip, then its own strip, come before its directory.
			std::uint64_t const strip = file.size();
			file.resize(strip + 64, 0x80);
			TiffDirectory directory;
			directory.entries = {entry(256, TiffType::kShort, 8), entry(257, TiffType::kShort, 8),
								 entry(258, TiffType::kShort, 8), entry(262, TiffType::kShort, 1),
								 entry(273, place, strip),        entry(277, TiffType::kShort, 1),
								 entry(278, rowsType, 8),         entry(279, place, 64)};
			return directory;
		};
		std::uint64_t next = 0;
		for (std::size_t page = 0; page < pages; ++page) // (the last first, each linked to the one after it)
		{
			// The sub-directory's rows-per-strip entry is an SLONG and the page's a SHORT; each
			// page holds one sub-directory under tag 330.
			TiffDirectory subIfd = picture(TiffType::kSLong);
			TiffDirectory directory = picture(TiffType::kShort);
			directory.subDirectories[330] = std::move(subIfd);
			if (page + 1 == pages)
			{
				std::string const description = "The first of " + std::to_string(pages) + " pages";
				directory.entries.push_back(
					{TiffTag::kImageDescription, TiffType::kAscii, static_cast<std::uint32_t>(description.size() + 1),
					 std::vector<std::uint8_t>(description.c_str(), description.c_str() + description.size() + 1)});
			}
			next = AppendTiffDirectory(file, directory, next);
		}
		WriteTiffWord(&file[big ? 8 : 4], next, form);
		return file;
	}

	void MoveTiffValuePastTheEnd(std::vector<std::uint8_t>& file, std::uint16_t tag)
	{
		using namespace Wendale::ImageIO;
		ByteOrder const order = TiffOrder(file);
		// Classic TIFF only: IFD0's place is read as a 32-bit word at byte 4, and the entry's
		// value word, 8 bytes into its field, is set 64 bytes past the current end, e.g. 1064 for
		// a 1000-byte file.
		std::uint8_t* const field = TiffFieldOf(file, ReadU32(&file.at(4), order), tag);
		WriteU32(field + 8, static_cast<std::uint32_t>(file.size() + 64), order);
	}

	BlockWithThumbnail CompactCameraBlock()
	{
		using namespace Wendale::ImageIO;
		ByteOrder const order = ByteOrder::BigEndian;
		// the note: its header and TIFF header, then a directory of Version (in its entry)
		// and Quality, whose offset from the TIFF header is set once the block is laid out
		std::vector<std::uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
		// The note is a 10-byte header, its own 8-byte TIFF header and a directory of two entries:
		// 0x0001 with 4 bytes held in place, and 0x0004 of count 8, whose value word is filled
		// below once the block's size is known.
		PutU16(note, 2, true);
		for (std::uint32_t field : {0x00010007u, 4u, 0x30323130u, 0x00040002u, 8u, 0u, 0u})
			PutU32(note, field, true);
		BlockWithThumbnail result;
		std::vector<std::uint8_t>& block = result.block;
		block = CameraBlock("NIKON CORPORATION", "COMPACT 1", note, order);
		// The note's TIFF header starts 10 bytes into the note, and the note's places are counted
		// from there.
		std::size_t const noteHeader = FindBytes(block, note) + 10;
		block.resize(block.size() + block.size() % 2);

		// IFD1, the thumbnail (bytes no JPEG reader would take for a picture, so that only
		// the thumbnail's own place tells where they are), then the note's Quality value
		std::uint32_t const ifd1 = static_cast<std::uint32_t>(block.size());
		// The block's first directory starts at 8, so its link word follows its count and entries;
		// it now points to IFD1 at the block's current, even end.
		WriteU32(&block[8 + 2 + 12 * ReadU16(&block[8], order)], ifd1, order);
		// IFD1's 2-byte count, two 12-byte entries and 4-byte link come first, so the thumbnail
		// starts 30 bytes after IFD1.
		result.thumbnailOffset = ifd1 + 2 + 2 * 12 + 4;
		result.thumbnailBytes = 4000;
		PutU16(block, 2, true);
		for (std::uint32_t field : {0x02010004u, 1u, static_cast<std::uint32_t>(result.thumbnailOffset), 0x02020004u,
									1u, static_cast<std::uint32_t>(result.thumbnailBytes), 0u})
			PutU32(block, field, true);
		// The thumbnail starts with FF D8 and is filled with 0x55 up to 4000 bytes.
		block.push_back(0xFF);
		block.push_back(0xD8);
		block.resize(result.thumbnailOffset + result.thumbnailBytes, 0x55);
		// The Quality value's place is the block's end minus the note's TIFF header, written into
		// the second entry's value word, 8 + 2 + 12 + 8 bytes past that header; its 7 characters
		// and NUL make the count of 8.
		WriteU32(&block[noteHeader + 8 + 2 + 12 + 8], static_cast<std::uint32_t>(block.size() - noteHeader), order);
		std::vector<std::uint8_t> const quality = Text("FINE   ");
		block.insert(block.end(), quality.begin(), quality.end());
		return result;
	}

	std::vector<std::vector<std::uint8_t>> XmpSegments(std::string const& packet, std::string const& extension,
													   std::size_t pieceBytes)
	{
		static constexpr char kPacketSignature[] = "http://ns.adobe.com/xap/1.0/";
		static constexpr char kExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
		std::vector<std::vector<std::uint8_t>> segments(1);
		// sizeof includes the signature's terminating NUL, which separates it from the packet.
		segments[0].assign(kPacketSignature, kPacketSignature + sizeof kPacketSignature);
		segments[0].insert(segments[0].end(), packet.begin(), packet.end());
		std::string const digest =
			Wendale::ImageIO::XmpDigest(std::vector<std::uint8_t>(extension.begin(), extension.end()));
		// The extension is cut into pieces of `pieceBytes`, each after the signature, the digest
		// of the whole extension, and its total length and the piece's offset as big-endian words,
		// e.g. 100000 bytes at 65000 per piece give pieces of 65000 and 35000 bytes at 0 and
		// 65000; an empty extension gives only the main segment.
		for (std::size_t offset = 0; offset < extension.size(); offset += pieceBytes)
		{
			std::vector<std::uint8_t> segment(kExtensionSignature, kExtensionSignature + sizeof kExtensionSignature);
			segment.insert(segment.end(), digest.begin(), digest.end());
			PutU32(segment, static_cast<std::uint32_t>(extension.size()), true);
			PutU32(segment, static_cast<std::uint32_t>(offset), true);
			std::string const piece = extension.substr(offset, pieceBytes);
			segment.insert(segment.end(), piece.begin(), piece.end());
			segments.push_back(std::move(segment));
		}
		return segments;
	}

	std::vector<std::uint8_t> PhotoshopBlock(std::vector<std::uint8_t> const& iptc, bool withThumbnail)
	{
		std::vector<std::uint8_t> block;
		// Each resource is "8BIM", its 16-bit id, an empty name in two zero bytes, a 32-bit size,
		// then the data padded to an even length; the size excludes the padding.
		auto const add = [&block](std::uint16_t id, std::vector<std::uint8_t> const& data) {
			block.insert(block.end(), {'8', 'B', 'I', 'M'});
			PutU16(block, id, true);
			block.insert(block.end(), {0, 0}); // no name
			PutU32(block, static_cast<std::uint32_t>(data.size()), true);
			block.insert(block.end(), data.begin(), data.end());
			if (data.size() % 2 != 0)
				block.push_back(0);
		};
		std::vector<std::uint8_t> resolution;
		// Four big-endian words, 300 shifted into the upper 16 bits of the first and third.
		for (std::uint32_t field : {300u << 16, 0x00010001u, 300u << 16, 0x00010001u})
			PutU32(resolution, field, true);
		add(0x03ED, resolution);
		add(0x0404, iptc);
		if (withThumbnail)
		{
			// A 28-byte header starting 0, 0, 0, 1 and otherwise zero comes before a 32 by 24
			// JPEG.
			std::vector<std::uint8_t> thumbnail = {0, 0, 0, 1}; // its format, size and layout, then a JPEG stream
			thumbnail.resize(28, 0);
			std::vector<std::uint8_t> const picture = SmallJpeg(32, 24);
			thumbnail.insert(thumbnail.end(), picture.begin(), picture.end());
			add(0x040C, thumbnail);
		}
		return block;
	}

	void InsertJpegSegments(std::string const& path, std::uint8_t marker,
							std::vector<std::vector<std::uint8_t>> const& payloads)
	{
		std::vector<std::uint8_t> bytes = ReadBytes(path);
		std::vector<std::uint8_t> segments;
		for (std::vector<std::uint8_t> const& payload : payloads)
		{
			// Each payload gets a marker and a length of its size plus the two length bytes, e.g.
			// 100 bytes give 102, so a payload must stay under 65534 bytes; all of them go right
			// after the file's first two bytes, in order.
			segments.insert(segments.end(), {0xFF, marker});
			PutU16(segments, static_cast<std::uint32_t>(payload.size() + 2), true);
			segments.insert(segments.end(), payload.begin(), payload.end());
		}
		bytes.insert(bytes.begin() + 2, segments.begin(), segments.end());
		WriteBytes(path, bytes);
	}

	void PutPngChunk(std::vector<std::uint8_t>& bytes, char const type[5], std::vector<std::uint8_t> const& data)
	{
		// The length counts only the data; the checksum covers the 4 type bytes and the data, not
		// the length.
		PutU32(bytes, static_cast<std::uint32_t>(data.size()), true);
		std::size_t const start = bytes.size();
		bytes.insert(bytes.end(), type, type + 4);
		bytes.insert(bytes.end(), data.begin(), data.end());
		PutU32(bytes, Crc32(bytes.data() + start, bytes.size() - start), true);
	}

	void InsertAfterPngHeader(std::string const& path, std::vector<std::uint8_t> const& chunks)
	{
		std::vector<std::uint8_t> bytes = ReadBytes(path);
		// 8 signature bytes plus IHDR's length, type, 13 data bytes and checksum make 33, so this
		// expects IHDR first with its usual 13 bytes.
		std::size_t const afterHeader = 8 + 8 + 13 + 4;
		bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(afterHeader), chunks.begin(), chunks.end());
		WriteBytes(path, bytes);
	}

	void InsertPngChunk(std::string const& path, char const type[5], std::vector<std::uint8_t> const& data)
	{
		std::vector<std::uint8_t> chunk;
		PutPngChunk(chunk, type, data);
		InsertAfterPngHeader(path, chunk);
	}

	std::vector<std::uint8_t> XmpTextChunkData(std::string const& packet, bool compressed)
	{
		// the keyword, its end, whether it is compressed, zlib, no language and no translated keyword
		std::string const fields =
			std::string("XML:com.adobe.xmp") + '\0' + (compressed ? '\1' : '\0') + '\0' + '\0' + '\0';
		// The flag byte after the keyword's NUL is 1 when compressed, and the method byte stays 0
		// either way.
		std::vector<std::uint8_t> data(fields.begin(), fields.end());
		if (!compressed)
		{
			data.insert(data.end(), packet.begin(), packet.end());
			return data;
		}
		// compressBound gives room for the worst case; the buffer is cut back to the size compress
		// reports.
		uLongf size = compressBound(static_cast<uLong>(packet.size()));
		data.resize(fields.size() + size);
		compress(data.data() + fields.size(), &size, reinterpret_cast<Bytef const*>(packet.data()),
				 static_cast<uLong>(packet.size()));
		data.resize(fields.size() + size);
		return data;
	}

	std::vector<std::vector<std::uint8_t>> JpegSegmentPayloads(std::string const& path, std::uint8_t marker)
	{
		std::vector<std::uint8_t> const bytes = ReadBytes(path);
		std::vector<std::vector<std::uint8_t>> payloads;
		// Scans from after the start-of-image marker, segment by segment, until the start of scan
		// or a byte that does not begin a marker; a length counts its own two bytes, so one under
		// 2 or one reaching past the end throws.
		std::size_t at = 2;
		while (at + 4 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] != 0xDA)
		{
			std::size_t const length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
			if (length < 2 || at + 2 + length > bytes.size())
				throw std::runtime_error(path + ": a segment reaches past the end");
			// A payload is the segment without its marker and length bytes; every segment of
			// `marker` is returned, in file order.
			if (bytes[at + 1] == marker)
				payloads.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
									  bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
			at += 2 + length;
		}
		return payloads;
	}

	namespace
	{
		// Opens `path` with libtiff in `mode` and sets the fields of the 8-bit image's picture
		// and the metadata given (each left out when empty).
		TIFF* OpenTiffOfPicture(std::string const& path, char const* mode, Wendale::ImageIO::HostImage const& image,
								std::string const& xmp, std::vector<std::uint8_t> const& iptc,
								std::vector<std::uint8_t> const& resources)
		{
			// Throws if libtiff cannot open the file; the caller writes the rows and closes the
			// returned handle.
			TIFF* tiff = TIFFOpen(path.c_str(), mode);
			if (tiff == nullptr)
				throw std::runtime_error("cannot write " + path);
			TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.Width());
			TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.Height());
			TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.Channels());
			TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
			// Three or four channels are marked RGB, one or two grey.
			TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.Channels() >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
			TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
			if (!xmp.empty())
				TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(xmp.size()), xmp.data());
			if (!iptc.empty())
				TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(iptc.size()), iptc.data());
			if (!resources.empty())
				TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, static_cast<std::uint32_t>(resources.size()), resources.data());
			return tiff;
		}

		void WriteRows(TIFF* tiff, Wendale::ImageIO::HostImage const& image)
		{
			for (int y = 0; y < image.Height(); ++y)
				TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(image.Row(y)), static_cast<std::uint32_t>(y), 0);
		}
	} // namespace

	void WriteTiffWithMetadata(std::string const& path, Wendale::ImageIO::HostImage const& image,
							   std::string const& xmp, std::vector<std::uint8_t> const& iptc,
							   std::vector<std::uint8_t> const& resources)
	{
		// "wl" has libtiff write a little-endian file.
		TIFF* tiff = OpenTiffOfPicture(path, "wl", image, xmp, iptc, resources);
		WriteRows(tiff, image);
		TIFFClose(tiff);
	}

	void WriteCameraTiff(std::string const& path, char const* mode, Wendale::ImageIO::HostImage const& image,
						 std::string const& xmp, std::vector<std::uint8_t> const& icc)
	{
		// The IPTC bytes go both in their own field and inside the Photoshop resources.
		TIFF* tiff =
			OpenTiffOfPicture(path, mode, image, xmp, PhotographIptc(), PhotoshopBlock(PhotographIptc(), false));
		TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
		TIFFSetField(tiff, TIFFTAG_MAKE, "Testmaker");
		TIFFSetField(tiff, TIFFTAG_MODEL, "Model 7");
		TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
		TIFFSetField(tiff, TIFFTAG_ARTIST, "A. Photographer");
		TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "(c) A. Photographer");
		TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "A harbour at dusk");
		TIFFSetField(tiff, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
		TIFFSetField(tiff, TIFFTAG_SOFTWARE, "a raw converter");
		TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0f);
		TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0f);
		TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
		// (the directories' places, known once they are written, given when the first directory
		// is written again)
		std::uint64_t exif = 0, gps = 0;
		TIFFSetField(tiff, TIFFTAG_EXIFIFD, exif);
		TIFFSetField(tiff, TIFFTAG_GPSIFD, gps);
		WriteRows(tiff, image);
		TIFFWriteDirectory(tiff);
		// IFD0 is written before the Exif and GPS directories because writing a custom directory
		// is what reports its place through `exif` and `gps`; only then can directory 0 be
		// selected again, given those places and rewritten.
		TIFFCreateEXIFDirectory(tiff);
		TIFFSetField(tiff, EXIFTAG_FNUMBER, 2.8);
		TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, 1.0 / 250);
		TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2024:05:06 07:08:09");
		// The user comment starts with an 8-byte character code, "ASCII" padded with NULs; the
		// length form of std::string keeps the embedded NULs.
		std::string const comment = std::string("ASCII\0\0\0", 8) + "the harbour wall from the north";
		TIFFSetField(tiff, EXIFTAG_USERCOMMENT, static_cast<std::uint32_t>(comment.size()), comment.data());
		TIFFWriteCustomDirectory(tiff, &exif);
		TIFFFreeDirectory(tiff); // (libtiff 4.5 leaves a custom directory's values to the caller)
		TIFFCreateGPSDirectory(tiff);
		TIFFSetField(tiff, GPSTAG_LATITUDEREF, "N");
		// Degrees, minutes and seconds.
		double const latitude[] = {51, 28, 40.5};
		TIFFSetField(tiff, GPSTAG_LATITUDE, latitude);
		TIFFWriteCustomDirectory(tiff, &gps);
		TIFFFreeDirectory(tiff);
		TIFFSetDirectory(tiff, 0);
		TIFFSetField(tiff, TIFFTAG_EXIFIFD, exif);
		TIFFSetField(tiff, TIFFTAG_GPSIFD, gps);
		TIFFRewriteDirectory(tiff);
		TIFFClose(tiff);
	}

} // namespace Wendale::TestSupport
