#include <string>

#include <gtest/gtest.h>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	char const* OrderName(ByteOrder order)
	{
		return order == ByteOrder::BigEndian ? "MM" : "II";
	}

	// What the filters need of a block: its byte order, a readable IFD0 with Make and Model,
	// the Exif pointer typed LONG, and in the Exif directory the exact FNumber and the
	// focal-plane entries with their types.
	void ExpectCameraBlock(std::vector<std::uint8_t> const& block, ByteOrder order)
	{
		ASSERT_GE(block.size(), 8u);
		EXPECT_EQ(block[0], OrderName(order)[0]);
		EXPECT_EQ(block[1], OrderName(order)[1]);

		MemoryByteSource const source(block);
		TiffHeader const header = ReadTiffHeader(source);
		std::uint8_t raw[2];
		source.Read(header.firstDirectory, 2, raw);
		std::uint16_t const count = ReadU16(raw, order);
		bool pointerIsLong = false;
		for (std::uint16_t i = 0; i < count; ++i)
		{
			std::uint8_t field[12];
			source.Read(header.firstDirectory + 2 + 12u * i, 12, field);
			if (ReadU16(field, order) == TiffTag::kExifIfd)
				pointerIsLong = ReadU16(field + 2, order) == TiffType::kLong;
		}
		EXPECT_TRUE(pointerIsLong);

		Exiv2::ExifData const exif = DecodeExif(block);
		ASSERT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.Make")), exif.end());
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Testmaker");
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Model"))->toString(), "Model 7");
		auto const fNumber = exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"));
		ASSERT_NE(fNumber, exif.end());
		EXPECT_EQ(fNumber->typeId(), Exiv2::unsignedRational);
		EXPECT_EQ(fNumber->toRational(), Exiv2::Rational(28, 10));
		auto const unit = exif.findKey(Exiv2::ExifKey("Exif.Photo.FocalPlaneResolutionUnit"));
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
		ByteOrder const order = GetParam();
		TemporaryFolder folder;
		for (char const* name : {"photo.jpg", "photo.tif"})
		{
			SCOPED_TRACE(name);
			if (std::string(name) == "photo.tif")
			{
				TiffLayout const plain{"plain", order == ByteOrder::BigEndian ? "wb" : "wl", 1, 1, false};
				WriteTiffWithLibtiff(folder.Path(name), PatternImage(16, 8, 3, 8), plain);
			}
			else
			{
				WriteImageFile(PatternImage(16, 8, 3, 8), folder.Path(name));
			}
			AddExifToFile(folder.Path(name), CameraExifBlock(order));
			Exiv2::ExifData const inFile = ExifOfFile(folder.Path(name));
			ASSERT_NE(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), inFile.end());
			HostImage const read = ReadImageFile(folder.Path(name));
			ExpectCameraBlock(read.Exif(), order);
		}
	}

	TEST_P(ExifByOrder, IsTakenFromThePngExifChunkUnchanged)
	{
		TemporaryFolder folder;
		HostImage image = PatternImage(16, 8, 3, 16);
		image.SetExif(CameraExifBlock(GetParam()));
		WriteImageFile(image, folder.Path("photo.png"));
		HostImage const read = ReadImageFile(folder.Path("photo.png"));
		EXPECT_EQ(read.Exif(), image.Exif());
		ExpectCameraBlock(read.Exif(), GetParam());
	}

	// EXIF and ICC go into every output format and come back in the form the filters read;
	// exiv2 finds the EXIF in the written file too (PNG's eXIf chunk is left to our reader).
	TEST_P(ExifByOrder, AndIccAreCarriedIntoEveryOutputFormat)
	{
		TemporaryFolder folder;
		for (char const* name : {"out.jpg", "out.png", "out.tif"})
		{
			SCOPED_TRACE(name);
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetExif(CameraExifBlock(GetParam()));
			image.SetIccProfile(MinimalIccProfile("RGB "));
			WriteImageFile(image, folder.Path(name));
			HostImage const read = ReadImageFile(folder.Path(name));
			ExpectCameraBlock(read.Exif(), GetParam());
			EXPECT_EQ(read.IccProfile(), image.IccProfile());
			if (std::string(name) != "out.png")
			{
				Exiv2::ExifData const inFile = ExifOfFile(folder.Path(name));
				ASSERT_NE(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), inFile.end());
				EXPECT_EQ(inFile.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"))->toRational(), Exiv2::Rational(28, 10));
				EXPECT_NE(inFile.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitudeRef")), inFile.end());
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifByOrder,
							 ::testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian),
							 [](auto const& info) { return std::string(OrderName(info.param)); });

	TEST(ExifBlockFromTiff, HoldsThePictureDescriptionAndTheExifDirectory)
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

		ParsedExif const parsed = ParseExifBlock(ReadImageFile(folder.Path("photo.tif")).Exif());
		std::vector<std::uint16_t> tags;
		for (TiffEntry const& entry : parsed.ifd0.entries)
			tags.push_back(entry.tag);
		EXPECT_EQ(tags, (std::vector<std::uint16_t>{TiffTag::kMake, TiffTag::kModel, TiffTag::kOrientation,
													TiffTag::kXResolution, TiffTag::kYResolution,
													TiffTag::kResolutionUnit, TiffTag::kSoftware}));
		// Orientation carried through the TIFF's own tag
		EXPECT_EQ(ReadU16(parsed.ifd0.Find(TiffTag::kOrientation)->value.data(), parsed.order), 6);
		ASSERT_EQ(parsed.ifd0.subDirectories.size(), 2u);
		EXPECT_NE(parsed.ifd0.subDirectories.at(TiffTag::kExifIfd).Find(33437), nullptr); // FNumber
		EXPECT_NE(parsed.ifd0.subDirectories.at(TiffTag::kGpsIfd).Find(1), nullptr); // GPSLatitudeRef
	}

	// A TIFF that describes nothing but the layout of its pixels has no EXIF data; one that
	// states an upright orientation and its resolution, as every TIFF output does, has those.
	TEST(ExifBlockFromTiff, HoldsNothingButWhatATiffWithoutCameraDataStates)
	{
		TemporaryFolder folder;
		WriteTiffWithLibtiff(folder.Path("bare.tif"), PatternImage(4, 4, 3, 8), {"bare", "w", 1, 1, false});
		EXPECT_TRUE(ReadImageFile(folder.Path("bare.tif")).Exif().empty());

		WriteImageFile(PatternImage(4, 4, 3, 8), folder.Path("plain.tif"));
		ParsedExif const plain = ParseExifBlock(ReadImageFile(folder.Path("plain.tif")).Exif());
		std::vector<std::uint16_t> tags;
		for (TiffEntry const& entry : plain.ifd0.entries)
			tags.push_back(entry.tag);
		EXPECT_EQ(tags, (std::vector<std::uint16_t>{TiffTag::kOrientation, TiffTag::kXResolution, TiffTag::kYResolution,
													TiffTag::kResolutionUnit}));
		EXPECT_TRUE(plain.ifd0.subDirectories.empty());
	}

	// A damaged block keeps what can be read of it, laid out again so that it reads cleanly;
	// what is left out is one warning line.
	TEST(MalformedExif, KeepsWhatCanBeReadWithOneWarning)
	{
		std::vector<std::uint8_t> const good = CameraExifBlock(ByteOrder::LittleEndian);
		{
			WarningLines warnings;
			EXPECT_EQ(ReadableExifBlock(good, "good.jpg"), good);
			EXPECT_TRUE(warnings.lines.empty());
		}

		struct Case
		{
			char const* name;
			std::vector<std::uint8_t> block;
			bool keepsCamera;
		};
		std::vector<Case> cases;
		cases.push_back({"header only", {'I', 'I', 42, 0}, false});
		std::vector<std::uint8_t> block = good;
		block[0] = 'X';
		cases.push_back({"no byte-order mark", block, false});
		block = good;
		block[4] = 0xF0;
		cases.push_back({"IFD0 beyond the end", block, false});
		block = good;
		block.resize(block.size() - 20);
		cases.push_back({"cut short", block, true});
		block = good;
		for (std::size_t i = 0; i < ReadU16(&block[8], ByteOrder::LittleEndian); ++i)
		{
			std::uint8_t* field = &block[10 + 12 * i];
			if (ReadU16(field, ByteOrder::LittleEndian) == TiffTag::kExifIfd)
				WriteU32(field + 8, 8, ByteOrder::LittleEndian);
		}
		cases.push_back({"IFD0 as its own Exif directory", block, true});
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			WarningLines warnings;
			std::vector<std::uint8_t> const kept = ReadableExifBlock(c.block, "photo.jpg");
			ASSERT_EQ(warnings.lines.size(), 1u);
			EXPECT_EQ(warnings.lines[0].rfind("photo.jpg: EXIF data damaged (", 0), 0u) << warnings.lines[0];
			EXPECT_EQ(kept.empty(), !c.keepsCamera);
			if (c.keepsCamera)
			{
				ParsedExif const parsed = ParseExifBlock(kept);
				ASSERT_NE(parsed.ifd0.Find(TiffTag::kMake), nullptr);
				EXPECT_EQ(AsciiValue(*parsed.ifd0.Find(TiffTag::kMake)), "Testmaker");
			}
		}

		// every truncation and every single-byte corruption of the header and IFD0 is read
		// safely, and what is kept reads completely
		auto const check = [](std::vector<std::uint8_t> const& damaged) {
			WarningLines warnings;
			std::vector<std::uint8_t> const kept = ReadableExifBlock(damaged, "photo.jpg");
			if (!kept.empty())
			{
				EXPECT_NO_THROW(ParseExifBlock(kept));
			}
			EXPECT_LE(warnings.lines.size(), 1u);
		};
		for (std::size_t length = 0; length < good.size(); ++length)
			check(std::vector<std::uint8_t>(good.begin(), good.begin() + length));
		for (std::size_t at = 0; at < std::min<std::size_t>(good.size(), 120); ++at)
		{
			for (int value : {0x00, 0x7F, 0xFF})
			{
				block = good;
				block[at] = static_cast<std::uint8_t>(value);
				check(block);
			}
		}
	}

	// Orientation decides how the picture is shown: it is read first, so that it is kept
	// when entries after it are damaged or spend the block's budget.
	TEST(MalformedExif, KeepsOrientationFirst)
	{
		Exiv2::ExifData exif = DecodeExif(CameraExifBlock(ByteOrder::BigEndian));
		exif["Exif.Image.Orientation"] = std::uint16_t{8};
		exif["Exif.Image.ImageDescription"] = std::string(300, 'd');
		Exiv2::Blob encoded;
		Exiv2::ExifParser::encode(encoded, Exiv2::bigEndian, exif);
		std::vector<std::uint8_t> block(encoded.begin(), encoded.end());
		// every out-of-line value of IFD0 pointed past the end
		std::uint32_t const ifd0 = ReadU32(&block[4], ByteOrder::BigEndian);
		for (std::size_t i = 0; i < ReadU16(&block[ifd0], ByteOrder::BigEndian); ++i)
		{
			std::uint8_t* field = &block[ifd0 + 2 + 12 * i];
			std::uint16_t const tag = ReadU16(field, ByteOrder::BigEndian);
			if (tag != TiffTag::kOrientation && !(tag == TiffTag::kExifIfd || tag == TiffTag::kGpsIfd))
				WriteU32(field + 8, 0xFFFFFF00u, ByteOrder::BigEndian);
		}
		WarningLines warnings;
		ParsedExif const kept = ParseExifBlock(ReadableExifBlock(block, "turned.jpg"));
		ASSERT_NE(kept.ifd0.Find(TiffTag::kOrientation), nullptr);
		EXPECT_EQ(ReadU16(kept.ifd0.Find(TiffTag::kOrientation)->value.data(), kept.order), 8);
		EXPECT_EQ(kept.ifd0.Find(TiffTag::kImageDescription), nullptr);
		EXPECT_EQ(warnings.lines.size(), 1u);
	}

	// Entries may point at one shared value: a block of a megabyte whose forty entries all
	// name it would be read as forty megabytes (a block of 64 KB as 350 MB). The values read
	// from a block never take more bytes than the block.
	TEST(MalformedExif, EntriesSharingAValueCannotOutgrowTheBlock)
	{
		std::vector<std::uint8_t> block = SharedValueExifBlock(1 << 20, 40);
		EXPECT_THROW(ParseExifBlock(block), TiffStructureError);
		WarningLines warnings;
		std::vector<std::uint8_t> const kept = ReadableExifBlock(block, "shared.png");
		EXPECT_LE(kept.size(), block.size());
		EXPECT_EQ(warnings.lines.size(), 1u);

		// Orientation as the last entry is kept though the entries before it spend the budget
		std::uint8_t* last = &block[10 + 12 * 39];
		WriteU16(last, TiffTag::kOrientation, ByteOrder::LittleEndian);
		WriteU16(last + 2, TiffType::kShort, ByteOrder::LittleEndian);
		WriteU32(last + 4, 1, ByteOrder::LittleEndian);
		WriteU32(last + 8, 6, ByteOrder::LittleEndian);
		ParsedExif const withOrientation = ParseExifBlock(ReadableExifBlock(block, "shared.png"));
		ASSERT_NE(withOrientation.ifd0.Find(TiffTag::kOrientation), nullptr);
		EXPECT_EQ(ReadU16(withOrientation.ifd0.Find(TiffTag::kOrientation)->value.data(), withOrientation.order), 6);

		WriteU16(&block[8], 1, ByteOrder::LittleEndian); // one of them is the block's own value
		EXPECT_EQ(ParseExifBlock(block).ifd0.entries.size(), 1u);
		WriteU16(&block[8], 2, ByteOrder::LittleEndian); // two are more than the block holds
		EXPECT_THROW(ParseExifBlock(block), TiffStructureError);
	}

	TEST(MalformedExif, InAFileLeavesTheImageReadableAndIsNotWritten)
	{
		TemporaryFolder folder;
		HostImage image = PatternImage(8, 8, 3, 8);
		std::vector<std::uint8_t> block = CameraExifBlock(ByteOrder::BigEndian);
		block[7] = 0xF0; // IFD0 beyond the end
		image.SetExif(block);
		for (char const* name : {"bad.jpg", "bad.png", "bad.tif"})
		{
			SCOPED_TRACE(name);
			WarningLines warnings;
			WriteImageFile(image, folder.Path(name));
			ASSERT_EQ(warnings.lines.size(), 1u);
			EXPECT_EQ(warnings.lines[0],
					  folder.Path(name) + ": EXIF data damaged (read past the end of the data); left out");
			HostImage const read = ReadImageFile(folder.Path(name));
			// (a TIFF's own orientation and resolution are EXIF data of its own)
			EXPECT_TRUE(read.Exif().empty() || ParseExifBlock(read.Exif()).ifd0.Find(TiffTag::kMake) == nullptr);
			EXPECT_EQ(read.Width(), 8);
		}
	}

	// A PNG's eXIf chunks are taken as libpng takes them: the first whose checksum holds and
	// which begins with a byte-order mark, before its pixels or after them; each passed over
	// before it is said in libpng's words, one passed over for its size is said alone (its
	// checksum failing speaks of no other chunk), and a file whose chunk comes before its header
	// is no PNG file.
	TEST(MalformedExif, APngsFirstSoundExifChunkIsTaken)
	{
		auto const blockOf = [](std::string const& make) {
			TiffDirectory ifd0;
			ifd0.entries = {TiffEntry{TiffTag::kMake, TiffType::kAscii, static_cast<std::uint32_t>(make.size() + 1),
									  std::vector<std::uint8_t>(make.c_str(), make.c_str() + make.size() + 1)}};
			return SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
		};
		struct Chunk
		{
			std::vector<std::uint8_t> data;
			bool checksumHolds = true;
			bool afterThePixels = false;
		};
		std::vector<std::uint8_t> const first = blockOf("First"), second = blockOf("Second");
		std::vector<std::uint8_t> unmarked = first;
		unmarked[1] = 'M';
		std::vector<std::uint8_t> const tooLarge(16785408, 'I'); // (over kLargestPngChunkData)
		struct Case
		{
			char const* name;
			std::vector<Chunk> chunks;
			char const* make; // of the EXIF data taken (nullptr: none)
			std::vector<char const*> problems; // libpng's words for each chunk passed over before it
			bool tooLargeLine = false; // whether a chunk is said to be too large, before those
		} const cases[] = {
			{"one", {{first}}, "First", {}},
			{"one after the pixels", {{first, true, true}}, "First", {}},
			{"two", {{first}, {second}}, "First", {}},
			{"a checksum broken", {{first, false}}, nullptr, {"eXIf: CRC error"}},
			{"a checksum broken, then a sound one",
			 {{first, false}, {second, true, true}},
			 "Second",
			 {"eXIf: CRC error"}},
			{"a sound one, then one of a checksum broken", {{first}, {second, false}}, "First", {}},
			{"one byte", {{{'I'}}}, nullptr, {"eXIf: too short"}},
			{"no byte-order mark, then a sound one",
			 {{unmarked}, {second}},
			 "Second",
			 {"eXIf: incorrect byte-order specifier"}},
			{"no byte-order mark, then one byte",
			 {{unmarked}, {{'I'}}},
			 nullptr,
			 {"eXIf: incorrect byte-order specifier", "eXIf: too short"}},
			{"one too large, its checksum broken, then a sound one", {{tooLarge, false}, {second}}, "Second", {}, true},
		};
		TemporaryFolder folder;
		std::string const path = folder.Path("chunks.png");
		WriteImageFile(PatternImage(8, 8, 3, 8), path);
		std::vector<std::uint8_t> const plain = ReadBytes(path);
		constexpr std::size_t kAfterHeader = 8 + 12 + 13, kEnd = 12;
		auto const chunkOf = [&](Chunk const& chunk) {
			WriteBytes(path, plain);
			InsertPngChunk(path, "eXIf", chunk.data);
			std::vector<std::uint8_t> const bytes = ReadBytes(path);
			std::vector<std::uint8_t> made(bytes.begin() + kAfterHeader,
										   bytes.begin() +
											   static_cast<std::ptrdiff_t>(kAfterHeader + 12 + chunk.data.size()));
			made.back() ^= chunk.checksumHolds ? 0 : 1;
			return made;
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::vector<std::uint8_t> before(plain.begin(), plain.begin() + kAfterHeader), pixels, after;
			pixels.assign(plain.begin() + kAfterHeader, plain.end() - kEnd);
			for (Chunk const& chunk : c.chunks)
			{
				std::vector<std::uint8_t> const made = chunkOf(chunk);
				(chunk.afterThePixels ? after : before)
					.insert((chunk.afterThePixels ? after : before).end(), made.begin(), made.end());
			}
			std::vector<std::uint8_t> bytes = before;
			bytes.insert(bytes.end(), pixels.begin(), pixels.end());
			bytes.insert(bytes.end(), after.begin(), after.end());
			bytes.insert(bytes.end(), plain.end() - kEnd, plain.end());
			WriteBytes(path, bytes);
			WarningLines warnings;
			HostImage const image = ReadImageFile(path);
			std::vector<std::string> lines;
			if (c.tooLargeLine)
				lines.push_back(path + ": eXIf chunk of metadata too large (more than 16 MB); left out");
			for (char const* problem : c.problems)
				lines.push_back(path + ": EXIF data damaged (" + problem + "); left out");
			EXPECT_EQ(warnings.lines, lines);
			ASSERT_EQ(image.Exif().empty(), c.make == nullptr);
			if (c.make != nullptr)
			{
				EXPECT_EQ(AsciiValue(*ParseExifBlock(image.Exif()).ifd0.Find(TiffTag::kMake)), c.make);
			}
		}

		std::vector<std::uint8_t> beforeTheHeader(plain.begin(), plain.begin() + 8);
		std::vector<std::uint8_t> const made = chunkOf({first});
		beforeTheHeader.insert(beforeTheHeader.end(), made.begin(), made.end());
		beforeTheHeader.insert(beforeTheHeader.end(), plain.begin() + 8, plain.end());
		WriteBytes(path, beforeTheHeader);
		try
		{
			ReadImageFile(path);
			ADD_FAILURE() << "read";
		}
		catch (ImageFileError const& error)
		{
			EXPECT_EQ(error.Problem(), "not a readable PNG file (eXIf: missing IHDR)");
		}
	}

	// A value or a directory whose pointer was left at an old place may lie in a TIFF file's
	// header, its picture or its structure. Read where the caller says what is no metadata,
	// the directories below the first are judged first: one whose table lies in the picture,
	// reaches past the end, or lies over a value or table read before it is damaged and left
	// out whole, the warning naming it, and the values it lies over stay (Pillow leaves the
	// Interop pointer of a camera's EXIF data among the values of the Exif directory it writes
	// anew); a value lying in the picture, the header or a table read as sound is damaged.
	// Where nothing is said (a JPEG's block), the same block reads as it is.
	TEST(TiffStructure, PassesOverWhatLiesInThePictureOrTheStructure)
	{
		ByteOrder const order = ByteOrder::LittleEndian;
		constexpr std::uint16_t kUserComment = 0x9286, kFNumber = 33437, kMapDatum = 18;
		TiffDirectory ifd0;
		ifd0.entries.push_back({TiffTag::kImageDescription, TiffType::kAscii, 40, std::vector<std::uint8_t>(40, 'd')});
		ifd0.entries.push_back(
			{TiffTag::kMake, TiffType::kAscii, 10, {'T', 'e', 's', 't', 'm', 'a', 'k', 'e', 'r', 0}});
		std::vector<std::uint8_t> comment(40, 'c');
		comment[0] = 1; // (read as a table: one entry)
		comment[1] = 0;
		TiffDirectory& photo = ifd0.subDirectories[TiffTag::kExifIfd];
		photo.entries = {{kFNumber, TiffType::kRational, 1, {28, 0, 0, 0, 10, 0, 0, 0}},
						 {kUserComment, TiffType::kUndefined, 40, comment}};
		photo.subDirectories[TiffTag::kInteropIfd].entries = {{1, TiffType::kAscii, 4, {'R', '9', '8', 0}}};
		ifd0.subDirectories[TiffTag::kGpsIfd].entries = {
			{kMapDatum, TiffType::kAscii, 7, {'W', 'G', 'S', '-', '8', '4', 0}}};
		std::vector<std::uint8_t> const laidOut = SerialiseTiffBlock(ifd0, order);
		std::uint64_t const picture = laidOut.size();
		std::vector<std::uint8_t> base = laidOut;
		base.resize(laidOut.size() + 200, 'p');
		base[picture] = 2; // (read as a table: two entries)
		base[picture + 1] = 0;
		auto const valueOf = [&](std::uint32_t directory, std::uint16_t tag) {
			return ReadU32(TiffFieldOf(base, directory, tag) + 8, order);
		};
		std::uint32_t const exifDirectory = valueOf(8, TiffTag::kExifIfd), gpsDirectory = valueOf(8, TiffTag::kGpsIfd);

		struct Case
		{
			char const* name;
			std::uint32_t directory; // of the entry moved: IFD0 (8), the Exif or GPS directory
			std::uint16_t tag;
			std::uint32_t to;
			char const* problem;
			std::uint16_t leftOut; // the pointer of the directory left out, or 0: the entry moved
		};
		char const* const valueThere = "entry value overlaps the file's header, image data or directories";
		Case const cases[] = {
			{"a value in the picture", exifDirectory, kUserComment, static_cast<std::uint32_t>(picture) + 8, valueThere,
			 0},
			{"a value over the header", 8, TiffTag::kImageDescription, 0, valueThere, 0},
			// (the GPS directory's values are read after the Exif directory's table)
			{"a value in a table read before it", gpsDirectory, kMapDatum, exifDirectory, valueThere, 0},
			{"a directory in the picture", 8, TiffTag::kExifIfd, static_cast<std::uint32_t>(picture),
			 "Exif directory overlaps the file's header or image data", TiffTag::kExifIfd},
			{"a directory among the values of the one above it", exifDirectory, TiffTag::kInteropIfd,
			 valueOf(exifDirectory, kUserComment), "Interop directory overlaps values or directories read before it",
			 TiffTag::kInteropIfd},
			// (the first directory's values are read before the Exif directory's table)
			{"a directory over a value read before it", 8, TiffTag::kImageDescription, exifDirectory,
			 "Exif directory overlaps values or directories read before it", TiffTag::kExifIfd},
			{"a directory reaching past the end", 8, TiffTag::kGpsIfd, valueOf(8, TiffTag::kImageDescription),
			 "GPS directory reaches past the end", TiffTag::kGpsIfd},
		};
		JoinedRanges const notMetadata(ByteRanges{{0, 8}, {picture, picture + 200}});
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::vector<std::uint8_t> block = base;
			WriteU32(TiffFieldOf(block, c.directory, c.tag) + 8, c.to, order);
			TiffReadReport report;
			report.lenient = true;
			report.notMetadata = &notMetadata;
			TiffDirectory const read = ReadTiffDirectory(
				MemoryByteSource(block), order, 8, [](int, std::uint16_t) { return true; }, &report);
			EXPECT_EQ(report.passedOver, 1u);
			EXPECT_EQ(report.firstProblem, c.problem);
			// what is not left out stays whole
			EXPECT_EQ(AsciiValue(*read.Find(TiffTag::kMake)), "Testmaker");
			EXPECT_EQ(read.Find(TiffTag::kImageDescription) == nullptr,
					  c.tag == TiffTag::kImageDescription && c.to == 0);
			auto const below = [](TiffDirectory const& directory, std::uint16_t pointer) {
				auto const found = directory.subDirectories.find(pointer);
				return found == directory.subDirectories.end() ? nullptr : &found->second;
			};
			TiffDirectory const* const exif = below(read, TiffTag::kExifIfd);
			ASSERT_EQ(exif == nullptr, c.leftOut == TiffTag::kExifIfd);
			if (exif != nullptr)
			{
				EXPECT_NE(exif->Find(kFNumber), nullptr);
				EXPECT_EQ(exif->Find(kUserComment) == nullptr, c.tag == kUserComment);
				EXPECT_EQ(below(*exif, TiffTag::kInteropIfd) == nullptr, c.leftOut == TiffTag::kInteropIfd);
			}
			TiffDirectory const* const gps = below(read, TiffTag::kGpsIfd);
			ASSERT_EQ(gps == nullptr, c.leftOut == TiffTag::kGpsIfd);
			if (gps != nullptr)
			{
				EXPECT_EQ(gps->Find(kMapDatum) == nullptr, c.tag == kMapDatum);
			}
			if (c.leftOut == 0)
			{
				TiffDirectory const asItIs = ParseExifBlock(block).ifd0;
				TiffDirectory const& holding = c.directory == 8 ? asItIs
											   : c.directory == gpsDirectory
												   ? asItIs.subDirectories.at(TiffTag::kGpsIfd)
												   : asItIs.subDirectories.at(TiffTag::kExifIfd);
				EXPECT_NE(holding.Find(c.tag), nullptr);
			}
		}
	}

	// The host takes no more than 16 MB of EXIF values, counted together: a value beyond that,
	// alone or with the values read before it, is left out as too large, not as damaged; values
	// larger together than the block that holds them (entries sharing one) are damaged.
	TEST(MalformedExif, ValuesMoreThanTheHostTakesAreTooLargeNotDamaged)
	{
		constexpr std::uint16_t kUserComment = 0x9286;
		auto const withComment = [](std::uint64_t bytes) {
			TiffDirectory ifd0;
			ifd0.entries.push_back(
				{TiffTag::kMake, TiffType::kAscii, 10, {'T', 'e', 's', 't', 'm', 'a', 'k', 'e', 'r', 0}});
			ifd0.entries.push_back(
				{TiffTag::kImageDescription, TiffType::kAscii, 100, std::vector<std::uint8_t>(100, 'd')});
			ifd0.subDirectories[TiffTag::kExifIfd].entries = {
				{kUserComment, TiffType::kUndefined, static_cast<std::uint32_t>(bytes),
				 std::vector<std::uint8_t>(static_cast<std::size_t>(bytes), 'c')}};
			return SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
		};
		struct Case
		{
			char const* name;
			std::vector<std::uint8_t> block;
			char const* warning;
		};
		Case const cases[] = {
			{"a value within 16 MB, more with the others", withComment(kLargestMetadataBytes - 53),
			 "EXIF data too large (more than 16 MB of values); kept the tags that fit, left out 1 part"},
			{"a value of more than 16 MB", withComment(kLargestMetadataBytes + 1),
			 "EXIF data too large (a value of more than 16 MB); kept the tags that fit, left out 1 part"},
			{"values sharing their bytes", SharedValueExifBlock(1 << 20, 3),
			 "EXIF data damaged (entry values larger together than the data that holds them); kept the tags that "
			 "could be read, left out 2 parts"},
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			WarningLines warnings;
			ParsedExif const kept = ParseExifBlock(ReadableExifBlock(c.block, "photo.png"));
			EXPECT_EQ(warnings.lines, std::vector<std::string>{std::string("photo.png: ") + c.warning});
			if (kept.ifd0.Find(TiffTag::kMake) != nullptr)
			{
				EXPECT_NE(kept.ifd0.Find(TiffTag::kImageDescription), nullptr);
				EXPECT_EQ(kept.ifd0.subDirectories.count(TiffTag::kExifIfd) == 0
							  ? nullptr
							  : kept.ifd0.subDirectories.at(TiffTag::kExifIfd).Find(kUserComment),
						  nullptr);
			}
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
			std::vector<std::uint8_t> const block = SerialiseTiffBlock(ifd0, order);
			ParsedExif const parsed = ParseExifBlock(block);
			ASSERT_EQ(parsed.ifd0.entries.size(), 2u);
			EXPECT_EQ(parsed.ifd0.entries[0].tag, TiffTag::kMake); // written in tag order
			EXPECT_EQ(AsciiValue(parsed.ifd0.entries[0]), "abcd");
			EXPECT_EQ(AsciiValue(parsed.ifd0.entries[1]), "ab");
			EXPECT_EQ(parsed.ifd0.subDirectories.at(TiffTag::kExifIfd).entries[0].value, exif.entries[0].value);
			for (std::size_t i = 0; i < 3; ++i)
			{
				// every out-of-line value offset is even
				std::uint8_t const* field = &block[10 + 12 * i];
				std::uint32_t const size =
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
		HostImage const sample = ReadImageFile(std::string(IMAGEIO_SAMPLES_FOLDER) + "/sample.jpg");
		EXPECT_EQ(sample.Channels(), 3);
		EXPECT_GE(sample.Width(), 256);
		ParsedExif const exif = ParseExifBlock(sample.Exif());
		ASSERT_NE(exif.ifd0.Find(TiffTag::kMake), nullptr);
		ASSERT_NE(exif.ifd0.Find(TiffTag::kModel), nullptr);
		TiffDirectory const& photo = exif.ifd0.subDirectories.at(TiffTag::kExifIfd);
		const struct
		{
			std::uint16_t tag;
			std::uint16_t type;
		} wanted[] = {{33437, TiffType::kRational}, {41486, TiffType::kRational}, {41488, TiffType::kShort}};
		for (auto const& entry : wanted)
		{
			ASSERT_NE(photo.Find(entry.tag), nullptr) << entry.tag;
			EXPECT_EQ(photo.Find(entry.tag)->type, entry.type) << entry.tag;
		}
	}

} // namespace
