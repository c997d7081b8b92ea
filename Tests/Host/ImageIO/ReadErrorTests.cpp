/*
 * Checks that every way of failing to read an image file ends in an ImageFileError, and that
 * nothing else happens. The failures covered are missing, empty, foreign, truncated, corrupted,
 * unsupported and randomly damaged TIFF, PNG and JPEG files. Most cases build a good file with the
 * project's writer or with libtiff, libpng or libjpeg directly, then damage its bytes and hand it
 * to ReadImageFile. ExpectReadError sets the rules for the message: it starts with the path, holds
 * the expected words, and is one line with nothing printed to stderr. The damage test only asks
 * that no other exception escapes and that nothing crashes.
 */
#include <string>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "TiffStructure.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	// The error is one line that names the file and contains the expected words, and
	// nothing else is printed (no library's own report before it).
	void ExpectReadError(std::string const& path, std::string const& expected)
	{
		::testing::internal::CaptureStderr();
		// Only ImageFileError is caught here, so any other exception leaves this helper and gtest
		// reports it as a failure of the calling test.
		try
		{
			ReadImageFile(path);
			ADD_FAILURE() << path << " was read";
		}
		catch (ImageFileError const& error)
		{
			std::string const message = error.what();
			// rfind with position 0 can only match at the start, so a result of 0 means the
			// message begins with the path followed by ": ".
			EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
			EXPECT_NE(message.find(expected), std::string::npos) << message;
			EXPECT_EQ(message.find('\n'), std::string::npos) << message;
		}
		// Stderr is captured around the whole read, so a warning printed by libtiff, libpng or
		// libjpeg before the exception also fails the check.
		EXPECT_EQ("", ::testing::internal::GetCapturedStderr()) << path;
	}

	TEST(ReadErrors, MissingEmptyAndForeignFiles)
	{
		TemporaryFolder folder;
		ExpectReadError(folder.Path("none.tif"), "cannot open");
		WriteBytes(folder.Path("empty.png"), {});
		ExpectReadError(folder.Path("empty.png"), "empty file");
		WriteBytes(folder.Path("text.jpg"), {'h', 'e', 'l', 'l', 'o', '\n'});
		ExpectReadError(folder.Path("text.jpg"), "not a TIFF, PNG or JPEG image");
		// An empty name gives the folder itself: it can be opened but not read as a file.
		ExpectReadError(folder.Path(""), "cannot read"); // a folder
	}

	class TruncatedFile : public ::testing::TestWithParam<char const*>
	{
	};

	// Cut at several points: inside the header, inside the directory or chunks, inside the
	// pixel data. Each is refused with an error, never read as a partial image.
	TEST_P(TruncatedFile, IsRefused)
	{
		TemporaryFolder folder;
		std::string const name = std::string("whole.") + GetParam();
		// JPEG is written at 8 bits, since the JPEG round trip reads back only 8 bits. TIFF and
		// PNG get a 16-bit pattern.
		HostImage image = PatternImage(64, 64, 3, std::string(GetParam()) == "jpg" ? 8 : 16);
		image.SetExif(CameraExifBlock(ByteOrder::LittleEndian));
		WriteImageFile(image, folder.Path(name));
		std::vector<std::uint8_t> const whole = ReadBytes(folder.Path(name));
		for (double fraction : {0.001, 0.02, 0.3, 0.7, 0.98})
		{
			// The floor of 4 bytes keeps the smallest cut from being empty. For example, 0.001 of
			// a 2000-byte file is 2 bytes, which is raised to 4.
			std::size_t const length = std::max<std::size_t>(4, static_cast<std::size_t>(whole.size() * fraction));
			SCOPED_TRACE(length);
			std::string const path = folder.Path(std::string("cut.") + GetParam());
			// The same cut file is overwritten on each pass, so each read sees only that pass's
			// length.
			WriteBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + length));
			EXPECT_THROW(ReadImageFile(path), ImageFileError);
		}
	}

	INSTANTIATE_TEST_SUITE_P(EachFormat, TruncatedFile, ::testing::Values("tif", "png", "jpg"));

	TEST(ReadErrors, NameTruncationAndCorruption)
	{
		TemporaryFolder folder;
		WriteImageFile(PatternImage(64, 64, 3, 8), folder.Path("whole.png"));
		std::vector<std::uint8_t> bytes = ReadBytes(folder.Path("whole.png"));
		bytes.resize(bytes.size() / 2);
		WriteBytes(folder.Path("cut.png"), bytes);
		ExpectReadError(folder.Path("cut.png"), "truncated");

		WriteImageFile(PatternImage(64, 64, 3, 8), folder.Path("whole.jpg"));
		bytes = ReadBytes(folder.Path("whole.jpg"));
		bytes.resize(bytes.size() / 2);
		WriteBytes(folder.Path("cut.jpg"), bytes);
		ExpectReadError(folder.Path("cut.jpg"), "truncated");

		WriteImageFile(PatternImage(64, 64, 3, 8), folder.Path("whole.tif"));
		bytes = ReadBytes(folder.Path("whole.tif"));
		bytes[4] = 0xFF; // IFD0 offset far beyond the end
		WriteBytes(folder.Path("corrupt.tif"), bytes);
		ExpectReadError(folder.Path("corrupt.tif"), "not a readable TIFF file");

		// the last strip's data missing: its offset moved past the end of the file
		bytes = ReadBytes(folder.Path("whole.tif"));
		ByteOrder const order = ByteOrder::LittleEndian;
		std::uint32_t const ifd0 = ReadU32(&bytes[4], order);
		// Walks the 12-byte entries of IFD0 that follow its 2-byte entry count, and changes only
		// the StripOffsets entry (tag 273).
		for (std::uint16_t i = 0; i < ReadU16(&bytes[ifd0], order); ++i)
		{
			std::uint8_t const* field = &bytes[ifd0 + 2 + 12u * i];
			if (ReadU16(field, order) != 273)
				continue; // StripOffsets, LONG
			std::uint32_t const strips = ReadU32(field + 4, order);
			// With one strip, the offset sits inline in the entry's value slot, 8 bytes into the
			// entry. With more, the slot points to an array of LONG offsets, and the last one is
			// 4*(strips-1) bytes in. For example, 3 strips with the array at 500 put the last
			// offset at 508.
			std::uint32_t const at =
				strips == 1 ? ifd0 + 2 + 12u * i + 8 : ReadU32(field + 8, order) + 4 * (strips - 1);
			// Pointing 1000 bytes past the end means the strip data cannot be found, while the
			// directory itself still parses.
			WriteU32(&bytes[at], static_cast<std::uint32_t>(bytes.size()) + 1000, order);
		}
		WriteBytes(folder.Path("missing-strip.tif"), bytes);
		ExpectReadError(folder.Path("missing-strip.tif"), "corrupt or truncated image data");

		bytes = ReadBytes(folder.Path("whole.png"));
		bytes[40] ^= 0xFF; // inside the compressed data: a bad CRC
		WriteBytes(folder.Path("corrupt.png"), bytes);
		ExpectReadError(folder.Path("corrupt.png"), "corrupt");
	}

	// A PNG whose chunk of metadata comes before its header, or which holds a critical chunk no
	// reader knows, is refused in libpng's words.
	TEST(ReadErrors, APngsMetadataBeforeItsHeaderOrAnUnknownCriticalChunkIsRefused)
	{
		TemporaryFolder folder;
		std::string const path = folder.Path("chunk.png");
		WriteImageFile(PatternImage(8, 8, 3, 8), path);
		std::vector<std::uint8_t> const plain = ReadBytes(path);
		std::vector<std::uint8_t> const data = {'K', 'e', 'y', 0, 0, 'x'};
		for (char const* type : {"iCCP", "tEXt", "zTXt", "iTXt", "eXIf", "CRIT"})
		{
			SCOPED_TRACE(type);
			bool const critical = type[0] == 'C';
			// A critical chunk is inserted after the 8-byte signature and the 25-byte IHDR chunk
			// (4 length, 4 type, 13 data, 4 CRC). Any other chunk is inserted right after the
			// signature, so it comes before IHDR.
			std::vector<std::uint8_t> bytes(plain.begin(), plain.begin() + (critical ? 8 + 25 : 8));
			PutPngChunk(bytes, type, data);
			bytes.insert(bytes.end(), plain.begin() + static_cast<std::ptrdiff_t>(critical ? 8 + 25 : 8), plain.end());
			WriteBytes(path, bytes);
			ExpectReadError(path, std::string("not a readable PNG file (") + type +
									  (critical ? ": unhandled critical chunk)" : ": missing IHDR)"));
		}
	}

	// Writes a 4x2 TIFF of zero samples with libtiff in the requested photometric mode, sample
	// count, depth and sample format, so the reader can be handed modes the project's writer does
	// not produce.
	void WriteTiffMode(std::string const& path, std::uint16_t photometric, std::uint16_t samples, std::uint16_t bits,
					   std::uint16_t format = SAMPLEFORMAT_UINT)
	{
		TIFF* tiff = TIFFOpen(path.c_str(), "w");
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
		TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, format);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		if (photometric == PHOTOMETRIC_PALETTE)
		{
			// A palette needs 2^bits entries for each of red, green and blue. At 8 bits that is
			// 256 zeros, with the same array used for all three.
			std::vector<std::uint16_t> map(1u << bits, 0);
			TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
		}
		// One row buffer of TIFFScanlineSize bytes is reused for both rows.
		std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)), 0);
		for (std::uint32_t y = 0; y < 2; ++y)
			TIFFWriteScanline(tiff, row.data(), y, 0);
		TIFFClose(tiff);
	}

	TEST(ReadErrors, UnsupportedModesAreNamed)
	{
		TemporaryFolder folder;
		struct Mode
		{
			char const* name;
			std::uint16_t photometric, samples, bits, format;
			char const* expected;
		};
		// Each mode pairs with a word the error must contain, so the message names what is
		// unsupported rather than giving a generic refusal.
		Mode const modes[] = {
			{"cmyk.tif", PHOTOMETRIC_SEPARATED, 4, 8, SAMPLEFORMAT_UINT, "CMYK"},
			{"lab.tif", PHOTOMETRIC_CIELAB, 3, 8, SAMPLEFORMAT_UINT, "Lab"},
			{"indexed.tif", PHOTOMETRIC_PALETTE, 1, 8, SAMPLEFORMAT_UINT, "indexed"},
			{"float.tif", PHOTOMETRIC_RGB, 3, 32, SAMPLEFORMAT_IEEEFP, "sample format"},
			{"bilevel.tif", PHOTOMETRIC_MINISBLACK, 1, 1, SAMPLEFORMAT_UINT, "bit depth 1"},
			{"rgb-plus-two.tif", PHOTOMETRIC_RGB, 5, 8, SAMPLEFORMAT_UINT, "5 samples per pixel"},
		};
		for (Mode const& mode : modes)
		{
			WriteTiffMode(folder.Path(mode.name), mode.photometric, mode.samples, mode.bits, mode.format);
			ExpectReadError(folder.Path(mode.name), mode.expected);
		}

		// a CMYK JPEG
		std::string const path = folder.Path("cmyk.jpg");
		// libjpeg is used directly because a four-component CMYK JPEG is not something
		// WriteImageFile is used to produce here.
		std::FILE* file = std::fopen(path.c_str(), "wb");
		jpeg_compress_struct info{};
		jpeg_error_mgr errors{};
		info.err = jpeg_std_error(&errors);
		jpeg_create_compress(&info);
		jpeg_stdio_dest(&info, file);
		info.image_width = 8;
		info.image_height = 8;
		info.input_components = 4;
		info.in_color_space = JCS_CMYK;
		jpeg_set_defaults(&info);
		jpeg_start_compress(&info, TRUE);
		// 32 samples make one row: 8 pixels of 4 components, all 100.
		std::vector<JSAMPLE> row(32, 100);
		JSAMPROW pointer = row.data();
		// One row is written per call until next_scanline reaches the image height.
		while (info.next_scanline < info.image_height)
			jpeg_write_scanlines(&info, &pointer, 1);
		jpeg_finish_compress(&info);
		jpeg_destroy_compress(&info);
		std::fclose(file);
		ExpectReadError(path, "CMYK");
	}

} // namespace

