// Camera values from EXIF blocks: the f-number, the pixel size in each
// resolution unit, make and model, and what damaged or implausible data give.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EXIFBlockBuilder.h"
#include "XBytesDataReader.h"
#include "XPixelSizeAndFStop.h"
#include "XPixelSizeAndFStopFromEXIF.h"
#include "XStoksethParametersFromEXIF.h"

using namespace Wendale::TestSupport;

namespace
{
	XStoksethParametersFromEXIF FromBlock(std::vector<std::uint8_t> const& block)
	{
		// Wraps the bytes in a reader, so every test reads the block the same way a host-supplied
		// block is read.
		return XStoksethParametersFromEXIF(boost::shared_ptr<XDataReader>(new XBytesDataReader(block)));
	}

	// A block with the given Exif entries and a make.
	struct Entry
	{
		std::uint16_t tag;
		XTIFFTagType type;
		// Values one unit at a time, as the builder takes them: a rational's numerator and
		// denominator are two units.
		std::vector<std::uint32_t> units;
	};
	// Always puts a make in IFD0, so IFD0 is never empty, and adds each given entry to the Exif
	// directory; big selects the byte order.
	std::vector<std::uint8_t> Block(std::vector<Entry> const& exif, bool big = false)
	{
		EXIFBlockBuilder block(big);
		block.AddText(kIFD0, 271, "Testmaker");
		for (Entry const& entry : exif)
			block.Add(kIFDExif, entry.tag, entry.type, entry.units);
		return block.Build();
	}
}

TEST(CameraValuesFromEXIF, TheCameraBlockFromEitherByteOrder)
{
	for (bool const big : {false, true})
	{
		XStoksethParametersFromEXIF const values = FromBlock(EXIFBlockBuilder::Camera(big).Build());
		EXPECT_TRUE(values.HasEXIF());
		EXPECT_TRUE(values.HasStoksethParameters());
		EXPECT_FLOAT_EQ(2.8f, values.GetFNumberOrConvertedApertureValue());
		EXPECT_FLOAT_EQ(5e-6f, values.GetPixelSizeX());
		EXPECT_EQ("Testmaker", *values.GetCameraMake());
		EXPECT_EQ("Model 7", *values.GetCameraModel());

		boost::shared_ptr<XPixelSizeAndFStopFromEXIF> const suggested =
			XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(values.ManufactureEXIFValuesFromSelf());
		ASSERT_TRUE(suggested);
		// The f-number 28/10 is shown with one decimal as "2.8".
		EXPECT_EQ("2.8", *suggested->GetSuggestedFStop());
		EXPECT_FLOAT_EQ(5e-6f, *suggested->GetPixelSizeValueHolder()->GetValue());
		EXPECT_EQ("Model 7", *suggested->GetSuggestedCameraModel());
	}
}

TEST(CameraValuesFromEXIF, FNumberFromFNumberOrApertureValue)
{
	struct Case
	{
		char const* what;
		std::vector<Entry> exif;
		float fNumber; // 0: none
		char const* suggested;
	};
	// ApertureValue 3 becomes 2^(3/2) = 2.828427, which is shown as "2.8". When both entries are
	// present, a non-zero FNumber is used. An FNumber of 0 falls back to ApertureValue. A zero
	// denominator, an f-number of 1000 or an FNumber not typed RATIONAL gives no value.
	Case const cases[] = {
		{"FNumber", {{33437, kTIFFRational, {28, 10}}}, 2.8f, "2.8"},
		{"ApertureValue", {{37378, kTIFFRational, {3, 1}}}, 2.828427f, "2.8"},
		{"both: FNumber wins", {{33437, kTIFFRational, {11, 1}}, {37378, kTIFFRational, {3, 1}}}, 11.0f, "11.0"},
		{"FNumber 0 gives way", {{33437, kTIFFRational, {0, 1}}, {37378, kTIFFRational, {3, 1}}}, 2.828427f, "2.8"},
		{"zero denominator", {{33437, kTIFFRational, {28, 0}}}, 0.0f, nullptr},
		{"implausible f-number", {{33437, kTIFFRational, {1000, 1}}}, 0.0f, nullptr},
		{"FNumber typed LONG", {{33437, kTIFFLong, {3}}}, 0.0f, nullptr},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		XStoksethParametersFromEXIF const values = FromBlock(Block(c.exif));
		boost::shared_ptr<XEXIFValues> const exif = values.ManufactureEXIFValuesFromSelf();
		// None of these blocks has focal-plane entries, so no pixel size may appear.
		EXPECT_FALSE(exif->pixelSize);
		if (c.fNumber == 0.0f)
		{
			EXPECT_FALSE(values.HasFNumberOrApertureValue());
			EXPECT_FALSE(exif->fStop);
			// With neither value present there is no suggestion at all; an empty suggestion is
			// never returned.
			EXPECT_FALSE(XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(exif));
			continue;
		}
		ASSERT_TRUE(exif->fStop);
		EXPECT_FLOAT_EQ(c.fNumber, *exif->fStop);
		EXPECT_EQ(c.suggested, *XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(exif)->GetSuggestedFStop());
	}
}

