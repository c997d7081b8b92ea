#include <string>

#include <gtest/gtest.h>

#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

using namespace Wendale::ImageIO;
using namespace Wendale::ImageIOTests;

namespace
{

	const char* OrderName(ByteOrder order)
	{
		return order == ByteOrder::BigEndian ? "MM" : "II";
	}

	// What the filters need of a block: its byte order, a readable IFD0 with Make and Model,
	// the Exif pointer typed LONG, and in the Exif directory the exact FNumber and the
	// focal-plane entries with their types.
	void ExpectCameraBlock(const std::vector<std::uint8_t>& block, ByteOrder order)
	{
		ASSERT_GE(block.size(), 8u);
		EXPECT_EQ(block[0], OrderName(order)[0]);
		EXPECT_EQ(block[1], OrderName(order)[1]);

		const MemoryByteSource source(block);
		const TiffHeader header = ReadTiffHeader(source);
		std::uint8_t raw[2];
		source.Read(header.firstDirectory, 2, raw);
		const std::uint16_t count = ReadU16(raw, order);
		bool pointerIsLong = false;
		for (std::uint16_t i = 0; i < count; ++i)
		{
			std::uint8_t field[12];
			source.Read(header.firstDirectory + 2 + 12u * i, 12, field);
			if (ReadU16(field, order) == TiffTag::kExifIfd)
				pointerIsLong = ReadU16(field + 2, order) == TiffType::kLong;
		}
		EXPECT_TRUE(pointerIsLong);

		const Exiv2::ExifData exif = DecodeExif(block);
		ASSERT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.Make")), exif.end());
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Testmaker");
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Model"))->toString(), "Model 7");
		const auto fNumber = exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"));
		ASSERT_NE(fNumber, exif.end());
		EXPECT_EQ(fNumber->typeId(), Exiv2::unsignedRational);
		EXPECT_EQ(fNumber->toRational(), Exiv2::Rational(28, 10));
		const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Photo.FocalPlaneResolutionUnit"));
		ASSERT_NE(unit, exif.end());
		EXPECT_EQ(unit->typeId(), Exiv2::unsignedShort);
		EXPECT_EQ(unit->toLong(), 3);
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.FocalPlaneXResolution"))->toRational(),
				  Exiv2::Rational(2000, 1));
	}

	class ExifByOrder : public ::testing::TestWithParam<ByteOrder>
	{
	};

	// Files made by our writer without EXIF, given their EXIF by exiv2, as a camera or another
	// program would.
	TEST_P(ExifByOrder, IsTakenFromJpegAndTiffFilesWrittenByAnotherProgram)
	{
		const ByteOrder order = GetParam();
		TemporaryFolder folder;
		for (const char* name : {"photo.jpg", "photo.tif"})
		{
			SCOPED_TRACE(name);
			if (std::string(name) == "photo.tif")
			{
				const TiffLayout plain{"plain", order == ByteOrder::BigEndian ? "wb" : "wl", 1, 1, false};
				WriteTiffWithLibtiff(folder.Path(name), PatternImage(16, 8, 3, 8), plain);
			}
			else
			{
				WriteImageFile(PatternImage(16, 8, 3, 8), folder.Path(name));
			}
			AddExifToFile(folder.Path(name), CameraExifBlock(order));
			const Exiv2::ExifData inFile = ExifOfFile(folder.Path(name));
			ASSERT_NE(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), inFile.end());
			const HostImage read = ReadImageFile(folder.Path(name));
			ExpectCameraBlock(read.Exif(), order);
		}
	}

	TEST_P(ExifByOrder, IsTakenFromThePngExifChunkUnchanged)
	{
		TemporaryFolder folder;
		HostImage image = PatternImage(16, 8, 3, 16);
		image.SetExif(CameraExifBlock(GetParam()));
		WriteImageFile(image, folder.Path("photo.png"));
		const HostImage read = ReadImageFile(folder.Path("photo.png"));
		EXPECT_EQ(read.Exif(), image.Exif());
		ExpectCameraBlock(read.Exif(), GetParam());
	}

	// EXIF and ICC go into every output format and come back in the form the filters read;
	// exiv2 finds the EXIF in the written file too (PNG's eXIf chunk is left to our reader).
	TEST_P(ExifByOrder, AndIccAreCarriedIntoEveryOutputFormat)
	{
		TemporaryFolder folder;
		for (const char* name : {"out.jpg", "out.png", "out.tif"})
		{
			SCOPED_TRACE(name);
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetExif(CameraExifBlock(GetParam()));
			image.SetIccProfile(MinimalIccProfile("RGB "));
			WriteImageFile(image, folder.Path(name));
			const HostImage read = ReadImageFile(folder.Path(name));
			ExpectCameraBlock(read.Exif(), GetParam());
			EXPECT_EQ(read.IccProfile(), image.IccProfile());
			if (std::string(name) != "out.png")
			{
				const Exiv2::ExifData inFile = ExifOfFile(folder.Path(name));
				ASSERT_NE(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), inFile.end());
				EXPECT_EQ(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"))->toRational(), Exiv2::Rational(28, 10));
				EXPECT_NE(inFile.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitudeRef")), inFile.end());
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifByOrder,
							 ::testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian),
							 [](const auto& info) { return std::string(OrderName(info.param)); });

	TEST(ExifBlockFromTiff, HoldsOnlyMakeModelOrientationAndTheExifDirectory)
	{
		TemporaryFolder folder;
		HostImage image = PatternImage(16, 8, 1, 16);
		Exiv2::ExifData exif = DecodeExif(CameraExifBlock(ByteOrder::LittleEndian));
		exif["Exif.Image.Software"] = "a program";
		exif["Exif.Image.Orientation"] = std::uint16_t{6};
		Exiv2::Blob block;
		Exiv2::ExifParser::encode(block, Exiv2::littleEndian, exif);
		image.SetExif(block);
		WriteImageFile(image, folder.Path("photo.tif"));

		const ParsedExif parsed = ParseExifBlock(ReadImageFile(folder.Path("photo.tif")).Exif());
		ASSERT_EQ(parsed.ifd0.entries.size(), 3u);
		EXPECT_EQ(parsed.ifd0.entries[0].tag, TiffTag::kMake);
		EXPECT_EQ(parsed.ifd0.entries[1].tag, TiffTag::kModel);
		EXPECT_EQ(parsed.ifd0.entries[2].tag, TiffTag::kOrientation); // carried through the TIFF's own tag
		EXPECT_EQ(ReadU16(parsed.ifd0.entries[2].value.data(), parsed.order), 6);
		ASSERT_EQ(parsed.ifd0.subDirectories.size(), 1u);
		EXPECT_NE(parsed.ifd0.subDirectories.at(TiffTag::kExifIfd).Find(33437), nullptr); // FNumber
	}

	TEST(ExifBlockFromTiff, IsEmptyForATiffWithoutCameraData)
	{
		TemporaryFolder folder;
		WriteImageFile(PatternImage(4, 4, 3, 8), folder.Path("plain.tif"));
		EXPECT_TRUE(ReadImageFile(folder.Path("plain.tif")).Exif().empty());
	}

	// Damaged blocks are dropped whole, never passed on half read.
	TEST(MalformedExif, IsDropped)
	{
		const std::vector<std::uint8_t> good = CameraExifBlock(ByteOrder::LittleEndian);
		ASSERT_FALSE(ValidatedExifBlock(good).empty());

		std::vector<std::vector<std::uint8_t>> bad;
		bad.push_back({});
		bad.push_back({'I', 'I', 42, 0});
		std::vector<std::uint8_t> block = good;
		block[0] = 'X';
		bad.push_back(block); // no byte-order mark
		block = good;
		block[4] = 0xF0;
		bad.push_back(block); // IFD0 beyond the end
		block = good;
		block[8] = 0xFF;
		block[9] = 0xFF;
		bad.push_back(block); // 65535 entries in a small block
		block = good;
		block.resize(block.size() - 20);
		bad.push_back(block); // cut short: an out-of-line value or the Exif directory is lost
		// IFD0 pointing back at itself as its Exif directory
		block = good;
		for (std::size_t i = 0; i < ReadU16(&block[8], ByteOrder::LittleEndian); ++i)
		{
			std::uint8_t* field = &block[10 + 12 * i];
			if (ReadU16(field, ByteOrder::LittleEndian) == TiffTag::kExifIfd)
				WriteU32(field + 8, 8, ByteOrder::LittleEndian);
		}
		bad.push_back(block);
		for (std::size_t i = 0; i < bad.size(); ++i)
			EXPECT_TRUE(ValidatedExifBlock(bad[i]).empty()) << "case " << i;

		// every truncation and every single-byte corruption of the header and IFD0 is read safely
		for (std::size_t length = 0; length < good.size(); ++length)
			ValidatedExifBlock(std::vector<std::uint8_t>(good.begin(), good.begin() + length));
		for (std::size_t at = 0; at < std::min<std::size_t>(good.size(), 120); ++at)
		{
			for (int value : {0x00, 0x7F, 0xFF})
			{
				block = good;
				block[at] = static_cast<std::uint8_t>(value);
				ValidatedExifBlock(block);
			}
		}
	}

	// Entries may point at one shared value: a block of a megabyte whose forty entries all
	// name it would be read as forty megabytes (a block of 64 KB as 350 MB).
	TEST(MalformedExif, EntriesSharingALargeValueAreDropped)
	{
		constexpr std::uint32_t kValueBytes = 1 << 20, kEntries = 40;
		constexpr std::uint32_t kValueOffset = 8 + 2 + 12 * kEntries + 4;
		std::vector<std::uint8_t> block(kValueOffset + kValueBytes, 'x');
		const ByteOrder order = ByteOrder::LittleEndian;
		block[0] = block[1] = 'I';
		WriteU16(&block[2], 42, order);
		WriteU32(&block[4], 8, order);
		WriteU16(&block[8], kEntries, order);
		for (std::uint32_t i = 0; i < kEntries; ++i)
		{
			std::uint8_t* field = &block[10 + 12 * i];
			WriteU16(field, static_cast<std::uint16_t>(50000 + i), order);
			WriteU16(field + 2, TiffType::kUndefined, order);
			WriteU32(field + 4, kValueBytes, order);
			WriteU32(field + 8, kValueOffset, order);
		}
		WriteU32(&block[10 + 12 * kEntries], 0, order);
		EXPECT_THROW(ParseExifBlock(block), TiffStructureError);
		EXPECT_TRUE(ValidatedExifBlock(block).empty());

		WriteU16(&block[8], 4, order); // four of them are plausible
		EXPECT_EQ(ParseExifBlock(block).ifd0.entries.size(), 4u);
	}

	TEST(MalformedExif, InAFileLeavesTheImageReadableAndIsNotWritten)
	{
		TemporaryFolder folder;
		HostImage image = PatternImage(8, 8, 3, 8);
		std::vector<std::uint8_t> block = CameraExifBlock(ByteOrder::BigEndian);
		block[7] = 0xF0; // IFD0 beyond the end
		image.SetExif(block);
		for (const char* name : {"bad.jpg", "bad.png", "bad.tif"})
		{
			SCOPED_TRACE(name);
			WriteImageFile(image, folder.Path(name));
			const HostImage read = ReadImageFile(folder.Path(name));
			EXPECT_TRUE(read.Exif().empty());
			EXPECT_EQ(read.Width(), 8);
		}
	}

	TEST(TiffStructure, WritesValuesOutOfLineOnWordBoundariesAndRoundTrips)
	{
		TiffDirectory ifd0;
		ifd0.entries.push_back({TiffTag::kModel, TiffType::kAscii, 3, {'a', 'b', 0}});
		ifd0.entries.push_back({TiffTag::kMake, TiffType::kAscii, 5, {'a', 'b', 'c', 'd', 0}});
		TiffDirectory exif;
		exif.entries.push_back({33437, TiffType::kRational, 1, {0, 0, 0, 28, 0, 0, 0, 10}});
		ifd0.subDirectories[TiffTag::kExifIfd] = exif;
		for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian})
		{
			const std::vector<std::uint8_t> block = SerialiseTiffBlock(ifd0, order);
			const ParsedExif parsed = ParseExifBlock(block);
			ASSERT_EQ(parsed.ifd0.entries.size(), 2u);
			EXPECT_EQ(parsed.ifd0.entries[0].tag, TiffTag::kMake); // written in tag order
			EXPECT_EQ(AsciiValue(parsed.ifd0.entries[0]), "abcd");
			EXPECT_EQ(AsciiValue(parsed.ifd0.entries[1]), "ab");
			EXPECT_EQ(parsed.ifd0.subDirectories.at(TiffTag::kExifIfd).entries[0].value, exif.entries[0].value);
			for (std::size_t i = 0; i < 3; ++i)
			{
				// every out-of-line value offset is even
				const std::uint8_t* field = &block[10 + 12 * i];
				const std::uint32_t size =
					ReadU32(field + 4, order) * static_cast<std::uint32_t>(TiffTypeSize(ReadU16(field + 2, order)));
				if (size > 4)
				{
					EXPECT_EQ(ReadU32(field + 8, order) % 2, 0u);
				}
			}
		}
	}

} // namespace