namespace
{

	// A header of a few bytes must not decide how much memory a read takes: a 16x16 image in
	// one 16384x16384 tile would have its 800 MB tile buffer allocated before any data is read.
	TEST(ReadErrors, TileFarLargerThanItsImageIsRefused)
	{
		ByteOrder const order = ByteOrder::LittleEndian;
		// These are TIFF tags written as single LONGs: width and length 16, 8 bits, no
		// compression, RGB photometric, 3 samples, tile width and length 16384, tile offset 8, and
		// tile byte count 768, which is 16x16x3.
		std::vector<std::pair<std::uint16_t, std::uint32_t>> const fields = {
			{256, 16}, {257, 16},    {258, 8},     {259, 1}, {262, 2},
			{277, 3},  {322, 16384}, {323, 16384}, {324, 8}, {325, 768}}; // LONG values
		// The layout is an 8-byte header, a 2-byte entry count, 12 bytes per entry, a 4-byte
		// next-IFD offset, then 768 bytes. For the 10 fields that is 902 bytes.
		std::vector<std::uint8_t> bytes(8 + 2 + 12 * fields.size() + 4 + 768, 0x55);
		// "II" marks little-endian, 42 is the TIFF magic number, and IFD0 starts right after the
		// header at 8.
		bytes[0] = bytes[1] = 'I';
		WriteU16(&bytes[2], 42, order);
		WriteU32(&bytes[4], 8, order);
		WriteU16(&bytes[8], static_cast<std::uint16_t>(fields.size()), order);
		for (std::size_t i = 0; i < fields.size(); ++i)
		{
			std::uint8_t* field = &bytes[10 + 12 * i];
			WriteU16(field, fields[i].first, order);
			WriteU16(field + 2, TiffType::kLong, order);
			WriteU32(field + 4, 1, order);
			WriteU32(field + 8, fields[i].second, order);
		}
		// A next-IFD offset of 0 ends the directory chain after IFD0.
		WriteU32(&bytes[10 + 12 * fields.size()], 0, order);
		TemporaryFolder folder;
		WriteBytes(folder.Path("tiles.tif"), bytes);
		ExpectReadError(folder.Path("tiles.tif"), "invalid tile size 16384x16384");
	}

