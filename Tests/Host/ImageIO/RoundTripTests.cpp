/*
 * Checks that images come back from a write and read as they went in. TIFF and PNG must match
 * exactly for 1 to 4 channels at 8 and 16 bits. JPEG must come back at 8 bits, without alpha, and
 * close to the original. Other tests check that the format read is found from the file's content
 * and the format written from the extension, that libtiff's other layouts read like the plain one,
 * and that a palette PNG expands to RGBA.
 */
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "SampleScaling.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	// (extension, channels, bit depth)
	using Case = std::tuple<std::string, int, int>;

	class LosslessRoundTrip : public ::testing::TestWithParam<Case>
	{
	};

	TEST_P(LosslessRoundTrip, PixelsComeBackExactly)
	{
		// The 37x23 size is not a multiple of common strip, tile or block sizes, so edge handling
		// is exercised.
		auto const& [extension, channels, depth] = GetParam();
		TemporaryFolder folder;
		std::string const path = folder.Path("image." + extension);
		HostImage const original = PatternImage(37, 23, channels, depth);
		WriteImageFile(original, path);
		HostImage const read = ReadImageFile(path);
		EXPECT_TRUE(SamePixels(original, read));
	}

	INSTANTIATE_TEST_SUITE_P(TiffAndPng, LosslessRoundTrip,
							 ::testing::Combine(::testing::Values("tif", "png"), ::testing::Values(1, 2, 3, 4),
												::testing::Values(8, 16)),
							 [](auto const& info) {
								 // The generated names look like "tif_3ch_16bit", since gtest
								 // names allow only letters, digits and underscores.
								 return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param)) +
										"ch_" + std::to_string(std::get<2>(info.param)) + "bit";
							 });

	// A smooth image, so that JPEG's loss stays small.
	HostImage SmoothImage(int channels, int depth)
	{
		HostImage image(64, 48, channels, depth);
		for (int y = 0; y < image.Height(); ++y)
			for (int x = 0; x < image.Width(); ++x)
				for (int c = 0; c < channels; ++c)
				{
					// The value rises by 3 per column and 2 per row, and each channel is offset by
					// 40. For example, x=10, y=5, c=1 gives 80.
					unsigned const value8 = (x * 3 + y * 2 + c * 40) % 256;
					std::size_t const i = (static_cast<std::size_t>(y) * image.Width() + x) * channels + c;
					if (depth == 8)
						image.Samples8()[i] = static_cast<std::uint8_t>(value8);
					else
						image.Samples16()[i] = static_cast<std::uint16_t>(value8 * 32768 / 255);
				}
		return image;
	}

	TEST(JpegRoundTrip, KeepsColourChannelsAtEightBitsAndDropsAlpha)
	{
		TemporaryFolder folder;
		for (int channels = 1; channels <= 4; ++channels)
		{
			for (int depth : {8, 16})
			{
				SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(depth) + " bit");
				HostImage const original = SmoothImage(channels, depth);
				std::string const path = folder.Path("image.jpg");
				WriteImageFile(original, path);
				HostImage const read = ReadImageFile(path);
				ASSERT_EQ(read.BitDepth(), 8);
				// The image read back has only as many channels as the original's colour channels:
				// alpha is not kept.
				ASSERT_EQ(read.Channels(), original.ColourChannels());
				// the colour planes of the original at 8 bits, for comparison
				HostImage expected(original.Width(), original.Height(), original.ColourChannels(), 8);
				// Takes the first ColourChannels samples of each pixel, which assumes colour
				// samples come before alpha in each pixel. 16-bit values are brought down with the
				// same Host16To8 rounding the reader is expected to match.
				for (std::size_t p = 0; p < std::size_t(original.Width()) * original.Height(); ++p)
					for (int c = 0; c < expected.Channels(); ++c)
					{
						std::size_t const from = p * original.Channels() + c;
						expected.Samples8()[p * expected.Channels() + c] =
							depth == 8 ? original.Samples8()[from] : Host16To8(original.Samples16()[from]);
					}
				EXPECT_LT(MeanAbsoluteDifference(expected, read), 2.5);
			}
		}
	}

	TEST(JpegRoundTrip, SixteenBitLevelsRoundToTheNearestEightBitLevel)
	{
		TemporaryFolder folder;
		HostImage flat(16, 16, 1, 16);
		// 16447 sits just under 128 of 255, so a floor would give 127 and only rounding to nearest
		// gives 128. Every sample is the same, so the JPEG has nothing but a flat level to encode.
		std::fill(flat.Samples16(), flat.Samples16() + flat.SampleCount(), std::uint16_t{16447}); // 127.998 of 255
		WriteImageFile(flat, folder.Path("flat.jpg"), ImageWriteOptions{100, {}});
		HostImage const read = ReadImageFile(folder.Path("flat.jpg"));
		EXPECT_EQ(read.Samples8()[0], 128);
		// Index 255 is the last of the 256 samples in this 16x16 single-channel image.
		EXPECT_EQ(read.Samples8()[255], 128);
	}

	TEST(ReadFormat, IsToldByContentNotByName)
	{
		TemporaryFolder folder;
		HostImage const original = PatternImage(8, 8, 3, 8);
		WriteImageFile(original, folder.Path("really-a-png.png"));
		// After the rename the file has a TIFF name but PNG content.
		std::rename(folder.Path("really-a-png.png").c_str(), folder.Path("named.tif").c_str());
		EXPECT_EQ(DetectImageFileFormat(folder.Path("named.tif")), ImageFileFormat::Png);
		EXPECT_TRUE(SamePixels(original, ReadImageFile(folder.Path("named.tif"))));
	}

	TEST(OutputFormat, FollowsTheExtensionInAnyCase)
	{
		EXPECT_EQ(OutputFormatFor("a/b.TIFF"), ImageFileFormat::Tiff);
		EXPECT_EQ(OutputFormatFor("b.tif"), ImageFileFormat::Tiff);
		EXPECT_EQ(OutputFormatFor("b.Png"), ImageFileFormat::Png);
		EXPECT_EQ(OutputFormatFor("b.jpeg"), ImageFileFormat::Jpeg);
		EXPECT_EQ(OutputFormatFor("b.JPG"), ImageFileFormat::Jpeg);
		// "b" has no extension, the ".png" in "dir.png/b" belongs to a folder, and "b.tif.txt"
		// ends in ".txt", so each must be refused.
		for (char const* name : {"b.bmp", "b", "dir.png/b", "b.tif.txt"})
			EXPECT_THROW(OutputFormatFor(name), ImageFileError) << name;
	}

	TEST(TiffLayouts, AreReadLikeThePlainLayout)
	{
		// The mode strings use libtiff's flags, "b" for big-endian and "l" for little-endian. The
		// last field asks for a tiled file.
		TiffLayout const layouts[] = {
			{"big-endian LZW", "wb", COMPRESSION_LZW, PLANARCONFIG_CONTIG, false},
			{"deflate, separate planes", "wl", COMPRESSION_ADOBE_DEFLATE, PLANARCONFIG_SEPARATE, false},
			{"tiled", "w", COMPRESSION_NONE, PLANARCONFIG_CONTIG, true},
		};
		TemporaryFolder folder;
		for (TiffLayout const& layout : layouts)
		{
			for (int channels : {1, 4})
			{
				for (int depth : {8, 16})
				{
					SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(channels) + " channels, " +
								 std::to_string(depth) + " bit");
					HostImage const original = PatternImage(37, 23, channels, depth);
					WriteTiffWithLibtiff(folder.Path("layout.tif"), original, layout);
					EXPECT_TRUE(SamePixels(original, ReadImageFile(folder.Path("layout.tif"))));
				}
			}
		}
	}

	TEST(PngPalette, IsExpandedToRgbWithTransparencyAsAlpha)
	{
		TemporaryFolder folder;
		std::string const path = folder.Path("palette.png");
		std::FILE* file = std::fopen(path.c_str(), "wb");
		png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop info = png_create_info_struct(png);
		png_init_io(png, file);
		// A 2x1, 8-bit palette image with two palette entries and a per-entry alpha from tRNS.
		png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
					 PNG_FILTER_TYPE_DEFAULT);
		png_color palette[] = {{10, 20, 30}, {200, 100, 50}};
		png_set_PLTE(png, info, palette, 2);
		png_byte alpha[] = {255, 128};
		png_set_tRNS(png, info, alpha, 2, nullptr);
		png_write_info(png, info);
		// The first pixel uses entry 1 and the second entry 0. The expected bytes are therefore
		// (200,100,50,128) then (10,20,30,255).
		png_byte row[] = {1, 0};
		png_write_row(png, row);
		png_write_end(png, info);
		png_destroy_write_struct(&png, &info);
		std::fclose(file);

		HostImage const read = ReadImageFile(path);
		ASSERT_EQ(read.Channels(), 4);
		std::vector<std::uint8_t> const pixels(read.Samples8(), read.Samples8() + 8);
		EXPECT_EQ(pixels, (std::vector<std::uint8_t>{200, 100, 50, 128, 10, 20, 30, 255}));
	}

} // namespace
