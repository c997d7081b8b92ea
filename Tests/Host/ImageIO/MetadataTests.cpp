// Metadata carried from input to output as a user of the host expects: the picture shown the
// same way up, described the same, with nothing that describes the unfiltered picture (the
// thumbnail) and nothing damaged passed on silently.
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageCodecs.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "SampleScaling.h"
#include "TiffPictures.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	std::uint32_t NextDirectoryOf(std::vector<std::uint8_t> const& block)
	{
		TiffReadReport report;
		ParseExifBlock(block, &report);
		return report.nextDirectory;
	}

	std::string TextOf(TiffDirectory const& directory, std::uint16_t tag)
	{
		TiffEntry const* entry = directory.Find(tag);
		return entry == nullptr ? "(none)" : AsciiValue(*entry);
	}

	std::uint16_t OrientationOf(ParsedExif const& exif)
	{
		TiffEntry const* entry = exif.ifd0.Find(TiffTag::kOrientation);
		return entry == nullptr ? 0 : ReadU16(entry->value.data(), exif.order);
	}

	// The thumbnail's bytes are zeros where they were: a maker note's values may lie past them.
	TEST(ExifThumbnail, IsLeftOutOfEveryOutputWhileMakerNotesKeepTheirOffsets)
	{
		std::vector<std::uint8_t> const block = CameraBlockWithThumbnail(200, 5000);
		ASSERT_NE(NextDirectoryOf(block), 0u);
		ASSERT_TRUE(MakerNoteOffsetsHold(block));
		HostImage image = PatternImage(16, 8, 3, 8);
		image.SetExif(block);
		TemporaryFolder folder;
		for (char const* name : {"out.jpg", "out.png"})
		{
			SCOPED_TRACE(name);
			WarningLines warnings;
			WriteImageFile(image, folder.Path(name));
			EXPECT_TRUE(warnings.lines.empty());
			std::vector<std::uint8_t> const written = ReadImageFile(folder.Path(name)).Exif();
			EXPECT_EQ(NextDirectoryOf(written), 0u);
			ASSERT_EQ(written.size(), block.size());
			EXPECT_TRUE(std::all_of(written.end() - 5000, written.end(), [](std::uint8_t byte) { return byte == 0; }))
				<< "the thumbnail's bytes are zeros";
			EXPECT_EQ(MakerNoteOffset(written), MakerNoteOffset(block));
			EXPECT_TRUE(MakerNoteOffsetsHold(written));
		}
		// exiv2 finds the camera and no thumbnail
		Exiv2::ExifData const inJpeg = ExifOfFile(folder.Path("out.jpg"));
		EXPECT_NE(inJpeg.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), inJpeg.end());
		EXPECT_EQ(inJpeg.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")), inJpeg.end());
	}

	// Cameras keep a preview of the unfiltered picture in their maker note besides the
	// thumbnail, each in a layout of its own. Whatever holds it, a JPEG or PNG output keeps
	// the block byte for byte but for the preview, whose bytes are zeros; bytes that only
	// start like a JPEG stream stay.
	TEST(CameraPreview, IsBlankedInJpegAndPngOutputsWhateverLayoutHoldsIt)
	{
		std::vector<std::uint8_t> const preview = SmallJpeg(320, 240);
		TemporaryFolder folder;
		for (PreviewLayout layout : {PreviewLayout::NoteHeader, PreviewLayout::ValueAfterTheNote,
									 PreviewLayout::PreviewDirectory, PreviewLayout::NotAPicture})
		{
			SCOPED_TRACE(static_cast<int>(layout));
			BlockWithPreview const camera = CameraBlockWithPreview(layout, preview);
			std::vector<std::uint8_t> expected = camera.block;
			auto const previewStart = expected.begin() + static_cast<std::ptrdiff_t>(camera.previewOffset);
			ASSERT_TRUE(camera.previewBytes == 0 || std::equal(preview.begin(), preview.end(), previewStart));
			std::fill(previewStart, previewStart + static_cast<std::ptrdiff_t>(camera.previewBytes), 0);
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetExif(camera.block);
			for (char const* name : {"out.jpg", "out.png"})
			{
				SCOPED_TRACE(name);
				WarningLines warnings;
				WriteImageFile(image, folder.Path(name));
				EXPECT_TRUE(ReadImageFile(folder.Path(name)).Exif() == expected)
					<< "the block changed beyond its preview";
				EXPECT_TRUE(warnings.lines.empty());
			}
		}
	}

	// A TIFF output's IFD0 holds what the block's IFD0 holds (texts people type, the Exif
	// tags some cameras write there, the resolution exactly as it was) but for what describes
	// the JPEG's own samples; the image's layout and colour profile are the TIFF file's own.
	TEST(ExifInTiffOutput, KeepsEveryIfd0TagThatIsNotAboutTheImagesLayout)
	{
		TemporaryFolder folder;
		std::vector<std::uint8_t> const icc = MinimalIccProfile("RGB ");
		for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian})
		{
			SCOPED_TRACE(order == ByteOrder::BigEndian ? "MM" : "II");
			ParsedExif camera = ParseExifBlock(CameraExifBlock(order));
			std::vector<TiffEntry> const tags = CameraIfd0Tags(order);
			camera.ifd0.entries.insert(camera.ifd0.entries.end(), tags.begin(), tags.end());
			camera.ifd0.entries.push_back({256, TiffType::kShort, 1, {0, 4}}); // an ImageWidth of 1024 or 4
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetExif(SerialiseTiffBlock(camera.ifd0, order));
			image.SetIccProfile(icc);
			WarningLines warnings;
			WriteImageFile(image, folder.Path("out.tif"));
			EXPECT_TRUE(warnings.lines.empty());

			FileByteSource const file(folder.Path("out.tif"));
			TiffHeader const header = ReadTiffHeader(file);
			TiffDirectory const written =
				ReadTiffDirectory(file, header.order, header.firstDirectory, [](int, std::uint16_t) { return true; });
			for (TiffEntry const& tag : tags)
			{
				SCOPED_TRACE(tag.tag);
				TiffEntry const* kept = written.Find(tag.tag);
				if (tag.tag == 531) // YCbCrPositioning
				{
					EXPECT_EQ(kept, nullptr);
					continue;
				}
				ASSERT_NE(kept, nullptr);
				EXPECT_EQ(kept->type, tag.type);
				EXPECT_EQ(kept->value, tag.value);
			}
			EXPECT_EQ(TextOf(written, TiffTag::kMake), "Testmaker");
			ASSERT_NE(written.Find(TiffTag::kIccProfile), nullptr);
			EXPECT_EQ(written.Find(TiffTag::kIccProfile)->value, icc);
			ASSERT_EQ(written.subDirectories.count(TiffTag::kExifIfd), 1u);
			EXPECT_NE(written.subDirectories.at(TiffTag::kExifIfd).Find(33437), nullptr); // FNumber
			EXPECT_EQ(written.subDirectories.count(TiffTag::kGpsIfd), 1u);

			HostImage const read = ReadImageFile(folder.Path("out.tif"));
			EXPECT_TRUE(SamePixels(read, image));
			EXPECT_EQ(read.IccProfile(), icc);
			Exiv2::ExifData const exif = ExifOfFile(folder.Path("out.tif"));
			EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.Image.XPTitle")), exif.end());
		}
	}

	// A TIFF file's Exif directory goes to the end of the file: a maker note's offsets into
	// its block cannot hold there, so it is left out, with a warning, and nothing else is.
	TEST(ExifInTiffOutput, LeavesOutTheMakerNoteWithAWarningAndKeepsEveryOtherTag)
	{
		HostImage image = PatternImage(16, 8, 3, 8);
		image.SetExif(CameraBlockWithThumbnail(200, 5000));
		TemporaryFolder folder;
		WarningLines warnings;
		WriteImageFile(image, folder.Path("out.tif"));
		ASSERT_EQ(warnings.lines.size(), 1u);
		EXPECT_EQ(warnings.lines[0], folder.Path("out.tif") +
										 ": the camera's maker note (its private settings) is left out of " +
										 folder.Path("out.tif") + ": a TIFF file cannot keep it in place");

		Exiv2::ExifData const exif = ExifOfFile(folder.Path("out.tif"));
		for (char const* key : {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Orientation", "Exif.Image.DateTime",
								"Exif.Image.Artist", "Exif.Image.Copyright", "Exif.Image.XResolution",
								"Exif.Image.ResolutionUnit", "Exif.Photo.FNumber", "Exif.GPSInfo.GPSLatitudeRef"})
			EXPECT_NE(exif.findKey(Exiv2::ExifKey(key)), exif.end()) << key;
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")), exif.end());
		EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")), exif.end());
	}

	// An entry of a count of 0 holds nothing, and TIFF readers refuse it (as other programs
	// write CFAPattern2 from a camera's JPEG): it is left out of every output without a word;
	// a JPEG or PNG output takes it out of its directory in place, every value where it was.
	TEST(ExifEntriesHoldingNothing, AreLeftOutOfEveryOutputTheRestInPlace)
	{
		constexpr std::uint16_t kCfaPattern2 = 0x828E;
		ByteOrder const order = ByteOrder::LittleEndian;
		std::vector<std::uint8_t> block = CameraBlockWithThumbnail(200, 100);
		TiffReadReport report;
		ParseExifBlock(block, &report);
		for (auto const& table : report.tables) // FNumber made CFAPattern2 of no bytes, Artist of none
			for (std::size_t i = 0; i < ReadU16(&block[table.first], order); ++i)
			{
				std::uint8_t* field = &block[table.first + 2 + 12 * i];
				if (ReadU16(field, order) == 33437)
				{
					WriteU16(field, kCfaPattern2, order);
					WriteU16(field + 2, TiffType::kByte, order);
				}
				if (ReadU16(field, order) == kCfaPattern2 || ReadU16(field, order) == TiffTag::kArtist)
					WriteU32(field + 4, 0, order);
			}
		ParsedExif const given = ParseExifBlock(block);
		ASSERT_NE(given.ifd0.Find(TiffTag::kArtist), nullptr);
		ASSERT_NE(given.ifd0.subDirectories.at(TiffTag::kExifIfd).Find(kCfaPattern2), nullptr);
		HostImage image = PatternImage(16, 8, 3, 8);
		image.SetExif(block);
		TemporaryFolder folder;
		for (char const* name : {"out.jpg", "out.png", "out.tif"})
		{
			SCOPED_TRACE(name);
			bool const tiff = std::string(name) == "out.tif";
			WarningLines warnings;
			WriteImageFile(image, folder.Path(name));
			EXPECT_EQ(warnings.lines.size(), tiff ? 1u : 0u); // (a TIFF output's: the maker note)
			std::vector<std::uint8_t> const written = ReadImageFile(folder.Path(name)).Exif();
			ParsedExif const kept = ParseExifBlock(written);
			EXPECT_EQ(kept.ifd0.Find(TiffTag::kArtist), nullptr);
			EXPECT_EQ(TextOf(kept.ifd0, TiffTag::kCopyright), "(c) A. Photographer");
			auto const photo = kept.ifd0.subDirectories.find(TiffTag::kExifIfd);
			if (tiff) // (its maker note left out too, no directory is left: libtiff refuses one of no entries)
			{
				EXPECT_EQ(photo, kept.ifd0.subDirectories.end());
				continue;
			}
			ASSERT_NE(photo, kept.ifd0.subDirectories.end());
			EXPECT_EQ(photo->second.Find(kCfaPattern2), nullptr);
			ASSERT_EQ(written.size(), block.size());
			EXPECT_NE(photo->second.Find(TiffTag::kMakerNote), nullptr);
			EXPECT_EQ(MakerNoteOffset(written), MakerNoteOffset(block));
			EXPECT_TRUE(MakerNoteOffsetsHold(written));
		}
	}

	// One JPEG segment holds 64 KB: a larger block is cut at its thumbnail first when that
	// ends the block (nothing else moves), then sheds its maker note, and keeps Orientation
	// and the camera.
	TEST(ExifInJpegOutput, TooLargeForOneSegmentShedsTheThumbnailThenTheMakerNote)
	{
		struct Case
		{
			std::size_t makerNote;
			std::size_t thumbnail;
			bool keepsMakerNote;
		};
		for (Case const& c : {Case{200, 70000, true}, Case{70000, 2000, false}})
		{
			SCOPED_TRACE(c.makerNote);
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetExif(CameraBlockWithThumbnail(c.makerNote, c.thumbnail));
			ASSERT_GT(image.Exif().size(), 65535u);
			TemporaryFolder folder;
			WarningLines warnings;
			WriteImageFile(image, folder.Path("out.jpg"));
			ParsedExif const written = ParseExifBlock(ReadImageFile(folder.Path("out.jpg")).Exif());
			EXPECT_EQ(OrientationOf(written), 6);
			EXPECT_EQ(TextOf(written.ifd0, TiffTag::kMake), "Testmaker");
			ASSERT_EQ(written.ifd0.subDirectories.count(TiffTag::kExifIfd), 1u);
			TiffDirectory const& photo = written.ifd0.subDirectories.at(TiffTag::kExifIfd);
			EXPECT_NE(photo.Find(33437), nullptr); // FNumber
			EXPECT_EQ(photo.Find(TiffTag::kMakerNote) != nullptr, c.keepsMakerNote);
			if (c.keepsMakerNote)
			{
				EXPECT_TRUE(warnings.lines.empty());
			}
			else
			{
				ASSERT_EQ(warnings.lines.size(), 1u);
				EXPECT_EQ(warnings.lines[0], folder.Path("out.jpg") + ": EXIF data too large for " +
												 folder.Path("out.jpg") + ": left out the maker note");
			}
		}
	}

	// A TIFF's picture description lives in its own IFD0; it reaches every output, the
	// orientation too when the file names no camera.
	TEST(TiffInput, KeepsItsOrientationAndDescriptionInEveryOutputFormat)
	{
		TemporaryFolder folder;
		HostImage const picture = PatternImage(12, 8, 3, 8);
		ASSERT_TRUE(WriteTiffRows(
			folder.Path("plain.tif"), 12, 8, 3, 8, 0, [&](std::uint32_t y) { return picture.Row(static_cast<int>(y)); },
			"w",
			[](TIFF* tiff) {
				TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_LEFTBOT);
				TIFFSetField(tiff, TIFFTAG_ARTIST, "A. Photographer");
				TIFFSetField(tiff, TIFFTAG_COPYRIGHT, "(c) A. Photographer");
				TIFFSetField(tiff, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
				TIFFSetField(tiff, TIFFTAG_SOFTWARE, "a raw converter");
				TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 240.0f);
				TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 240.0f);
				TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
			}));

		// and a TIFF with a GPS directory, as our writer makes one from a camera's block
		HostImage located = picture;
		located.SetExif(CameraBlockWithThumbnail(0, 16));
		WriteImageFile(located, folder.Path("located.tif"));

		HostImage const plain = ReadImageFile(folder.Path("plain.tif"));
		HostImage const gps = ReadImageFile(folder.Path("located.tif"));
		for (char const* name : {"out.jpg", "out.png", "out.tif"})
		{
			SCOPED_TRACE(name);
			WriteImageFile(plain, folder.Path(name));
			ParsedExif const exif = ParseExifBlock(ReadImageFile(folder.Path(name)).Exif());
			EXPECT_EQ(OrientationOf(exif), ORIENTATION_LEFTBOT);
			EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kArtist), "A. Photographer");
			EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kCopyright), "(c) A. Photographer");
			EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kDateTime), "2024:05:06 07:08:09");
			EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kSoftware), "a raw converter");
			ASSERT_NE(exif.ifd0.Find(TiffTag::kXResolution), nullptr);
			EXPECT_EQ(ReadU32(exif.ifd0.Find(TiffTag::kXResolution)->value.data(), exif.order), 240u);
			ASSERT_NE(exif.ifd0.Find(TiffTag::kResolutionUnit), nullptr);

			WriteImageFile(gps, folder.Path(name));
			ParsedExif const withGps = ParseExifBlock(ReadImageFile(folder.Path(name)).Exif());
			ASSERT_EQ(withGps.ifd0.subDirectories.count(TiffTag::kGpsIfd), 1u);
			EXPECT_EQ(TextOf(withGps.ifd0.subDirectories.at(TiffTag::kGpsIfd), 1), "N");
		}
	}

	// The second picture's bytes (a strip or a thumbnail) copied to the end of the file and the
	// entry `tag` of the directory at `directory` pointed there, so that a picture counted to the
	// end of the file lies over nothing else.
	void MoveSecondPictureToTheEnd(TiffOfPictures& made, std::uint64_t directory, std::uint16_t tag)
	{
		std::vector<std::uint8_t> const picture(made.bytes.begin() + static_cast<std::ptrdiff_t>(made.strips[1]),
												made.bytes.begin() +
													static_cast<std::ptrdiff_t>(made.strips[1] + 4096));
		made.strips[1] = made.bytes.size();
		made.bytes.insert(made.bytes.end(), picture.begin(), picture.end());
		TiffFieldIn(made.bytes, directory, tag).SetWord(made.strips[1]);
	}

	// The sizing entries of an odd form that a picture of GreyTiffOfPictures is given: each
	// tag's entry made SHORTs of the numbers (one the directory lacks takes the place of its
	// NewSubfileType), in the entry where they fit, else at the end of the file.
	using OddEntries = std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>>;
	void GiveSizingEntries(std::vector<std::uint8_t>& bytes, std::uint64_t directory, OddEntries const& entries)
	{
		TiffForm const form = TiffFormOf(bytes);
		for (auto const& [tag, numbers] : entries)
		{
			bool held = true;
			try
			{
				TiffFieldIn{bytes, directory, tag};
			}
			catch (std::logic_error const&) // (none of the tag)
			{
				held = false;
			}
			TiffFieldIn entry(bytes, directory, held ? tag : TiffTag::kNewSubfileType);
			entry.SetTag(tag);
			entry.SetType(TiffType::kShort);
			entry.SetCount(numbers.size());
			std::uint64_t word = 0;
			if (numbers.size() * 2 <= form.WordBytes())
				for (std::size_t i = 0; i < numbers.size(); ++i)
					word |= std::uint64_t{numbers[i]} << (16 * i);
			else
			{
				bytes.resize(bytes.size() + bytes.size() % 2);
				word = bytes.size();
				for (std::uint16_t const number : numbers)
					bytes.insert(bytes.end(),
								 {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)});
			}
			entry.SetWord(word);
		}
	}

	// The second picture of GreyTiffOfPictures made a strip of 64 x 8 pixels of 3 samples,
	// counted 1 byte, sized by `odd` besides.
	void MakeASmallStripSizedOddly(TiffOfPictures& made, OddEntries const& odd)
	{
		OddEntries sizes = {{256, {64}}, {257, {8}}, {277, {3}}, {278, {8}}};
		sizes.insert(sizes.end(), odd.begin(), odd.end());
		GiveSizingEntries(made.bytes, made.second, sizes);
		TiffFieldIn(made.bytes, made.second, TiffTag::kStripByteCounts).SetWord(1);
	}

	// The second picture of GreyTiffOfPictures, a page or a SubIFD, given a directory of its own
	// in place of the one it had: SHORT entries of the numbers given, and its strip (counted 1
	// byte) placed by the entries `offsetsTag` and `countsTag` (the strips' or the tiles'); the
	// strip moved to the end of the file, after the directory.
	void GiveTheSecondPictureADirectory(TiffOfPictures& made, SecondPicture second, OddEntries const& entries,
										std::uint16_t offsetsTag = TiffTag::kStripOffsets,
										std::uint16_t countsTag = TiffTag::kStripByteCounts)
	{
		TiffForm const form = TiffFormOf(made.bytes);
		auto const entry = [&](std::uint16_t tag, std::uint16_t type, std::vector<std::uint64_t> const& numbers) {
			std::size_t const size = form.TypeSize(type);
			TiffEntry made{tag, type, static_cast<std::uint32_t>(numbers.size()), {}};
			for (std::uint64_t const number : numbers)
				for (std::size_t byte = 0; byte < size; ++byte)
					made.value.push_back(static_cast<std::uint8_t>(number >> (8 * byte)));
			return made;
		};
		std::uint16_t const word = form.big ? TiffType::kLong8 : TiffType::kLong;
		TiffDirectory directory;
		for (auto const& [tag, numbers] : entries)
			directory.entries.push_back(entry(tag, TiffType::kShort, {numbers.begin(), numbers.end()}));
		directory.entries.push_back(entry(offsetsTag, word, {made.strips[1]}));
		directory.entries.push_back(entry(countsTag, word, {1}));
		std::sort(directory.entries.begin(), directory.entries.end(),
				  [](TiffEntry const& a, TiffEntry const& b) { return a.tag < b.tag; });
		made.second = AppendTiffDirectory(made.bytes, directory);
		if (second == SecondPicture::Page)
			SetTiffLink(made.bytes, made.ifd0, made.second);
		else
			TiffFieldIn(made.bytes, made.ifd0, 330).SetWord(made.second);
		MoveSecondPictureToTheEnd(made, made.second, offsetsTag);
	}

	// Pictures whose directory libtiff reads otherwise than its entries alone say: each a
	// picture of 64 x 16 grey pixels but for what the shape changes, and how far from its
	// strip's offset libtiff reads it (0: it reads no picture there).
	struct ShapeLibtiffReads
	{
		char const* name;
		OddEntries entries;
		std::uint64_t read;
		bool tiles = false; // (placed by TileOffsets and TileByteCounts)
	};
	std::vector<ShapeLibtiffReads> const& ShapesLibtiffReads()
	{
		OddEntries const grey = {{256, {64}}, {257, {16}}, {258, {8}}, {262, {1}}, {277, {1}}, {278, {32}}};
		auto const with = [&](OddEntries const& changes, std::vector<std::uint16_t> const& without = {}) {
			OddEntries entries;
			for (auto const& entry : grey)
				if (std::find(without.begin(), without.end(), entry.first) == without.end())
					entries.push_back(entry);
			for (auto const& change : changes)
			{
				auto const held = std::find_if(entries.begin(), entries.end(),
											   [&](auto const& entry) { return entry.first == change.first; });
				if (held != entries.end())
					held->second = change.second;
				else
					entries.push_back(change);
			}
			return entries;
		};
		static std::vector<ShapeLibtiffReads> const shapes = {
			// read as one tile of 64 x 64 from the strip's offset
			{"strips with a TileWidth and TileLength of 64", with({{322, {64}}, {323, {64}}}), 4096},
			// read as one strip, its count estimated ("Bogus StripByteCounts")
			{"tiles without a TileWidth or TileLength", with({}), 1024, true},
			// each entry of its defined form, and the directory refused
			{"BitsPerSample 0", with({{258, {0}}}), 0},
			{"no ImageLength", with({}, {257}), 0},
			{"no ImageWidth", with({}, {256}), 0},
			{"a TileWidth of 0", with({{322, {0}}, {323, {16}}}), 0, true},
			// read as a tile 16 wide of 512 bytes
			{"a TileWidth without a TileLength", with({{322, {16}}}), 512, true},
			{"YCbCrSubsampling 0,0", with({{262, {6}}, {277, {3}}, {530, {0, 0}}}), 0},
			{"YCbCrSubsampling 3,3", with({{262, {6}}, {277, {3}}, {530, {3, 3}}}), 0},
			{"YCbCrSubsampling 8,8", with({{262, {6}}, {277, {3}}, {530, {8, 8}}}), 0},
		};
		return shapes;
	}

	// A TIFF's pictures occupy the bytes they are read from: every page's, thumbnail's and
	// SubIFD's strips, those of every picture a directory the reader walks names (a thumbnail,
	// strips or a SubIFD hanging from the Exif directory), and those of the picture read as far
	// as libtiff reads them, which a short or missing StripByteCounts does not shorten (libtiff
	// estimates the counts of a single uncompressed strip from the picture's size). A picture
	// whose size the file does not say (no StripByteCounts, fewer of them than StripOffsets, a
	// JPEG thumbnail without its length) reaches the end of the file, and offsets of a signed
	// type, which libtiff reads, are offsets too. No metadata is taken from them: a value of
	// any kind whose offset points there, at pixels that happen to parse, is left out as
	// damaged, with the warning of its kind, and the rest stays. A BigTIFF is guarded as a
	// classic TIFF is.
	TEST(TiffInput, TakesNoMetadataFromAnyOfItsPicturesAsTheyAreRead)
	{
		constexpr std::uint16_t kUserComment = 0x9286, kFNumber = 33437;
		std::string const overlaps = "damaged (entry value overlaps the file's header, image data or directories)";
		std::string const exifWarning = "EXIF data " + overlaps + "; kept the tags that could be read, left out 1 part";
		std::string const iccWarning = "ICC profile " + overlaps + "; left out";
		auto const bytesEntry = [](std::uint16_t tag, std::uint16_t type, std::vector<std::uint8_t> const& bytes) {
			return TiffEntry{tag, type, static_cast<std::uint32_t>(bytes.size() / TiffTypeSize(type)), bytes};
		};
		std::string const xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
								"xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
								"rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
								"xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>";
		struct Case
		{
			char const* name;
			SecondPicture second;
			std::uint16_t tag; // the entry pointed into a picture: a metadata tag of IFD0, or UserComment
			std::size_t strip; // (0: the picture read)
			std::int64_t stripBytes; // the first picture's StripByteCounts; -1: none
			std::string warning;
			bool tiled = false;
			std::function<void(TiffOfPictures&)> alter = {}; // (before the value is put in its picture)
			std::uint64_t valueEnd = 4096; // (where in its picture the value ends)
		};
		// the second picture, a page's strip or the Exif directory's thumbnail, at the end of the file
		auto const pageAtTheEnd = [](TiffOfPictures& made) {
			MoveSecondPictureToTheEnd(made, made.second, TiffTag::kStripOffsets);
		};
		auto const thumbnailAtTheEnd = [](TiffOfPictures& made) {
			MoveSecondPictureToTheEnd(made, TiffFieldIn(made.bytes, made.ifd0, TiffTag::kExifIfd).Word(),
									  TiffTag::kJpegInterchangeFormat);
		};
		// (strips the Exif directory names, which libtiff reads no picture from: they reach the
		// end of the file, and so are put there)
		auto const exifStripsAtTheEnd = [](TiffOfPictures& made) {
			MoveSecondPictureToTheEnd(made, TiffFieldIn(made.bytes, made.ifd0, TiffTag::kExifIfd).Word(),
									  TiffTag::kStripOffsets);
		};
		auto const without = [](std::uint16_t tag, auto&& directoryOf) {
			return [tag, directoryOf](TiffOfPictures& made) {
				TiffFieldIn(made.bytes, directoryOf(made), tag).SetTag(tag + 1); // (a tag the directory lacks)
			};
		};
		auto const page = [](TiffOfPictures const& made) { return made.second; };
		auto const exifDirectory = [](TiffOfPictures& made) {
			return TiffFieldIn(made.bytes, made.ifd0, TiffTag::kExifIfd).Word();
		};
		auto const sizedOddly = [](OddEntries const& odd) {
			return [odd](TiffOfPictures& made) { MakeASmallStripSizedOddly(made, odd); };
		};
		std::vector<Case> cases = {
			{"a value in the strip of a count of 0", SecondPicture::None, kUserComment, 0, 0, exifWarning},
			{"... of 1", SecondPicture::None, kUserComment, 0, 1, exifWarning},
			{"... of half the strip", SecondPicture::None, kUserComment, 0, 2048, exifWarning},
			{"... without StripByteCounts", SecondPicture::None, kUserComment, 0, -1, exifWarning},
			{"a value in a SubIFD's picture", SecondPicture::SubIfd, kUserComment, 1, 4096, exifWarning},
			{"a value in a later page", SecondPicture::Page, kUserComment, 1, 4096, exifWarning},
			{"an XMP packet in the pixels", SecondPicture::None, TiffTag::kXmp, 0, 2048,
			 "XMP data " + overlaps + "; left out"},
			{"IPTC records in the pixels", SecondPicture::None, TiffTag::kIptc, 0, 4096,
			 "IPTC data " + overlaps + "; left out"},
			{"Photoshop resources in the pixels", SecondPicture::None, TiffTag::kPhotoshopResources, 0, 4096,
			 "Photoshop resources " + overlaps + "; left out"},
			{"an ICC profile in the pixels", SecondPicture::None, TiffTag::kIccProfile, 0, 4096, iccWarning},
			{"... in a tile", SecondPicture::None, TiffTag::kIccProfile, 0, 4096, iccWarning, true},
			{"... in a later page", SecondPicture::Page, TiffTag::kIccProfile, 1, 4096, iccWarning},
			{"... in a SubIFD's picture", SecondPicture::SubIfd, TiffTag::kIccProfile, 1, 4096, iccWarning},
			{"... in the thumbnail", SecondPicture::Thumbnail, TiffTag::kIccProfile, 1, 4096, iccWarning},
			{"a value in a tile", SecondPicture::None, kUserComment, 0, 4096, exifWarning, true},
			{"a value in the thumbnail", SecondPicture::Thumbnail, kUserComment, 1, 4096, exifWarning},
			// pictures that hang from the Exif directory
			{"a value in the Exif directory's thumbnail", SecondPicture::ExifThumbnail, kUserComment, 1, 4096,
			 exifWarning},
			{"... in its strips", SecondPicture::ExifStrips, kUserComment, 1, 4096, exifWarning, false,
			 exifStripsAtTheEnd},
			{"... in its SubIFD's picture", SecondPicture::ExifSubIfd, kUserComment, 1, 4096, exifWarning},
			{"an ICC profile in the Exif directory's thumbnail", SecondPicture::ExifThumbnail, TiffTag::kIccProfile, 1,
			 4096, iccWarning},
			{"... in its strips", SecondPicture::ExifStrips, TiffTag::kIccProfile, 1, 4096, iccWarning, false,
			 exifStripsAtTheEnd},
			{"... in its SubIFD's picture", SecondPicture::ExifSubIfd, TiffTag::kIccProfile, 1, 4096, iccWarning},
			// pictures whose size the file does not say, or whose offsets are signed
			{"a value in a later page without StripByteCounts", SecondPicture::Page, kUserComment, 1, 4096, exifWarning,
			 false,
			 [=](TiffOfPictures& made) {
				 pageAtTheEnd(made);
				 without(TiffTag::kStripByteCounts, page)(made);
			 }},
			{"... of signed StripOffsets", SecondPicture::Page, kUserComment, 1, 4096, exifWarning, false,
			 [](TiffOfPictures& made) {
				 TiffFieldIn offsets(made.bytes, made.second, TiffTag::kStripOffsets);
				 offsets.SetType(offsets.Type() == TiffType::kLong8 ? TiffType::kSLong8 : TiffType::kSLong);
			 }},
			{"... in the second of its strips, of one StripByteCounts", SecondPicture::Page, kUserComment, 1, 4096,
			 exifWarning, false,
			 [=](TiffOfPictures& made) {
				 // its strip told as two, of 2,048 bytes and of no length
				 TiffForm const form = TiffFormOf(made.bytes);
				 std::uint64_t const offsets = made.bytes.size();
				 made.bytes.resize(offsets + 2 * form.WordBytes());
				 pageAtTheEnd(made);
				 std::uint64_t const strips[] = {made.strips[1], made.strips[1] + 2048};
				 for (std::size_t i = 0; i < 2; ++i)
					 for (std::size_t byte = 0; byte < form.WordBytes(); ++byte)
						 made.bytes[offsets + i * form.WordBytes() + byte] =
							 static_cast<std::uint8_t>(strips[i] >> (8 * byte));
				 TiffFieldIn counted(made.bytes, made.second, TiffTag::kStripOffsets);
				 counted.SetCount(2);
				 counted.SetWord(offsets);
				 TiffFieldIn(made.bytes, made.second, TiffTag::kStripByteCounts).SetWord(2048);
			 }},
			{"... in the Exif directory's thumbnail without its length", SecondPicture::ExifThumbnail, kUserComment, 1,
			 4096, exifWarning, false,
			 [=](TiffOfPictures& made) {
				 thumbnailAtTheEnd(made);
				 without(514, exifDirectory)(made);
			 }},
			{"an ICC profile in a later page without StripByteCounts", SecondPicture::Page, TiffTag::kIccProfile, 1,
			 4096, iccWarning, false,
			 [=](TiffOfPictures& made) {
				 pageAtTheEnd(made);
				 without(TiffTag::kStripByteCounts, page)(made);
			 }},
			// uncompressed strips counted short, which libtiff reads whole
			{"a value in a later page's strip counted 1", SecondPicture::Page, kUserComment, 1, 4096, exifWarning,
			 false,
			 [](TiffOfPictures& made) { TiffFieldIn(made.bytes, made.second, TiffTag::kStripByteCounts).SetWord(1); }},
			{"... in the second of its four strips, counted 1,024, 1, 1,024 and 1,024", SecondPicture::Page,
			 kUserComment, 1, 4096, exifWarning, false,
			 [](TiffOfPictures& made) {
				 // the picture's last 1,024 bytes its second strip, of 16 rows
				 TiffForm const form = TiffFormOf(made.bytes);
				 std::uint64_t const s = made.strips[1];
				 std::uint64_t const numbers[] = {s, s + 3072, s + 1024, s + 2048, 1024, 1, 1024, 1024};
				 std::uint64_t const arrays = made.bytes.size();
				 for (std::uint64_t const number : numbers)
					 for (std::size_t byte = 0; byte < form.WordBytes(); ++byte)
						 made.bytes.push_back(static_cast<std::uint8_t>(number >> (8 * byte)));
				 TiffFieldIn(made.bytes, made.second, 278).SetWord(16);
				 for (std::uint16_t const tag : {TiffTag::kStripOffsets, TiffTag::kStripByteCounts})
				 {
					 TiffFieldIn array(made.bytes, made.second, tag);
					 array.SetCount(4);
					 array.SetWord(arrays + (tag == TiffTag::kStripOffsets ? 0 : 4 * form.WordBytes()));
				 }
			 }},
			// an uncompressed strip counted 1 whose sizing entries libtiff ignores, reading it
			// larger than they say: by its entries a YCbCr strip subsampled 2 x 2 (or 4 x 2) of
			// 768 bytes (or 640), read as 1,536 bytes of 3 samples a pixel (or 768 subsampled 2 x 2)
			{"a value in a later page's strip of a PhotometricInterpretation of count 2", SecondPicture::Page,
			 kUserComment, 1, 4096, exifWarning, false, sizedOddly({{262, {6, 6}}}), 1536},
			{"... in a SubIFD's", SecondPicture::SubIfd, kUserComment, 1, 4096, exifWarning, false,
			 sizedOddly({{262, {6, 6}}}), 1536},
			{"... of a YCbCrSubsampling of count 1", SecondPicture::Page, kUserComment, 1, 4096, exifWarning, false,
			 sizedOddly({{262, {6}}, {530, {4}}}), 768},
			{"... of count 3", SecondPicture::SubIfd, kUserComment, 1, 4096, exifWarning, false,
			 sizedOddly({{262, {6}}, {530, {4, 2, 2}}}), 768},
			{"an ICC profile in a later page's strip of a PhotometricInterpretation of count 2", SecondPicture::Page,
			 TiffTag::kIccProfile, 1, 4096, iccWarning, false, sizedOddly({{262, {6, 6}}}), 1536},
		};
		// a value past the strip's count where libtiff reads a page's or a SubIFD's picture
		// otherwise than its entries alone say, or, where it reads none, anywhere past its offset
		bool onAPage = true;
		for (ShapeLibtiffReads const& shape : ShapesLibtiffReads())
		{
			SecondPicture const second = onAPage ? SecondPicture::Page : SecondPicture::SubIfd;
			onAPage = !onAPage;
			cases.push_back({shape.name, second, kUserComment, 1, 4096, exifWarning, false,
							 [&shape, second](TiffOfPictures& made) {
								 GiveTheSecondPictureADirectory(made, second, shape.entries,
																shape.tiles ? TiffTag::kTileOffsets
																			: TiffTag::kStripOffsets,
																shape.tiles ? 325 : TiffTag::kStripByteCounts);
							 },
							 shape.read == 0 ? 4096 : shape.read});
		}
		TemporaryFolder folder;
		for (bool const big : {false, true})
			for (Case const& c : cases)
			{
				SCOPED_TRACE(std::string(big ? "BigTIFF: " : "TIFF: ") + c.name);
				TiffDirectory ifd0;
				ifd0.entries = {
					bytesEntry(TiffTag::kMake, TiffType::kAscii, {'T', 'e', 's', 't', 'm', 'a', 'k', 'e', 'r', 0})};
				ifd0.subDirectories[TiffTag::kExifIfd].entries = {
					bytesEntry(kFNumber, TiffType::kRational, {28, 0, 0, 0, 10, 0, 0, 0}),
					bytesEntry(kUserComment, TiffType::kUndefined, std::vector<std::uint8_t>(64, 'c'))};
				if (c.tag == TiffTag::kXmp)
					ifd0.entries.push_back(bytesEntry(c.tag, TiffType::kByte, {xmp.begin(), xmp.end()}));
				if (c.tag == TiffTag::kIptc)
					ifd0.entries.push_back(bytesEntry(c.tag, TiffType::kUndefined, PhotographIptc()));
				if (c.tag == TiffTag::kPhotoshopResources)
					ifd0.entries.push_back(bytesEntry(c.tag, TiffType::kByte, PhotoshopBlock(PhotographIptc(), false)));
				if (c.tag == TiffTag::kIccProfile)
					ifd0.entries.push_back(bytesEntry(c.tag, TiffType::kUndefined, MinimalIccProfile("GRAY")));
				TiffOfPictures made = GreyTiffOfPictures(ifd0, c.second, big, c.tiled);
				if (c.alter)
					c.alter(made);
				std::vector<std::uint8_t>& bytes = made.bytes;
				std::uint64_t const directory =
					c.tag == kUserComment ? TiffFieldIn(bytes, made.ifd0, TiffTag::kExifIfd).Word() : made.ifd0;
				// the value copied to the end of the picture, past its first half, and pointed at there
				TiffFieldIn value(bytes, directory, c.tag);
				std::uint64_t const length = value.Count() * TiffFormOf(bytes).TypeSize(value.Type());
				ASSERT_LT(length, 2048u);
				std::uint64_t const to = made.strips[c.strip] + c.valueEnd - length;
				std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(value.Word()), length,
							bytes.begin() + static_cast<std::ptrdiff_t>(to));
				value.SetWord(to);
				TiffFieldIn counts(bytes, made.ifd0, c.tiled ? 325 : TiffTag::kStripByteCounts);
				if (c.stripBytes < 0)
					counts.SetTag(280); // (MinSampleValue, which the file lacks)
				else
					counts.SetWord(static_cast<std::uint64_t>(c.stripBytes));
				std::string const path = folder.Path("pictures.tif");
				WriteBytes(path, bytes);

				WarningLines warnings;
				HostImage const image = ReadImageFile(path);
				EXPECT_EQ(image.Width(), 64);
				std::vector<std::string> expected = {path + ": " + c.warning};
				if (c.second == SecondPicture::Page)
					expected.insert(expected.begin(),
									path + ": only the first of its 2 pages is read; the others are left out");
				EXPECT_EQ(warnings.lines, expected);
				ParsedExif const exif = ParseExifBlock(image.Exif());
				EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kMake), "Testmaker");
				TiffDirectory const& photo = exif.ifd0.subDirectories.at(TiffTag::kExifIfd);
				EXPECT_NE(photo.Find(kFNumber), nullptr);
				EXPECT_EQ(photo.Find(kUserComment) == nullptr, c.tag == kUserComment);
				EXPECT_TRUE(image.Xmp().empty());
				EXPECT_TRUE(image.Iptc().empty());
				EXPECT_TRUE(image.PhotoshopResources().empty());
				EXPECT_TRUE(image.IccProfile().empty());
			}
	}

	// A TIFF with a UserComment (and Make and FNumber beside it) in its Exif directory and a
	// second picture of `second`'s kind, the comment's value moved over the end of that picture.
	TiffOfPictures TiffWithACommentOverItsSecondPicture(SecondPicture second, bool big,
														std::vector<TiffEntry> const& more = {})
	{
		constexpr std::uint16_t kUserComment = 0x9286;
		TiffDirectory ifd0;
		ifd0.entries = {
			TiffEntry{TiffTag::kMake, TiffType::kAscii, 10, {'T', 'e', 's', 't', 'm', 'a', 'k', 'e', 'r', 0}},
			TiffEntry{TiffTag::kOrientation, TiffType::kShort, 1, {6, 0}}};
		ifd0.entries.insert(ifd0.entries.end(), more.begin(), more.end());
		ifd0.subDirectories[TiffTag::kExifIfd].entries = {
			TiffEntry{33437, TiffType::kRational, 1, {28, 0, 0, 0, 10, 0, 0, 0}},
			TiffEntry{kUserComment, TiffType::kUndefined, 64, std::vector<std::uint8_t>(64, 'c')}};
		TiffOfPictures made = GreyTiffOfPictures(ifd0, second, big);
		TiffFieldIn comment(made.bytes, TiffFieldIn(made.bytes, made.ifd0, TiffTag::kExifIfd).Word(), kUserComment);
		std::uint64_t const to = made.strips[1] + 4096 - 64;
		std::copy_n(made.bytes.begin() + static_cast<std::ptrdiff_t>(comment.Word()), 64,
					made.bytes.begin() + static_cast<std::ptrdiff_t>(to));
		comment.SetWord(to);
		return made;
	}

	// A directory of one entry: its SubIFD at `below`.
	TiffDirectory SubIfdAt(std::uint64_t below, bool big)
	{
		TiffEntry entry{330, big ? TiffType::kIfd8 : TiffType::kLong, 1, std::vector<std::uint8_t>(big ? 8 : 4)};
		for (std::size_t byte = 0; byte < entry.value.size(); ++byte)
			entry.value[byte] = static_cast<std::uint8_t>(below >> (8 * byte));
		TiffDirectory directory;
		directory.entries = {entry};
		return directory;
	}

	// However deep below its first directory a TIFF's picture lies, or however far along its
	// chain of pages, the reader finds it: a value over it is left out as damaged, and the rest
	// stays. The directories are visited once each, whatever leads to them, and the walk goes
	// as far as libtiff reads.
	TEST(TiffInput, FindsAPictureHoweverDeepOrFarAlongItsDirectoriesItLies)
	{
		std::string const overlaps = "EXIF data damaged (entry value overlaps the file's header, image data or "
									 "directories); kept the tags that could be read, left out 1 part";
		TemporaryFolder folder;
		std::string const path = folder.Path("far.tif");
		for (bool const big : {false, true})
		{
			// a SubIFD five levels deep: four directories that each lead to the next by a SubIFD
			TiffOfPictures deep = TiffWithACommentOverItsSecondPicture(SecondPicture::SubIfd, big);
			std::uint64_t below = deep.second;
			for (int level = 0; level < 4; ++level)
				below = AppendTiffDirectory(deep.bytes, SubIfdAt(below, big));
			TiffFieldIn(deep.bytes, deep.ifd0, 330).SetWord(below);
			// the 65,537th page: 65,535 empty directories between the first and the page
			TiffOfPictures far = TiffWithACommentOverItsSecondPicture(SecondPicture::Page, big);
			std::uint64_t next = far.second;
			for (int page = 0; page < 65535; ++page)
				next = AppendTiffDirectory(far.bytes, TiffDirectory{}, next);
			SetTiffLink(far.bytes, far.ifd0, next);

			for (auto const& [name, made, pages] :
				 {std::make_tuple("five SubIFDs deep", &deep, 1), std::make_tuple("on the 65,537th page", &far, 65537)})
			{
				SCOPED_TRACE(std::string(big ? "BigTIFF: " : "TIFF: ") + name);
				WriteBytes(path, made->bytes);
				WarningLines warnings;
				HostImage const image = ReadImageFile(path);
				std::vector<std::string> expected = {path + ": " + overlaps};
				if (pages > 1)
					expected.insert(expected.begin(), path + ": only the first of its " + std::to_string(pages) +
														  " pages is read; the others are left out");
				EXPECT_EQ(warnings.lines, expected);
				ParsedExif const exif = ParseExifBlock(image.Exif());
				EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kMake), "Testmaker");
				TiffDirectory const& photo = exif.ifd0.subDirectories.at(TiffTag::kExifIfd);
				EXPECT_NE(photo.Find(33437), nullptr);
				EXPECT_EQ(photo.Find(0x9286), nullptr);
			}
		}
	}

	// Where the walk over a TIFF's directories cannot finish, it cannot say where the file's
	// other pictures lie: no value is taken from bytes it has not seen to be free of them, which
	// leaves those the first directory's entries hold themselves (Orientation here), with one
	// line that says why. So where a SubIFD tag's offsets, two bytes apart into a megabyte of
	// 0xFF, lead to tables that overlap so that reading them comes to more than twice the file,
	// a comment over the picture of the page the walk did not reach stays out of every output,
	// and so do Make, the Exif directory, the ICC profile and the resolution beside it.
	TEST(TiffInput, WhoseDirectoriesCannotAllBeWalkedKeepsWhatItsFirstDirectorysEntriesHold)
	{
		TemporaryFolder folder;
		std::string const path = folder.Path("unfinished.tif");
		for (bool const big : {false, true})
		{
			SCOPED_TRACE(big ? "BigTIFF" : "TIFF");
			std::size_t const word = big ? 8 : 4;
			std::vector<std::uint8_t> const profile = MinimalIccProfile("GRAY");
			TiffOfPictures made = TiffWithACommentOverItsSecondPicture(
				SecondPicture::Page, big,
				{TiffEntry{330, big ? TiffType::kIfd8 : TiffType::kLong, 10, std::vector<std::uint8_t>(10 * word)},
				 TiffEntry{TiffTag::kIccProfile, TiffType::kUndefined, static_cast<std::uint32_t>(profile.size()),
						   profile}});
			std::uint64_t const ones = made.bytes.size();
			made.bytes.resize(ones + (1 << 20), 0xFF);
			std::uint64_t const offsets = TiffFieldIn(made.bytes, made.ifd0, 330).Word();
			for (std::size_t i = 0; i < 10; ++i)
				for (std::size_t byte = 0; byte < word; ++byte)
					made.bytes[offsets + i * word + byte] = static_cast<std::uint8_t>((ones + 2 * i) >> (8 * byte));
			WriteBytes(path, made.bytes);

			WarningLines warnings;
			HostImage const image = ReadImageFile(path);
			EXPECT_EQ(warnings.lines,
					  (std::vector<std::string>{
						  path + ": only the first of its 2 pages is read; the others are left out",
						  path + ": could not find all its pictures (its directories share their bytes: read, they "
								 "come to more than twice the file); its metadata outside its first directory's own "
								 "entries may lie in one, and are left out"}));
			ParsedExif const exif = ParseExifBlock(image.Exif());
			EXPECT_EQ(OrientationOf(exif), 6);
			EXPECT_EQ(exif.ifd0.Find(TiffTag::kMake), nullptr);
			EXPECT_TRUE(exif.ifd0.subDirectories.empty());
			EXPECT_TRUE(image.IccProfile().empty());
			EXPECT_FALSE(image.Resolution().has_value());
		}
	}

	// The walk goes as far along a chain of directories as libtiff reads, 1,048,576 of them, and
	// says that it stopped where there are more.
	TEST(TiffPictureWalk, GoesAsFarAsLibtiffReadsAndSaysWhereItStops)
	{
		// the first directory and 1,048,575 empty ones after it
		TiffOfPictures made = GreyTiffOfPictures({}, SecondPicture::None);
		std::uint64_t const last = AppendTiffDirectory(made.bytes, TiffDirectory{});
		std::uint64_t next = last;
		for (std::size_t i = 2; i < (std::size_t{1} << 20); ++i)
			next = AppendTiffDirectory(made.bytes, TiffDirectory{}, next);
		SetTiffLink(made.bytes, made.ifd0, next);
		std::uint64_t const oneMore = AppendTiffDirectory(made.bytes, TiffDirectory{});
		for (bool const more : {false, true})
		{
			SCOPED_TRACE(more ? "one more" : "as many as libtiff reads");
			SetTiffLink(made.bytes, last, more ? oneMore : 0);
			MemoryByteSource const file(made.bytes);
			TiffPicturePlaces found;
			AddTiffFilePictures(file, ReadTiffFileHeader(file), found);
			EXPECT_EQ(found.unfinished, more ? "more than 1,048,576 directories" : "");
		}
	}

	// An uncompressed strip or tile counts as far as its rows reach, whatever its count says:
	// libtiff reads it so (and estimates the counts where they are bogus). Each counts the bytes
	// libtiff reckons it holds, in every layout, and not one byte more, so that what lies after
	// the picture stays metadata; a compressed one counts what its count says.
	TEST(TiffPictureWalk, CountsAnUncompressedStripOrTileAsFarAsItsRowsReach)
	{
		struct Layout
		{
			char const* name;
			std::uint32_t width, height;
			std::uint16_t samples, bits, photometric, planar, compression;
			std::uint32_t rowsPerStrip, tileSide; // (a tile side of 0: strips)
			std::uint16_t subsampling[2] = {1, 1};
		} const layouts[] = {
			{"grey, strips of 7 rows", 33, 20, 1, 8, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 7,
			 0},
			{"bilevel", 17, 9, 1, 1, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 4, 0},
			{"RGB of 16 bits", 33, 20, 3, 16, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 3, 0},
			{"RGB in planes", 33, 20, 3, 8, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, 7, 0},
			{"YCbCr subsampled 2x2",
			 33,
			 20,
			 3,
			 8,
			 PHOTOMETRIC_YCBCR,
			 PLANARCONFIG_CONTIG,
			 COMPRESSION_NONE,
			 8,
			 0,
			 {2, 2}},
			{"YCbCr subsampled 4x1",
			 33,
			 20,
			 3,
			 8,
			 PHOTOMETRIC_YCBCR,
			 PLANARCONFIG_CONTIG,
			 COMPRESSION_NONE,
			 5,
			 0,
			 {4, 1}},
			{"RGB tiles", 40, 30, 3, 8, PHOTOMETRIC_RGB, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0, 16},
			{"RGB tiles in planes", 40, 30, 3, 8, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, COMPRESSION_NONE, 0, 16},
			{"LZW strips", 33, 20, 1, 8, PHOTOMETRIC_MINISBLACK, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 7, 0},
		};
		TemporaryFolder folder;
		std::string const path = folder.Path("pages.tif");
		for (bool const big : {false, true})
			for (Layout const& layout : layouts)
			{
				SCOPED_TRACE(std::string(big ? "BigTIFF, " : "TIFF, ") + layout.name);
				bool const tiled = layout.tileSide != 0;
				// a page of 8 x 8 grey pixels, then the page of the layout, each strip or tile
				// written whole
				TIFF* tiff = TIFFOpen(path.c_str(), big ? "w8" : "w");
				ASSERT_NE(tiff, nullptr);
				std::vector<std::uint8_t> data(64, 0x5A);
				TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 8);
				TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
				TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
				TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
				TIFFWriteEncodedStrip(tiff, 0, data.data(), 64);
				TIFFWriteDirectory(tiff);
				TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, layout.width);
				TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, layout.height);
				TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
				TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
				TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
				TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
				TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
				if (layout.photometric == PHOTOMETRIC_YCBCR)
					TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, layout.subsampling[0], layout.subsampling[1]);
				if (tiled)
				{
					TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tileSide);
					TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tileSide);
				}
				else
					TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
				std::uint32_t const striles = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
				std::uint32_t const perPlane =
					layout.planar == PLANARCONFIG_SEPARATE ? striles / layout.samples : striles;
				for (std::uint32_t i = 0; i < striles; ++i)
				{
					std::uint32_t const first = i % perPlane * layout.rowsPerStrip;
					tmsize_t const size =
						tiled ? TIFFTileSize(tiff)
							  : TIFFVStripSize(tiff, std::min(layout.rowsPerStrip, layout.height - first));
					data.assign(static_cast<std::size_t>(size), static_cast<std::uint8_t>(i * 7));
					ASSERT_EQ(size, tiled ? TIFFWriteEncodedTile(tiff, i, data.data(), size)
										  : TIFFWriteEncodedStrip(tiff, i, data.data(), size));
				}
				TIFFClose(tiff);
				// where libtiff put them, and what it counted of each
				tiff = TIFFOpen(path.c_str(), "r");
				ASSERT_NE(tiff, nullptr);
				ASSERT_EQ(TIFFSetDirectory(tiff, 1), 1);
				std::uint64_t const page = TIFFCurrentDirOffset(tiff);
				std::vector<std::pair<std::uint64_t, std::uint64_t>> written;
				for (std::uint32_t i = 0; i < striles; ++i)
					written.emplace_back(TIFFGetStrileOffset(tiff, i), TIFFGetStrileByteCount(tiff, i));
				TIFFClose(tiff);

				// every count of the page made 1
				std::vector<std::uint8_t> bytes = ReadBytes(path);
				TiffFieldIn counts(bytes, page, tiled ? 325 : TiffTag::kStripByteCounts);
				TiffForm const form = TiffFormOf(bytes);
				std::size_t const unit = form.TypeSize(counts.Type());
				if (counts.Count() * unit <= form.WordBytes()) // (in the entry)
				{
					std::uint64_t ones = 0;
					for (std::uint64_t i = 0; i < counts.Count(); ++i)
						ones |= std::uint64_t{1} << (8 * unit * i);
					counts.SetWord(ones);
				}
				else
					for (std::uint64_t i = 0; i < counts.Count(); ++i)
						for (std::size_t byte = 0; byte < unit; ++byte)
							bytes.at(counts.Word() + i * unit + byte) = byte == 0 ? 1 : 0;
				MemoryByteSource const file(bytes);
				TiffPicturePlaces const found = WhereTiffPicturesLie(file);
				ASSERT_EQ(found.unfinished, "");
				for (auto const& [offset, count] : written)
				{
					std::uint64_t const end = offset + (layout.compression == COMPRESSION_NONE ? count : 1);
					EXPECT_TRUE(found.places.Overlaps(end - 1, end)) << "strip or tile at " << offset;
					bool const another = std::any_of(written.begin(), written.end(),
													 [end](auto const& strile) { return strile.first == end; });
					EXPECT_EQ(another, found.places.Overlaps(end, end + 1)) << "strip or tile at " << offset;
				}
			}
	}

	// Where a directory's strips and tiles lie, and how far each reaches, is what libtiff itself
	// reads there: a directory whose entries libtiff ignores (a count it does not expect, taking
	// its default instead), repairs (a strip's count estimated) or reads otherwise than they say
	// (strips with a tile's size, tiles without one), and one it refuses although each entry has
	// the form its tag is defined with; where libtiff reads no picture, the strip, which another
	// reader may read as anything, reaches the end of the file, and so does every strip where
	// libtiff cannot be asked. Each shape's strip, counted 1, of a later page and of a SubIFD,
	// ends exactly where libtiff, led to its directory as to a SubIFD, reads it.
	TEST(TiffPictureWalk, TakesWhereLibtiffReadsEachDirectorysPicturesAndHowFar)
	{
		struct Case
		{
			std::string name;
			std::function<void(TiffOfPictures&, SecondPicture)> shape;
		};
		std::vector<Case> cases;
		for (ShapeLibtiffReads const& shape : ShapesLibtiffReads())
			cases.push_back({shape.name, [&shape](TiffOfPictures& made, SecondPicture second) {
								 GiveTheSecondPictureADirectory(made, second, shape.entries,
																shape.tiles ? TiffTag::kTileOffsets
																			: TiffTag::kStripOffsets,
																shape.tiles ? 325 : TiffTag::kStripByteCounts);
							 }});
		// strips of 64 x 8 pixels of 3 samples, sized by entries libtiff ignores
		for (auto const& [name, odd, longs] :
			 {std::make_tuple("PhotometricInterpretation of count 2", OddEntries{{262, {6, 6}}}, 0),
			  std::make_tuple("YCbCrSubsampling of count 1", OddEntries{{262, {6}}, {530, {4}}}, 0),
			  std::make_tuple("YCbCrSubsampling of count 3", OddEntries{{262, {6}}, {530, {4, 2, 2}}}, 0),
			  std::make_tuple("SamplesPerPixel as a LONG", OddEntries{{262, {2}}}, 277),
			  std::make_tuple("BitsPerSample of differing values", OddEntries{{258, {8, 16, 8}}}, 0)})
			cases.push_back({name, [odd = odd, longs = longs](TiffOfPictures& made, SecondPicture) {
								 MakeASmallStripSizedOddly(made, odd);
								 if (longs != 0)
									 TiffFieldIn(made.bytes, made.second, static_cast<std::uint16_t>(longs))
										 .SetType(TiffType::kLong);
							 }});
		TemporaryFolder folder;
		std::string const path = folder.Path("odd.tif");
		for (bool const big : {false, true})
			for (SecondPicture const second : {SecondPicture::Page, SecondPicture::SubIfd})
				for (Case const& c : cases)
				{
					SCOPED_TRACE(std::string(big ? "BigTIFF, " : "TIFF, ") +
								 (second == SecondPicture::Page ? "a page, " : "a SubIFD, ") + c.name);
					TiffOfPictures made = GreyTiffOfPictures(TiffDirectory{}, second, big);
					c.shape(made, second);
					WriteBytes(path, made.bytes);
					std::uint64_t const strip = made.strips[1], size = made.bytes.size();
					// what libtiff itself reads there: its count of the strip or tile, or its size
					std::uint64_t read = size - strip;
					TIFF* tiff = TIFFOpen(path.c_str(), "r");
					ASSERT_NE(tiff, nullptr);
					if (TIFFSetSubDirectory(tiff, made.second) == 1)
					{
						std::uint32_t rows = 0, length = 0;
						TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
						TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &length);
						read = std::max<std::uint64_t>(
							TIFFGetStrileByteCount(tiff, 0),
							TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFVStripSize64(tiff, std::min(rows, length)));
					}
					TIFFClose(tiff);
					ASSERT_GT(read, 1u);

					MemoryByteSource const file(made.bytes);
					TiffPicturePlaces asked = WhereTiffPicturesLie(file);
					EXPECT_TRUE(asked.places.Overlaps(strip + read - 1, strip + read));
					EXPECT_FALSE(asked.places.Overlaps(strip + read, strip + read + 1));
					TiffPicturePlaces unasked;
					AddTiffFilePictures(file, ReadTiffFileHeader(file), unasked);
					unasked.places.Join();
					EXPECT_TRUE(unasked.places.Overlaps(size - 1, size));
				}
	}

	// A source read through its reads alone (it cannot be mapped, so that libtiff reads it so
	// too), counting the bytes read.
	class CountedReads : public ByteSource
	{
	public:
		explicit CountedReads(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)), _source(_bytes) {}
		std::uint64_t Size() const override { return _source.Size(); }
		void Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const override
		{
			_source.Read(offset, length, out);
			read += length;
		}
		std::uint8_t const* Mapped() const override { return nullptr; }

		mutable std::uint64_t read = 0;

	private:
		std::vector<std::uint8_t> _bytes;
		MemoryByteSource _source;
	};

	// Asking libtiff how it reads a directory costs reading that directory, whatever else the
	// file holds: the pictures of a file of 4,000 pages, each with a SubIFD (whose RowsPerStrip
	// is an SLONG), are found in reading about twice the bytes of one of 2,000 (led to a SubIFD
	// off its chain of pages, libtiff would count the whole chain first).
	TEST(TiffPictureWalk, AsksLibtiffAboutADirectoryAtTheCostOfReadingIt)
	{
		for (bool const big : {false, true})
		{
			SCOPED_TRACE(big ? "BigTIFF" : "TIFF");
			std::uint64_t read[2] = {};
			for (std::size_t i = 0; i < 2; ++i)
			{
				CountedReads const file(TiffOfPagesWithSubIfds(std::size_t{2000} << i, big));
				EXPECT_EQ(WhereTiffPicturesLie(file).unfinished, "");
				read[i] = file.read;
			}
			EXPECT_LT(static_cast<double>(read[1]), 2.2 * static_cast<double>(read[0]));
		}
	}

	// No metadata is taken from a TIFF's header either: its 8 bytes, or a BigTIFF's 16 (whose
	// last 8 hold the offset of its first directory and reserved bytes).
	TEST(TiffInput, TakesNoMetadataFromItsHeader)
	{
		std::string const artist = "A. Photographer, 2024";
		TiffDirectory ifd0;
		ifd0.entries = {TiffEntry{TiffTag::kArtist, TiffType::kAscii, static_cast<std::uint32_t>(artist.size() + 1),
								  std::vector<std::uint8_t>(artist.c_str(), artist.c_str() + artist.size() + 1)}};
		TemporaryFolder folder;
		for (bool const big : {false, true})
		{
			SCOPED_TRACE(big ? "BigTIFF" : "TIFF");
			TiffOfPictures made = GreyTiffOfPictures(ifd0, SecondPicture::None, big);
			std::vector<std::uint8_t>& bytes = made.bytes;
			// the strip moved on, so that the value pointed at the header's last 4 bytes lies
			// over nothing else the file holds
			TiffFieldIn(bytes, made.ifd0, TiffTag::kStripOffsets).SetWord(made.strips[0] + 64);
			TiffFieldIn(bytes, made.ifd0, TiffTag::kArtist).SetWord(big ? 12 : 4);
			std::string const path = folder.Path("header.tif");
			WriteBytes(path, bytes);
			WarningLines warnings;
			HostImage const image = ReadImageFile(path);
			EXPECT_EQ(warnings.lines,
					  std::vector<std::string>{path + ": EXIF data damaged (entry value overlaps the file's header, "
													  "image data or directories); left out"});
			EXPECT_TRUE(image.Exif().empty());
		}
	}

	// The pointer to a TIFF's Exif directory is followed in any integer type, as exiftool
	// follows it: a signed one (an SLONG, a BigTIFF's SLONG8) or a SHORT as well as a LONG or an
	// IFD. One that holds no offset (a negative one, one of another type) leaves the directory
	// out with a warning line that names it, and nothing else: in a file whose Exif directory
	// follows the first directory's values, and in one that libtiff laid out, the directory
	// before the first.
	TEST(TiffInput, FollowsThePointerToItsExifDirectoryInAnyIntegerTypeAndNamesOneItCannot)
	{
		constexpr std::uint16_t kFNumber = 33437;
		std::string const notFollowed = "EXIF data damaged (the pointer to its Exif directory holds no offset); kept "
										"the tags that could be read, left out 1 part";
		struct Case
		{
			char const* name;
			std::uint16_t classicType, bigType;
			std::int64_t word; // (0: the offset as it was)
			bool followed;
		} const cases[] = {
			{"signed", TiffType::kSLong, TiffType::kSLong8, 0, true},
			{"a SHORT", TiffType::kShort, TiffType::kShort, 0, true},
			{"an IFD", TiffType::kIfd, TiffType::kIfd8, 0, true},
			{"negative", TiffType::kSLong, TiffType::kSLong8, -8, false},
			{"of text", TiffType::kAscii, TiffType::kAscii, 0, false},
		};
		TiffDirectory ifd0;
		ifd0.entries = {
			TiffEntry{TiffTag::kMake, TiffType::kAscii, 10, {'T', 'e', 's', 't', 'm', 'a', 'k', 'e', 'r', 0}}};
		ifd0.subDirectories[TiffTag::kExifIfd].entries = {
			TiffEntry{kFNumber, TiffType::kRational, 1, {28, 0, 0, 0, 10, 0, 0, 0}}};
		TemporaryFolder folder;
		std::string const path = folder.Path("pointer.tif");
		for (bool const big : {false, true})
			for (bool const byLibtiff : {false, true})
				for (Case const& c : cases)
				{
					SCOPED_TRACE(std::string(big ? "BigTIFF, " : "TIFF, ") + (byLibtiff ? "by libtiff, " : "") +
								 c.name);
					std::vector<std::uint8_t> bytes;
					if (byLibtiff)
					{
						WriteCameraTiff(path, big ? "w8" : "w", PatternImage(16, 8, 3, 8), "",
										MinimalIccProfile("RGB "));
						bytes = ReadBytes(path);
					}
					else
						bytes = GreyTiffOfPictures(ifd0, SecondPicture::None, big).bytes;
					TiffForm const form = TiffFormOf(bytes);
					std::uint64_t const first =
						form.big ? ReadU64(&bytes[8], form.order) : ReadU32(&bytes[4], form.order);
					TiffFieldIn pointer(bytes, first, TiffTag::kExifIfd);
					ASSERT_LT(pointer.Word(), 65536u); // (a SHORT holds it)
					pointer.SetType(big ? c.bigType : c.classicType);
					if (c.word != 0)
						pointer.SetWord(static_cast<std::uint64_t>(c.word));
					WriteBytes(path, bytes);

					WarningLines warnings;
					HostImage const image = ReadImageFile(path);
					EXPECT_EQ(warnings.lines, c.followed ? std::vector<std::string>()
														 : std::vector<std::string>{path + ": " + notFollowed});
					ParsedExif const exif = ParseExifBlock(image.Exif());
					EXPECT_EQ(TextOf(exif.ifd0, TiffTag::kMake), "Testmaker");
					auto const photo = exif.ifd0.subDirectories.find(TiffTag::kExifIfd);
					ASSERT_EQ(photo != exif.ifd0.subDirectories.end(), c.followed);
					if (c.followed)
					{
						EXPECT_NE(photo->second.Find(kFNumber), nullptr);
					}
				}
	}

	// A BigTIFF keeps its ICC profile, which libtiff and the host's reader of its metadata both
	// read.
	TEST(TiffInput, ABigTiffKeepsItsIccProfile)
	{
		TemporaryFolder folder;
		std::vector<std::uint8_t> const profile = MinimalIccProfile("GRAY");
		std::vector<std::uint8_t> const row(8, 100);
		ASSERT_TRUE(WriteTiffRows(
			folder.Path("big.tif"), 8, 4, 1, 8, 0, [&](std::uint32_t) { return row.data(); }, "w8",
			[&](TIFF* tiff) {
				TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data());
			}));
		WarningLines warnings;
		EXPECT_EQ(ReadImageFile(folder.Path("big.tif")).IccProfile(), profile);
		EXPECT_EQ(warnings.lines, std::vector<std::string>());
	}

	// A BigTIFF's numbers of its own 8-byte types reach an output's EXIF data in the 4-byte
	// types that EXIF data hold (classic TIFF's): a LONG8 as a LONG, an SLONG8 as an SLONG, an
	// IFD8 as an IFD; an entry holding a number beyond them is left out with a warning line.
	TEST(TiffInput, ABigTiffsEightByteNumbersAreHeldInTheFourByteTypesOfEveryOutputsExifData)
	{
		auto const numbers = [](std::uint16_t tag, std::uint16_t type, std::vector<std::uint64_t> const& values) {
			TiffEntry entry{tag, type, static_cast<std::uint32_t>(values.size()), {}};
			for (std::uint64_t value : values)
				for (int byte = 0; byte < 8; ++byte)
					entry.value.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
			return entry;
		};
		constexpr std::uint16_t kPixelXDimension = 40962, kPixelYDimension = 40963, kSigned = 49999, kPlace = 49998,
								kPair = 49997;
		TiffDirectory ifd0;
		ifd0.entries = {numbers(kSigned, TiffType::kSLong8, {static_cast<std::uint64_t>(-5)}),
						numbers(kPlace, TiffType::kIfd8, {1234}),
						numbers(kPair, TiffType::kLong8, {7, std::uint64_t{1} << 32})};
		ifd0.subDirectories[TiffTag::kExifIfd].entries = {numbers(kPixelXDimension, TiffType::kLong8, {4000}),
														  numbers(kPixelYDimension, TiffType::kLong8, {3000})};
		TemporaryFolder folder;
		std::string const path = folder.Path("big.tif");
		WriteBytes(path, GreyTiffOfPictures(ifd0, SecondPicture::None, true).bytes);
		WarningLines warnings;
		HostImage const image = ReadImageFile(path);
		EXPECT_EQ(warnings.lines,
				  std::vector<std::string>{path + ": EXIF data: tag 49997 holds 8-byte numbers beyond the 4-byte ones "
												  "EXIF data hold; left out"});
		ParsedExif const exif = ParseExifBlock(image.Exif());
		struct Expected
		{
			TiffDirectory const* directory;
			std::uint16_t tag;
			std::uint16_t type;
			std::uint32_t value;
		};
		TiffDirectory const& photo = exif.ifd0.subDirectories.at(TiffTag::kExifIfd);
		for (Expected const& expected : {Expected{&exif.ifd0, kSigned, TiffType::kSLong, 0xFFFFFFFBu},
										 Expected{&exif.ifd0, kPlace, TiffType::kIfd, 1234},
										 Expected{&photo, kPixelXDimension, TiffType::kLong, 4000},
										 Expected{&photo, kPixelYDimension, TiffType::kLong, 3000}})
		{
			SCOPED_TRACE(expected.tag);
			TiffEntry const* entry = expected.directory->Find(expected.tag);
			ASSERT_NE(entry, nullptr);
			EXPECT_EQ(entry->type, expected.type);
			EXPECT_EQ(entry->count, 1u);
			ASSERT_EQ(entry->value.size(), 4u);
			EXPECT_EQ(ReadU32(entry->value.data(), exif.order), expected.value);
		}
		EXPECT_EQ(exif.ifd0.Find(kPair), nullptr);
	}

	// Associated alpha: the file holds colour already multiplied by opacity. The host holds
	// straight alpha, and writes it labelled as such.
	TEST(TiffAssociatedAlpha, IsReadAsStraightAlphaAndWrittenStraight)
	{
		TemporaryFolder folder;
		for (int depth : {8, 16})
		{
			SCOPED_TRACE(depth);
			std::uint32_t const full = depth == 16 ? 65535 : 255;
			// premultiplied: half-transparent (20,0,10), opaque white, transparent, a tenth
			std::uint32_t const scale = depth == 16 ? 257 : 1;
			std::uint32_t const file[4][4] = {{10 * scale, 0, 5 * scale, (full + 1) / 2},
											  {full, full, full, full},
											  {0, 0, 0, 0},
											  {26 * scale, 13 * scale, 0, 26 * scale}};
			std::vector<std::uint8_t> bytes(16 * (depth / 8));
			for (int i = 0; i < 16; ++i)
			{
				if (depth == 16)
					reinterpret_cast<std::uint16_t*>(bytes.data())[i] = static_cast<std::uint16_t>(file[i / 4][i % 4]);
				else
					bytes[i] = static_cast<std::uint8_t>(file[i / 4][i % 4]);
			}
			TIFF* tiff = TIFFOpen(folder.Path("associated.tif").c_str(), "w");
			ASSERT_NE(tiff, nullptr);
			TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
			TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
			TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
			TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, depth);
			TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
			std::uint16_t const extra[] = {EXTRASAMPLE_ASSOCALPHA};
			TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
			TIFFWriteScanline(tiff, bytes.data(), 0, 0);
			TIFFClose(tiff);

			HostImage const read = ReadImageFile(folder.Path("associated.tif"));
			auto const sample = [&](int pixel, int c) -> double {
				std::size_t const i = static_cast<std::size_t>(pixel) * 4 + c;
				return depth == 16 ? read.Samples16()[i] / 32768.0 * 255.0 : read.Samples8()[i];
			};
			double const expected[4][3] = {{20, 0, 10}, {255, 255, 255}, {0, 0, 0}, {255, 127.5, 0}};
			for (int p = 0; p < 4; ++p)
				for (int c = 0; c < 3; ++c)
					EXPECT_NEAR(sample(p, c), expected[p][c], depth == 16 ? 0.05 : 0.5) << p << "," << c;

			WriteImageFile(read, folder.Path("straight.tif"));
			TIFF* written = TIFFOpen(folder.Path("straight.tif").c_str(), "r");
			ASSERT_NE(written, nullptr);
			std::uint16_t count = 0;
			std::uint16_t const* kinds = nullptr;
			ASSERT_EQ(TIFFGetField(written, TIFFTAG_EXTRASAMPLES, &count, &kinds), 1);
			ASSERT_EQ(count, 1);
			EXPECT_EQ(kinds[0], EXTRASAMPLE_UNASSALPHA);
			TIFFClose(written);
			EXPECT_TRUE(SamePixels(ReadImageFile(folder.Path("straight.tif")), read));
		}
	}

	// A damaged colour profile must not reach a colour manager: it is left out, with one
	// warning naming the file.
	TEST(DamagedIccProfile, IsLeftOutWithOneWarningInEveryFormat)
	{
		TemporaryFolder folder;
		std::vector<std::uint8_t> cut = MinimalIccProfile("RGB ");
		cut.resize(300);
		for (char const* name : {"cut.jpg", "cut.tif"})
		{
			SCOPED_TRACE(name);
			HostImage image = PatternImage(8, 8, 3, 8);
			image.SetIccProfile(cut);
			WriteImageFile(image, folder.Path(name));
			WarningLines warnings;
			EXPECT_TRUE(ReadImageFile(folder.Path(name)).IccProfile().empty());
			ASSERT_EQ(warnings.lines.size(), 1u);
			EXPECT_EQ(warnings.lines[0],
					  folder.Path(name) + ": ICC profile damaged (truncated: 300 of 420 bytes); left out");
		}

		// PNG: a profile chunk whose compressed data are damaged (zlib's checksum fails, the
		// chunk's own holds)
		HostImage image = PatternImage(8, 8, 3, 8);
		image.SetIccProfile(MinimalIccProfile("RGB "));
		WriteImageFile(image, folder.Path("bad.png"));
		std::vector<std::uint8_t> bytes = ReadBytes(folder.Path("bad.png"));
		std::string const text(bytes.begin(), bytes.end());
		std::size_t const chunk = text.find("iCCP");
		ASSERT_NE(chunk, std::string::npos);
		std::uint32_t const length = ReadU32(&bytes[chunk - 4], ByteOrder::BigEndian);
		std::vector<std::uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 4),
									   bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 4 + length));
		data[sizeof "ICC profile" + 1 + 20] ^= 0x20;
		bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(chunk - 4),
					bytes.begin() + static_cast<std::ptrdiff_t>(chunk + 8 + length));
		WriteBytes(folder.Path("bad.png"), bytes);
		InsertPngChunk(folder.Path("bad.png"), "iCCP", data);
		WarningLines warnings;
		HostImage const read = ReadImageFile(folder.Path("bad.png"));
		EXPECT_TRUE(read.IccProfile().empty());
		EXPECT_TRUE(SamePixels(read, image));
		ASSERT_EQ(warnings.lines.size(), 1u);
		EXPECT_EQ(warnings.lines[0], folder.Path("bad.png") + ": ICC profile damaged (iCCP chunk whose compressed data "
															  "do not decompress); left out");
	}

	// What a writer writes, the readers take again: metadata larger than a file of its format
	// holds, or than a reader takes, is left out as too large with one warning line when it is
	// written (a profile in more segments than a JPEG file can count, EXIF data whose values come
	// to more than 16 MB with a TIFF file's own tags) or read (a JPEG's resource block of more
	// than 16 MB), and the file written reads again without a word.
	TEST(MetadataLimits, WhatAWriterWritesItsReaderTakesAgain)
	{
		TemporaryFolder folder;
		std::vector<std::uint8_t> profile = MinimalIccProfile("RGB ");
		profile.resize(16720000, 0); // more than 255 segments of a JPEG file, less than 16 MB
		WriteU32(profile.data(), static_cast<std::uint32_t>(profile.size()), ByteOrder::BigEndian);
		TiffDirectory ifd0;
		ifd0.entries.push_back({TiffTag::kMake, TiffType::kAscii, 5, {'M', 'a', 'k', 'e', 0}});
		std::uint32_t const comment = static_cast<std::uint32_t>(kLargestMetadataBytes - 10);
		ifd0.subDirectories[TiffTag::kExifIfd].entries.push_back(
			{0x9286, TiffType::kUndefined, comment, std::vector<std::uint8_t>(comment, 'c')});
		std::vector<std::uint8_t> const exif = SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
		struct Case
		{
			char const* output;
			std::vector<std::uint8_t> profile;
			std::vector<std::uint8_t> exif;
			char const* warning; // of the writer, {output} standing for the output's path; none for nullptr
		};
		Case const cases[] = {
			{"profile.jpg", profile, {}, "ICC profile too large for {output}: left out"},
			{"profile.tif", profile, {}, nullptr},
			{"exif.tif", {}, exif, "EXIF data too large for {output} (more than 16 MB of values): left out"},
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.output);
			HostImage image = PatternImage(16, 8, 3, 8);
			image.SetIccProfile(c.profile);
			image.SetExif(c.exif);
			std::string const path = folder.Path(c.output);
			{
				WarningLines warnings;
				WriteImageFile(image, path);
				std::string warning = c.warning == nullptr ? "" : c.warning;
				if (std::size_t const at = warning.find("{output}"); at != std::string::npos)
					warning.replace(at, 8, path);
				EXPECT_EQ(warnings.lines, c.warning == nullptr ? std::vector<std::string>()
															   : std::vector<std::string>{path + ": " + warning});
			}
			WarningLines warnings;
			HostImage const read = ReadImageFile(path);
			EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
			EXPECT_EQ(c.warning == nullptr ? c.profile.size() : 0, read.IccProfile().size());
		}

		// a resource continued over 260 segments
		std::vector<std::uint8_t> block = {'8', 'B', 'I', 'M', 0x0F, 0xA0, 0, 0, 0, 0, 0, 0};
		block.resize(260 * 65000, 7);
		WriteU32(&block[8], static_cast<std::uint32_t>(block.size() - 12), ByteOrder::BigEndian);
		std::vector<std::vector<std::uint8_t>> segments;
		for (std::size_t at = 0; at < block.size(); at += 65000)
		{
			segments.emplace_back(std::begin("Photoshop 3.0"), std::end("Photoshop 3.0"));
			segments.back().insert(segments.back().end(), block.begin() + static_cast<std::ptrdiff_t>(at),
								   block.begin() + static_cast<std::ptrdiff_t>(at + 65000));
		}
		std::string const path = folder.Path("resources.jpg");
		WriteImageFile(PatternImage(16, 8, 3, 8), path);
		InsertJpegSegments(path, 0xED, segments);
		WarningLines warnings;
		EXPECT_TRUE(ReadImageFile(path).PhotoshopResources().empty());
		EXPECT_EQ(warnings.lines,
				  std::vector<std::string>{path + ": Photoshop resources too large (more than 16 MB); left out"});
	}

} // namespace

namespace
{

	// A file refused for its picture gives its one error line, no warning about its metadata
	// before it.
	TEST(DamagedExif, InAFileRefusedForItsPictureGivesNoWarning)
	{
		TemporaryFolder folder;
		std::vector<std::uint8_t> block = CameraExifBlock(ByteOrder::LittleEndian);
		block.resize(block.size() - 20);
		WriteImageFile(PatternImage(64, 64, 3, 8), folder.Path("cut.jpg"));
		AddExifToFile(folder.Path("cut.jpg"), block);
		{
			WarningLines warnings;
			EXPECT_FALSE(ReadImageFile(folder.Path("cut.jpg")).Exif().empty());
			EXPECT_EQ(warnings.lines.size(), 1u);
		}
		std::vector<std::uint8_t> bytes = ReadBytes(folder.Path("cut.jpg"));
		bytes.resize(bytes.size() - 400);
		WriteBytes(folder.Path("cut.jpg"), bytes);
		WarningLines warnings;
		EXPECT_THROW(ReadImageFile(folder.Path("cut.jpg")), ImageFileError);
		EXPECT_TRUE(warnings.lines.empty());
	}

} // namespace