TEST(CameraValuesFromEXIF, PixelSizeFromTheFocalPlaneResolutionInEachUnit)
{
	struct Case
	{
		char const* what;
		std::uint32_t unit;
		std::vector<std::uint32_t> resolution;
		float pixelSize; // 0: none
	};
	// 2000 per centimetre gives 0.01 m / 2000 = 5e-6 m. 5080 per inch gives 0.0254 m / 5080 = 5e-6
	// m. Unit 5 expects the rational 6.4 scaled to 6.4e-6 m rather than inverted. 1/100 per
	// centimetre is one metre per pixel and is rejected as implausible. Unit 4, a resolution of 0
	// and a zero denominator all give no value.
	Case const cases[] = {
		{"centimetre", 3, {2000, 1}, 5e-6f},      {"inch", 2, {5080, 1}, 5e-6f},
		{"micrometre", 5, {64, 10}, 6.4e-6f},     {"unknown unit", 4, {2000, 1}, 0.0f},
		{"a metre per pixel", 3, {1, 100}, 0.0f}, {"resolution 0", 3, {0, 1}, 0.0f},
		{"zero denominator", 3, {2000, 0}, 0.0f},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		XStoksethParametersFromEXIF const values =
			FromBlock(Block({{41486, kTIFFRational, c.resolution}, {41488, kTIFFShort, {c.unit}}}));
		boost::shared_ptr<XEXIFValues> const exif = values.ManufactureEXIFValuesFromSelf();
		EXPECT_FALSE(exif->fStop);
		// HasPixelSize must agree with whether ManufactureEXIFValuesFromSelf yields a pixel size.
		EXPECT_EQ(c.pixelSize != 0.0f, values.HasPixelSize());
		if (c.pixelSize != 0.0f)
		{
			ASSERT_TRUE(exif->pixelSize);
			EXPECT_FLOAT_EQ(c.pixelSize, *exif->pixelSize);
			// A pixel size alone is a suggestion too.
			EXPECT_TRUE(XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(exif));
		}
		else
			EXPECT_FALSE(exif->pixelSize);
	}
	// The unit must be a SHORT.
	EXPECT_FALSE(FromBlock(Block({{41486, kTIFFRational, {2000, 1}}, {41488, kTIFFLong, {3}}})).HasPixelSize());
}

