// What a file's header declares decides nothing until the file proves it: sizes above
// the limit are refused before anything is allocated, and a header whose data are
// missing is a truncated file.
#include <string>

#include <gtest/gtest.h>

#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	// Pairs a file name, whose extension chooses the format, with a function that builds a file
	// holding only the header for a given width and height.
	struct Crafted
	{
		char const* name;
		std::vector<std::uint8_t> (*make)(std::uint32_t width, std::uint32_t height);
	};

	// Covers PNG, TIFF and JPEG, baseline and progressive, at 8 and 16 bits, so each reader's size
	// check is tested.
	Crafted const kCrafted[] = {
		{"rgb16.png", [](std::uint32_t w, std::uint32_t h) { return HeaderOnlyPng(w, h, 3, 16); }},
		{"grey8.png", [](std::uint32_t w, std::uint32_t h) { return HeaderOnlyPng(w, h, 1, 8); }},
		{"rgb16.tif", [](std::uint32_t w, std::uint32_t h) { return HeaderOnlyTiff(w, h, 3, 16); }},
		{"grey16.tif", [](std::uint32_t w, std::uint32_t h) { return HeaderOnlyTiff(w, h, 1, 16); }},
		{"progressive.jpg",
		 [](std::uint32_t w, std::uint32_t h) {
			 // JPEG headers store 16-bit dimensions; 60000 still fits, so the cast keeps the sizes
			 // these tests use.
			 return HeaderOnlyJpeg(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), true);
		 }},
		{"baseline.jpg",
		 [](std::uint32_t w, std::uint32_t h) {
			 return HeaderOnlyJpeg(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), false);
		 }},
	};

	// Reads the file expecting an ImageFileError whose message begins with the path and ": ", and
	// returns only the problem part; if the read succeeds it records a failure and returns an
	// empty string.
	std::string ReadProblem(std::string const& path, ImageReadOptions const& options = {})
	{
		try
		{
			ReadImageFile(path, options);
		}
		catch (ImageFileError const& error)
		{
			EXPECT_EQ(0u, std::string(error.what()).rfind(path + ": ", 0)) << error.what();
			return error.Problem();
		}
		ADD_FAILURE() << path << " was read";
		return {};
	}

	TEST(DeclaredSize, AHeaderWithoutItsDataIsATruncatedFile)
	{
		// 180 megapixels, under the default limit: about 1 GB at 16 bits, never touched.
		TemporaryFolder folder;
		for (Crafted const& crafted : kCrafted)
		{
			std::string const path = folder.Path(crafted.name);
			// 15000x12000 is 180 megapixels, so the size check passes and only the missing pixel
			// data can stop the read.
			WriteBytes(path, crafted.make(15000, 12000));
			EXPECT_NE(std::string::npos, ReadProblem(path).find("truncated")) << crafted.name;
		}
	}

	TEST(DeclaredSize, SizesAboveTheLimitAreRefusedBeforeReading)
	{
		TemporaryFolder folder;
		for (Crafted const& crafted : kCrafted)
		{
			SCOPED_TRACE(crafted.name);
			std::string const path = folder.Path(crafted.name);
			// 60000x60000 is 3600 megapixels, far above the default 250.
			WriteBytes(path, crafted.make(60000, 60000));
			EXPECT_THROW(ReadImageFile(path), ImageTooLargeError);
			EXPECT_EQ("the image is 60000x60000 pixels (3600 megapixels), more than the limit of 250 megapixels",
					  ReadProblem(path));
			WriteBytes(path, crafted.make(1001, 1000));
			// With the first option set to 1, 1001x1000 (1,001,000 pixels) is over the limit.
			EXPECT_THROW(ReadImageFile(path, {1}), ImageTooLargeError);
		}
	}

	TEST(DeclaredSize, AnInterlacedPngIsReadPassByPass)
	{
		TemporaryFolder folder;
		for (int channels : {1, 4})
		{
			// 37x23 is not a multiple of the Adam7 block size, so the interlace passes come out
			// uneven and their edges are tested.
			HostImage const image = PatternImage(37, 23, channels, 8);
			WriteInterlacedPng(folder.Path("adam7.png"), image);
			EXPECT_TRUE(SamePixels(image, ReadImageFile(folder.Path("adam7.png")))) << channels;
		}
	}

	TEST(DeclaredSize, RealImagesAreReadUpToTheLimit)
	{
		TemporaryFolder folder;
		for (char const* extension : {"png", "tif", "jpg"})
		{
			SCOPED_TRACE(extension);
			std::string const at = folder.Path(std::string("at.") + extension);
			std::string const above = folder.Path(std::string("above.") + extension);
			WriteImageFile(PatternImage(1000, 1000, 3, 8), at);
			WriteImageFile(PatternImage(1000, 1001, 3, 8), above);
			// The limit is inclusive: 1000x1000 is exactly one megapixel and is read, while one
			// row more is refused.
			EXPECT_EQ(1000, ReadImageFile(at, {1}).Height());
			EXPECT_THROW(ReadImageFile(above, {1}), ImageTooLargeError);
		}
	}

} // namespace