	// Damage anywhere in a file, EXIF included, gives an image or an ImageFileError: nothing
	// else escapes and nothing crashes.
	TEST(ReadErrors, DamagedFilesGiveAnImageOrAClearError)
	{
		TemporaryFolder folder;
		for (char const* extension : {"tif", "png", "jpg"})
		{
			SCOPED_TRACE(extension);
			HostImage image = PatternImage(24, 16, 3, 8);
			// EXIF and an ICC profile are embedded, so the random hits can also land in metadata
			// blocks.
			image.SetExif(CameraExifBlock(ByteOrder::BigEndian));
			image.SetIccProfile(MinimalIccProfile("RGB "));
			std::string const whole = folder.Path(std::string("whole.") + extension);
			WriteImageFile(image, whole);
			std::vector<std::uint8_t> const original = ReadBytes(whole);
			// A fixed seed makes the same bytes get damaged on every run, so a failing trial can
			// be reproduced.
			std::uint32_t state = 99;
			for (int trial = 0; trial < 300; ++trial)
			{
				std::vector<std::uint8_t> bytes = original;
				// Trials take turns hitting 1, 2 or 3 bytes (1 + trial % 3).
				for (int hit = 0; hit < 1 + trial % 3; ++hit)
				{
					// A linear congruential step. The middle bits pick the position and the top
					// byte gives the new value.
					state = state * 1664525u + 1013904223u;
					bytes[(state >> 8) % bytes.size()] = static_cast<std::uint8_t>(state >> 24);
				}
				std::string const path = folder.Path(std::string("damaged.") + extension);
				WriteBytes(path, bytes);
				try
				{
					// The test passes whether this read succeeds or throws ImageFileError. Any
					// other exception fails it, and a crash stops the run.
					ReadImageFile(path);
				}
				catch (ImageFileError const&)
				{
				}
			}
		}
	}

} // namespace