namespace
{

	// The sample image the README runs the focus filter on gives it a camera: f-number and
	// focal-plane resolution in the Exif directory, Make and Model beside the pointer in IFD0.
	TEST(SampleImage, CarriesTheCameraDataTheFocusFilterReads)
	{
		const HostImage sample = ReadImageFile(std::string(IMAGEIO_SAMPLES_FOLDER) + "/sample.jpg");
		EXPECT_EQ(sample.Channels(), 3);
		EXPECT_GE(sample.Width(), 256);
		const ParsedExif exif = ParseExifBlock(sample.Exif());
		ASSERT_NE(exif.ifd0.Find(TiffTag::kMake), nullptr);
		ASSERT_NE(exif.ifd0.Find(TiffTag::kModel), nullptr);
		const TiffDirectory& photo = exif.ifd0.subDirectories.at(TiffTag::kExifIfd);
		const struct
		{
			std::uint16_t tag;
			std::uint16_t type;
		} wanted[] = {{33437, TiffType::kRational}, {41486, TiffType::kRational}, {41488, TiffType::kShort}};
		for (const auto& entry : wanted)
		{
			ASSERT_NE(photo.Find(entry.tag), nullptr) << entry.tag;
			EXPECT_EQ(photo.Find(entry.tag)->type, entry.type) << entry.tag;
		}
	}

} // namespace