TEST(CameraValuesFromEXIF, AMakeWithoutAnExifDirectoryIsNoSuggestion)
{
	EXIFBlockBuilder block(false);
	block.AddText(kIFD0, 271, "Testmaker");
	XStoksethParametersFromEXIF const values = FromBlock(block.Build());
	// A make in IFD0 alone does not count as EXIF. GetCameraMake still reads it, but the
	// manufactured values carry neither it nor anything else.
	EXPECT_FALSE(values.HasEXIF());
	ASSERT_TRUE(values.GetCameraMake());
	EXPECT_EQ("Testmaker", *values.GetCameraMake());
	boost::shared_ptr<XEXIFValues> const exif = values.ManufactureEXIFValuesFromSelf();
	EXPECT_FALSE(exif->fStop || exif->pixelSize || exif->make || exif->model);
	EXPECT_FALSE(XPixelSizeAndFStopFromEXIF::ManufacturerIfFStopPresent(exif));

	// No reader, no EXIF.
	XStoksethParametersFromEXIF const none{boost::shared_ptr<XDataReader>()};
	EXPECT_FALSE(none.HasEXIF());
	EXPECT_FALSE(none.GetCameraMake());
}

TEST(CameraValuesFromEXIF, SuggestedFStopTexts)
{
	struct Case
	{
		float fStop;
		char const* text; // null: none
	};
	// Only positive f-stops get a text; whole numbers keep one decimal, so 11 gives "11.0".
	Case const cases[] = {{2.8f, "2.8"}, {11.0f, "11.0"}, {22.0f, "22.0"}, {0.0f, nullptr}, {-1.0f, nullptr}};
	for (Case const& c : cases)
	{
		XPixelSizeAndFStopFromEXIF const suggestion(boost::shared_ptr<float>(new float(c.fStop)),
													boost::shared_ptr<float>());
		boost::shared_ptr<std::string> const text = suggestion.GetSuggestedFStop();
		if (c.text == nullptr)
			EXPECT_FALSE(text) << c.fStop;
		else
			EXPECT_EQ(c.text, *text);
	}
}

// Thousands of damaged camera blocks: truncations, flipped bytes, stray
// offsets and counts. Each must give values or no EXIF without an error, and
// any value given must be one the optical models accept.
TEST(CameraValuesFromEXIF, DamagedBlocksGiveValuesOrNoEXIF)
{
	// A fixed seed makes every round repeatable, so a failing round number in the trace can be
	// rerun.
	std::mt19937 random(20261213);
	int withValues = 0;
	for (bool const big : {false, true})
	{
		std::vector<std::uint8_t> const good = EXIFBlockBuilder::Camera(big).Build();
		for (int round = 0; round < 4000; ++round)
		{
			std::vector<std::uint8_t> block = good;
			// One to four damages per round, each at a random byte.
			int const damages = 1 + static_cast<int>(random() % 4);
			for (int d = 0; d < damages; ++d)
			{
				std::size_t const at = random() % block.size();
				switch (random() % 4)
				{
					case 0:
						block[at] = static_cast<std::uint8_t>(random());
						break;
					case 1:
						block[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
						break;
					// Four bytes of 0xFF or 0x08, so that an offset or count landing there points
					// far past the end or back into the header.
					case 2: // a large or looping offset or count
						for (std::size_t i = at; i < std::min(block.size(), at + 4); ++i)
							block[i] = (random() % 2) != 0 ? 0xFF : 0x08;
						break;
					default:
						// Truncation at the chosen byte; this can empty the block.
						block.resize(at);
						break;
				}
				// Stops once the block is empty, because the next random() % block.size() would
				// divide by zero.
				if (block.empty())
					break;
			}
			SCOPED_TRACE(round);
			XStoksethParametersFromEXIF const values = FromBlock(block);
			boost::shared_ptr<XEXIFValues> const exif = values.ManufactureEXIFValuesFromSelf();
			// ASSERT ends the test at the first implausible value instead of logging thousands of
			// failures.
			ASSERT_TRUE(!exif->fStop || XPixelSizeAndFStop::IsPlausibleFStop(*exif->fStop));
			ASSERT_TRUE(!exif->pixelSize || XPixelSizeAndFStop::IsPlausiblePixelSize(*exif->pixelSize));
			// Counts rounds that kept any value; over 8000 rounds, more than 100 must keep one, so
			// the reader is not simply rejecting all damaged blocks.
			withValues += exif->fStop || exif->pixelSize ? 1 : 0;
		}
	}
	// Damage that misses the values leaves them readable.
	EXPECT_GT(withValues, 100);
}
