// The program on the metadata of photographs: what a photographer keeps (XMP, IPTC, the
// camera's maker note) reaches every output unchanged; and on files whose metadata is
// damaged or built to attack it: the picture still runs, what is left out is one warning
// line (none under --quiet), and the memory the run takes follows the file's size, not what
// its EXIF block claims.
#include "ChildProcess.h"
#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "PhotoshopResources.h"
#include "ProgramTestSupport.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <malloc.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

namespace Wendale::TestSupport
{
	namespace
	{

		using Wendale::ImageIO::ByteOrder;
		using Wendale::TestSupport::ReadBytes;
		using Wendale::TestSupport::TemporaryFolder;
		using Wendale::TestSupport::WriteBytes;

		// A PNG holding `data` in a chunk of `type` just after its header, whatever the data are.
		void WritePngWithChunk(std::string const& path, char const type[4], std::vector<uint8_t> const& data)
		{
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), path);
			Wendale::TestSupport::InsertPngChunk(path, type, data);
		}

		// A PNG holding `block` in an eXIf chunk just after its header, whatever the block is.
		void WritePngWithExifChunk(std::string const& path, std::vector<uint8_t> const& block)
		{
			WritePngWithChunk(path, "eXIf", block);
		}

		std::vector<uint8_t> Deflated(std::vector<uint8_t> const& bytes)
		{
			uLongf size = compressBound(static_cast<uLong>(bytes.size()));
			std::vector<uint8_t> deflated(size);
			compress(deflated.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()));
			deflated.resize(size);
			return deflated;
		}

		// The data of a PNG chunk of a keyword and its content: "ICC profile", the profile deflated
		// (iCCP); a keyword and its text deflated (zTXt, iTXt as `compressedItxt`).
		std::vector<uint8_t> KeywordChunkData(std::string const& keyword, std::vector<uint8_t> const& content,
											  bool compressedItxt = false)
		{
			std::vector<uint8_t> data(keyword.begin(), keyword.end());
			data.push_back(0);
			if (compressedItxt)
				data.insert(data.end(), {1, 0, 0, 0}); // compressed, zlib, no language or translated keyword
			else
				data.push_back(0); // zlib
			std::vector<uint8_t> const deflated = Deflated(content);
			data.insert(data.end(), deflated.begin(), deflated.end());
			return data;
		}

		// A raw profile of `type` holding `bytes` in hexadecimal, as PNG text chunks hold IPTC
		// records and image resources, its length in 8 places where `padded` (as exiv2, exiftool
		// and ImageMagick write it); and the bytes such a text holds.
		std::vector<uint8_t> RawProfile(std::string const& type, std::vector<uint8_t> const& bytes, bool padded = false)
		{
			std::ostringstream text;
			text << "\n" << type << "\n" << std::setw(padded ? 8 : 0) << bytes.size();
			for (std::size_t i = 0; i < bytes.size(); ++i)
				text << (i % 36 == 0 ? "\n" : "") << "0123456789abcdef"[bytes[i] >> 4]
					 << "0123456789abcdef"[bytes[i] & 15];
			text << "\n";
			std::string const held = text.str();
			return std::vector<uint8_t>(held.begin(), held.end());
		}

		std::vector<uint8_t> RawProfileBytes(std::string const& text)
		{
			std::istringstream lines(text);
			std::string line, type, digits;
			std::size_t length = 0;
			lines >> type >> length;
			while (lines >> line)
				digits += line;
			std::vector<uint8_t> bytes;
			for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
				bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
			EXPECT_EQ(length, bytes.size());
			return bytes;
		}

		// The text of a PNG file's zTXt chunk of `keyword`, decompressed; empty when it has none.
		std::string CompressedTextOf(std::string const& path, std::string const& keyword)
		{
			std::vector<uint8_t> const bytes = ReadBytes(path);
			for (std::size_t at = 8; at + 12 <= bytes.size();)
			{
				uint32_t const length = Wendale::ImageIO::ReadU32(&bytes[at], ByteOrder::BigEndian);
				std::string const type(bytes.begin() + at + 4, bytes.begin() + at + 8);
				std::string const data(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
				if (type == "zTXt" && data.compare(0, keyword.size() + 2, keyword + '\0' + '\0') == 0)
				{
					uLongf size = 16 << 20;
					std::string text(size, '\0');
					uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
							   reinterpret_cast<Bytef const*>(data.data() + keyword.size() + 2),
							   static_cast<uLong>(data.size() - keyword.size() - 2));
					text.resize(size);
					return text;
				}
				at += 12 + length;
			}
			return {};
		}

		// The ICC profile exiv2 finds in a file.
		std::vector<uint8_t> IccProfileOf(std::string const& path)
		{
			auto image = Exiv2::ImageFactory::open(path);
			image->readMetadata();
			if (!image->iccProfileDefined())
				return {};
			Exiv2::DataBuf const* const profile = image->iccProfile();
			return std::vector<uint8_t>(profile->pData_, profile->pData_ + profile->size_);
		}

		// A resource of a Photoshop resource block, without a name.
		std::vector<uint8_t> PhotoshopResource(char const signature[4], uint16_t id, std::vector<uint8_t> const& data)
		{
			std::vector<uint8_t> resource(signature, signature + 4);
			resource.resize(12, 0);
			Wendale::ImageIO::WriteU16(&resource[4], id, ByteOrder::BigEndian);
			Wendale::ImageIO::WriteU32(&resource[8], static_cast<uint32_t>(data.size()), ByteOrder::BigEndian);
			resource.insert(resource.end(), data.begin(), data.end());
			if (data.size() % 2 != 0)
				resource.push_back(0);
			return resource;
		}

		// A JPEG's APP13 segment of a resource block: "Photoshop 3.0", a NUL and the block.
		std::vector<uint8_t> PhotoshopSegment(std::vector<uint8_t> const& block)
		{
			std::string const signature("Photoshop 3.0", sizeof "Photoshop 3.0");
			std::vector<uint8_t> payload = block;
			payload.insert(payload.begin(), signature.begin(), signature.end());
			return payload;
		}

		// A TIFF whose Exif directory has `entries` entries of distinct tags all naming one
		// value of `valueBytes` bytes at the end of the file.
		void WriteTiffWithSharedExifValue(std::string const& path, uint32_t valueBytes, uint32_t entries)
		{
			Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(16, 16, 3, 8);
			image.SetExif(Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
			Wendale::ImageIO::WriteImageFile(image, path);
			std::vector<uint8_t> bytes = ReadBytes(path);
			ByteOrder const order = ByteOrder::LittleEndian;
			if (bytes.size() % 2 != 0)
				bytes.push_back(0);
			uint32_t const directory = static_cast<uint32_t>(bytes.size());
			uint32_t const value = directory + 2 + 12 * entries + 4;
			bytes.resize(value + valueBytes, 'x');
			Wendale::ImageIO::WriteU16(&bytes[directory], static_cast<uint16_t>(entries), order);
			for (uint32_t i = 0; i < entries; ++i)
			{
				uint8_t* field = &bytes[directory + 2 + 12 * i];
				Wendale::ImageIO::WriteU16(field, static_cast<uint16_t>(40000 + i), order);
				Wendale::ImageIO::WriteU16(field + 2, Wendale::ImageIO::TiffType::kUndefined, order);
				Wendale::ImageIO::WriteU32(field + 4, valueBytes, order);
				Wendale::ImageIO::WriteU32(field + 8, value, order);
			}
			Wendale::ImageIO::WriteU32(&bytes[directory + 2 + 12 * entries], 0, order);
			uint32_t const ifd0 = Wendale::ImageIO::ReadU32(&bytes[4], order);
			for (uint16_t i = 0; i < Wendale::ImageIO::ReadU16(&bytes[ifd0], order); ++i)
			{
				uint8_t* field = &bytes[ifd0 + 2 + 12 * i];
				if (Wendale::ImageIO::ReadU16(field, order) == Wendale::ImageIO::TiffTag::kExifIfd)
					Wendale::ImageIO::WriteU32(field + 8, directory, order);
			}
			WriteBytes(path, bytes);
		}

		// A 64x48 JPEG holding the XMP packet and its extension (in pieces of 40000 bytes, the
		// one numbered `leftOut` left out), the Photoshop resource block given (in an APP13
		// segment) and a camera's EXIF block.
		void WriteJpegWithXmp(std::string const& path, std::string const& packet, std::string const& extension,
							  std::size_t leftOut = 0, std::vector<uint8_t> const& resources = {})
		{
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), path);
			if (!resources.empty())
				Wendale::TestSupport::InsertJpegSegments(path, 0xED, {PhotoshopSegment(resources)});
			std::vector<std::vector<uint8_t>> segments = Wendale::TestSupport::XmpSegments(packet, extension, 40000);
			if (leftOut != 0)
				segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(leftOut));
			Wendale::TestSupport::InsertJpegSegments(path, 0xE1, segments);
			Wendale::TestSupport::AddExifToFile(path, Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
		}

		// The XMP of a JPEG file put together as a reader of extended XMP does: the packet, the
		// extension's pieces in the order of their offsets, and the digests the pieces give.
		struct JpegXmpParts
		{
			std::string packet;
			std::string extension;
			std::set<std::string> digests;
		};

		JpegXmpParts XmpOfJpeg(std::string const& path)
		{
			std::string const packetSignature("http://ns.adobe.com/xap/1.0/", 29);
			std::string const extensionSignature("http://ns.adobe.com/xmp/extension/", 35);
			JpegXmpParts parts;
			std::map<uint32_t, std::string> pieces;
			for (std::vector<uint8_t> const& payload : Wendale::TestSupport::JpegSegmentPayloads(path, 0xE1))
			{
				std::string const text(payload.begin(), payload.end());
				if (text.rfind(packetSignature, 0) == 0)
				{
					parts.packet = text.substr(packetSignature.size());
				}
				else if (text.rfind(extensionSignature, 0) == 0)
				{
					parts.digests.insert(text.substr(35, 32));
					uint32_t const offset = Wendale::ImageIO::ReadU32(&payload[35 + 32 + 4], ByteOrder::BigEndian);
					pieces[offset] = text.substr(35 + 32 + 8);
				}
			}
			for (auto const& piece : pieces)
				parts.extension += piece.second;
			return parts;
		}

		// The XMP packet exiv2 read from a file, as the file holds it: exiv2 gives its own
		// layout of the properties otherwise, and of a TIFF file the properties alone (and the
		// tag's bytes).
		std::string RawXmpPacket(Exiv2::Image& image)
		{
			image.writeXmpFromPacket(true);
			Exiv2::ExifData const& exif = image.exifData();
			auto const tag = exif.findKey(Exiv2::ExifKey("Exif.Image.XMLPacket"));
			if (!image.xmpPacket().empty() || tag == exif.end())
				return image.xmpPacket();
			std::string bytes(static_cast<std::size_t>(tag->size()), '\0');
			tag->copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
			return bytes;
		}

		// The properties of a packet and its extension together, as exiv2 reads them, sorted.
		std::vector<std::string> JoinedProperties(std::string const& packet, std::string const& extension)
		{
			std::vector<std::string> lines;
			for (std::string const& xmp : {packet, extension})
			{
				Exiv2::XmpData data;
				Exiv2::XmpParser::decode(data, xmp);
				for (std::string const& line : Wendale::TestSupport::Lines(data))
					if (line.rfind("Xmp.xmpNote.HasExtendedXMP=", 0) != 0)
						lines.push_back(line);
			}
			std::sort(lines.begin(), lines.end());
			return lines;
		}

		// filterhost as a process with the test bundles (or those of `plugins`): its exit
		// status, standard error and peak resident memory (the kernel's account of the child).
		Wendale::TestSupport::ProgramResult RunChild(std::vector<std::string> arguments,
													 std::string const& plugins = INVERT_BUNDLES_DIR)
		{
			arguments.insert(arguments.begin(), FILTERHOST_PATH);
			Wendale::TestSupport::ProgramStart start{arguments,
													 {"WENDALE_PLUGIN_PATH=" + plugins,
													  "XDG_DATA_HOME=/nonexistent-wendale-test-data",
													  "PATH=/usr/bin:/bin"}};
			start.standardOutputFile = "/dev/null";
			return Wendale::TestSupport::RunProgram(start);
		}

		// Runs the test filter from `input` to `output`, which goes well and without a word.
		void ExpectQuietRun(std::string const& input, std::string const& output)
		{
			Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);
		}

		// The first directory of a TIFF file, every entry of it.
		Wendale::ImageIO::TiffDirectory FirstDirectoryOf(std::string const& path)
		{
			Wendale::ImageIO::FileByteSource const file(path);
			Wendale::ImageIO::TiffHeader const header = Wendale::ImageIO::ReadTiffHeader(file);
			return Wendale::ImageIO::ReadTiffDirectory(file, header.order, header.firstDirectory,
													   [](int, uint16_t) { return true; });
		}

		// The TIFF file with `entries` added to its first directory (little-endian values), as
		// another program writes them: the directory laid out again at the end of the file.
		void AddToFirstDirectory(std::string const& path, std::vector<Wendale::ImageIO::TiffEntry> const& entries)
		{
			std::vector<uint8_t> bytes = ReadBytes(path);
			bytes.resize(bytes.size() + bytes.size() % 2);
			Wendale::ImageIO::TiffDirectory additions;
			additions.entries = entries;
			std::vector<uint8_t> const directory = Wendale::ImageIO::FirstDirectoryWithAdditions(
				Wendale::ImageIO::MemoryByteSource(bytes), additions, static_cast<uint32_t>(bytes.size()));
			Wendale::ImageIO::WriteU32(&bytes[4], static_cast<uint32_t>(bytes.size()), ByteOrder::LittleEndian);
			bytes.insert(bytes.end(), directory.begin(), directory.end());
			WriteBytes(path, bytes);
		}

		// A little-endian entry of `type` holding `values`, each of the type's size.
		Wendale::ImageIO::TiffEntry Entry(uint16_t tag, uint16_t type, std::vector<uint32_t> const& values)
		{
			Wendale::ImageIO::TiffEntry entry{tag, type, static_cast<uint32_t>(values.size()), {}};
			std::size_t const size =
				Wendale::ImageIO::TiffTypeSize(type) == 8 ? 4 : Wendale::ImageIO::TiffTypeSize(type);
			if (type == Wendale::ImageIO::TiffType::kRational)
				entry.count /= 2; // the values are numerators and denominators
			for (uint32_t const value : values)
				for (std::size_t i = 0; i < size; ++i)
					entry.value.push_back(static_cast<uint8_t>(value >> (8 * i)));
			return entry;
		}

		Wendale::ImageIO::TiffEntry BytesEntry(uint16_t tag, uint16_t type, std::string const& bytes)
		{
			return {tag, type, static_cast<uint32_t>(bytes.size()), std::vector<uint8_t>(bytes.begin(), bytes.end())};
		}

		// What an input loses on its way (damaged metadata, pages past the first) is one warning
		// line naming it, none under --quiet, and the picture runs all the same.
		TEST(MetadataRun, WhatAnInputLosesIsOneWarningLineAndNoneUnderQuiet)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> beyond = Wendale::TestSupport::CameraExifBlock(ByteOrder::BigEndian);
			beyond[7] = 0xF0; // IFD0 beyond the end
			WritePngWithExifChunk(folder.Path("beyond.png"), beyond);
			std::vector<uint8_t> unmarked = Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian);
			unmarked[0] = unmarked[1] = 'X'; // no byte-order mark
			WritePngWithExifChunk(folder.Path("unmarked.png"), unmarked);
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8),
											 folder.Path("unmarked.jpg"));
			Wendale::TestSupport::AddExifToFile(folder.Path("unmarked.jpg"), unmarked);
			Wendale::ImageIO::HostImage profiled = Wendale::TestSupport::PatternImage(16, 16, 3, 8);
			profiled.SetIccProfile(Wendale::TestSupport::MinimalIccProfile("RGB "));
			Wendale::ImageIO::WriteImageFile(profiled, folder.Path("profile.tif"));
			std::vector<uint8_t> bytes = ReadBytes(folder.Path("profile.tif"));
			Wendale::TestSupport::MoveTiffValuePastTheEnd(bytes, Wendale::ImageIO::TiffTag::kIccProfile);
			WriteBytes(folder.Path("profile.tif"), bytes);
			Wendale::TestSupport::WriteMultiPageTiff(folder.Path("pages.tif"), 3);
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			WriteJpegWithXmp(folder.Path("damaged-xmp.jpg"), packet.substr(0, packet.find("</rdf:RDF>")), "");
			std::string const extension = Wendale::TestSupport::HistoryXmp(100000);
			WriteJpegWithXmp(folder.Path("piece-missing.jpg"),
							 Wendale::TestSupport::XmpNamingExtension("Harbour", extension), extension, 2);
			std::vector<uint8_t> iptc = Wendale::TestSupport::PhotographIptc();
			iptc[0] = 0x1D; // no record's mark
			Wendale::TestSupport::WriteTiffWithMetadata(
				folder.Path("damaged-iptc.tif"), Wendale::TestSupport::PatternImage(16, 16, 3, 8), packet, iptc, {});

			Wendale::TestSupport::WriteTiffWithMetadata(
				folder.Path("xmp-type.tif"), Wendale::TestSupport::PatternImage(16, 16, 3, 8), packet, {}, {});
			bytes = ReadBytes(folder.Path("xmp-type.tif"));
			uint32_t const ifd0 = Wendale::ImageIO::ReadU32(&bytes[4], ByteOrder::LittleEndian);
			for (uint16_t i = 0; i < Wendale::ImageIO::ReadU16(&bytes[ifd0], ByteOrder::LittleEndian); ++i)
				if (Wendale::ImageIO::ReadU16(&bytes[ifd0 + 2 + 12 * i], ByteOrder::LittleEndian) == 700)
					Wendale::ImageIO::WriteU16(&bytes[ifd0 + 2 + 12 * i + 2], 99, ByteOrder::LittleEndian);
			WriteBytes(folder.Path("xmp-type.tif"), bytes);

			struct Case
			{
				char const* name;
				char const* warning;
			};
			Case const cases[] = {
				{"beyond.png", "EXIF data damaged (read past the end of the data); left out"},
				{"unmarked.png", "EXIF data damaged (eXIf: incorrect byte-order specifier); left out"},
				{"unmarked.jpg", "EXIF data damaged (no TIFF byte-order mark); left out"},
				{"profile.tif", "ICC profile damaged (read past the end of the file); left out"},
				{"pages.tif", "only the first of its 3 pages is read; the others are left out"},
				{"damaged-xmp.jpg", "XMP data damaged (not readable as XMP); left out"},
				{"piece-missing.jpg", "extended XMP damaged (pieces missing); left out"},
				{"damaged-iptc.tif", "IPTC data damaged (not IPTC records); left out"},
				{"xmp-type.tif", "XMP data damaged (of unknown field type 99); left out"},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::string const input = folder.Path(c.name);
				Wendale::TestSupport::ProgramResult const warned =
					RunChild({"run", "test invert", input, folder.Path("out.png"), "tiN1=0"});
				EXPECT_EQ(0, warned.status) << warned.err;
				EXPECT_EQ("filterhost: warning: " + input + ": " + c.warning + "\n", warned.err);

				Wendale::TestSupport::ProgramResult const quiet =
					RunChild({"run", "--quiet", "test invert", input, folder.Path("quiet.png"), "tiN1=0"});
				EXPECT_EQ(0, quiet.status) << quiet.err;
				EXPECT_EQ("", quiet.err);
				EXPECT_TRUE(
					Wendale::TestSupport::SamePixels(Wendale::ImageIO::ReadImageFile(folder.Path("out.png")),
													 Wendale::ImageIO::ReadImageFile(folder.Path("quiet.png"))));
			}
		}

		// A camera's JPEG: the pictures of the unfiltered picture its EXIF block holds (a preview
		// in its maker note; the thumbnail, with its link) reach no output, their bytes zeros,
		// every other byte of the block as it was: what a compact camera's maker note keeps
		// after the thumbnail still reads.
		TEST(MetadataRun, ACamerasPicturesReachNoOutputAndItsMakerNoteStillReads)
		{
			TemporaryFolder folder;
			Wendale::TestSupport::BlockWithPreview const preview = Wendale::TestSupport::CameraBlockWithPreview(
				Wendale::TestSupport::PreviewLayout::ValueAfterTheNote, Wendale::TestSupport::SmallJpeg(320, 240));
			Wendale::TestSupport::BlockWithThumbnail const compact = Wendale::TestSupport::CompactCameraBlock();
			Exiv2::ExifData const given = Wendale::TestSupport::DecodeExif(compact.block);
			ASSERT_NE(given.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")), given.end());
			ASSERT_NE(given.findKey(Exiv2::ExifKey("Exif.Nikon3.Quality")), given.end());
			struct Case
			{
				std::vector<uint8_t> block;
				std::size_t pictureOffset;
				std::size_t pictureBytes;
				bool thumbnail;
			};
			Case const cases[] = {{preview.block, preview.previewOffset, preview.previewBytes, false},
								  {compact.block, compact.thumbnailOffset, compact.thumbnailBytes, true}};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.thumbnail ? "thumbnail" : "preview");
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
												 folder.Path("camera.jpg"));
				Wendale::TestSupport::AddExifToFile(folder.Path("camera.jpg"), c.block);
				std::vector<uint8_t> expected = c.block;
				std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(c.pictureOffset), c.pictureBytes, 0);
				if (c.thumbnail) // IFD0's link to IFD1, big-endian
					std::fill_n(expected.begin() + 8 + 2 + 12 * (expected[8] << 8 | expected[9]), 4, 0);
				for (char const* output : {"out.jpg", "out.png"})
				{
					SCOPED_TRACE(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", folder.Path("camera.jpg"), folder.Path(output)});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("", run.err);
					EXPECT_TRUE(Wendale::ImageIO::ReadImageFile(folder.Path(output)).Exif() == expected)
						<< "the block changed beyond its pictures";
					if (!c.thumbnail)
						continue;
					Exiv2::ExifData const exif = Wendale::TestSupport::ExifOfFile(folder.Path(output));
					auto const quality = exif.findKey(Exiv2::ExifKey("Exif.Nikon3.Quality"));
					ASSERT_NE(quality, exif.end());
					EXPECT_EQ("FINE", quality->toString().substr(0, 4));
					EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")), exif.end());
				}
			}
		}

		// A camera's JPEG whose IFD0 holds texts people type and Exif tags: a TIFF output holds
		// them too, as JPEG and PNG outputs do.
		TEST(MetadataRun, ATiffOutputKeepsTheTagsOfTheInputsIfd0)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::ParsedExif camera =
				Wendale::ImageIO::ParseExifBlock(Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
			std::vector<Wendale::ImageIO::TiffEntry> const tags =
				Wendale::TestSupport::CameraIfd0Tags(ByteOrder::LittleEndian);
			camera.ifd0.entries.insert(camera.ifd0.entries.end(), tags.begin(), tags.end());
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
											 folder.Path("camera.jpg"));
			Wendale::TestSupport::AddExifToFile(folder.Path("camera.jpg"),
												Wendale::ImageIO::SerialiseTiffBlock(camera.ifd0, camera.order));
			Wendale::TestSupport::ProgramResult const run =
				RunChild({"run", "test invert", folder.Path("camera.jpg"), folder.Path("out.tif")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);

			Wendale::ImageIO::FileByteSource const file(folder.Path("out.tif"));
			Wendale::ImageIO::TiffHeader const header = Wendale::ImageIO::ReadTiffHeader(file);
			Wendale::ImageIO::TiffDirectory const written = Wendale::ImageIO::ReadTiffDirectory(
				file, header.order, header.firstDirectory, [](int, uint16_t) { return true; });
			for (uint16_t const tag : {0x9C9B, 0x9C9C, 0x9C9D, 0x9C9E, 0x9C9F, 0xA402, 0xA403, 0xA405, 0xA408, 0xA409,
									   0xA40A, 282, 283, 296})
			{
				auto const given =
					std::find_if(tags.begin(), tags.end(),
								 [&](Wendale::ImageIO::TiffEntry const& entry) { return entry.tag == tag; });
				Wendale::ImageIO::TiffEntry const* kept = written.Find(tag);
				ASSERT_NE(nullptr, kept) << tag;
				EXPECT_EQ(given->value, kept->value) << tag;
			}
		}

		// The tags of a classic TIFF file's first directory, in the order its table holds them.
		std::vector<uint16_t> FirstDirectoryTags(std::string const& path)
		{
			std::vector<uint8_t> const bytes = ReadBytes(path);
			ByteOrder const order = bytes.at(0) == 'I' ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
			uint32_t const at = Wendale::ImageIO::ReadU32(&bytes.at(4), order);
			std::vector<uint16_t> tags(Wendale::ImageIO::ReadU16(&bytes.at(at), order));
			for (std::size_t i = 0; i < tags.size(); ++i)
				tags[i] = Wendale::ImageIO::ReadU16(&bytes.at(at + 2 + 12 * i), order);
			return tags;
		}

		// A program that copies a TIFF's tags into a JPEG's or PNG's EXIF data leaves the TIFF's
		// XMP packet there (tag 700), and an edit of the file's own packet then makes that copy
		// stale. A TIFF output holds each tag once, in ascending order, and its packet is the
		// image's own, which a run from it keeps; where the image carries none, the EXIF data's.
		TEST(MetadataRun, ATiffOutputHoldsEachTagOnceAndTheImagesOwnXmpPacket)
		{
			std::string const stale = Wendale::TestSupport::PhotographXmp("Stale", 0);
			std::string const edited = Wendale::TestSupport::PhotographXmp("Edited", 0);
			Wendale::ImageIO::TiffDirectory ifd0;
			ifd0.entries = {BytesEntry(Wendale::ImageIO::TiffTag::kMake, Wendale::ImageIO::TiffType::kAscii,
									   std::string("Testmaker", 10)),
							BytesEntry(Wendale::ImageIO::TiffTag::kXmp, Wendale::ImageIO::TiffType::kByte, stale),
							BytesEntry(Wendale::ImageIO::TiffTag::kSoftware, Wendale::ImageIO::TiffType::kAscii,
									   std::string("Pillow", 7))};
			ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd].entries = {
				Entry(33437, Wendale::ImageIO::TiffType::kRational, {28, 10})};
			std::vector<uint8_t> const block = Wendale::ImageIO::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
			TemporaryFolder folder;
			for (char const* input : {"copied.jpg", "copied.png"})
				for (bool const ownPacket : {true, false})
				{
					SCOPED_TRACE(std::string(input) + (ownPacket ? ", its packet edited" : ", no packet of its own"));
					std::string const path = folder.Path(input);
					if (std::string(input) == "copied.jpg")
					{
						Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(32, 24, 3, 8), path);
						Wendale::TestSupport::AddExifToFile(path, block);
						if (ownPacket)
							Wendale::TestSupport::InsertJpegSegments(
								path, 0xE1, Wendale::TestSupport::XmpSegments(edited, "", 60000));
					}
					else
					{
						WritePngWithExifChunk(path, block);
						if (ownPacket)
							Wendale::TestSupport::InsertPngChunk(path, "iTXt",
																 Wendale::TestSupport::XmpTextChunkData(edited));
					}
					std::string const output = folder.Path("out.tif");
					ExpectQuietRun(path, output);
					std::vector<uint16_t> const tags = FirstDirectoryTags(output);
					EXPECT_TRUE(std::adjacent_find(tags.begin(), tags.end(), std::greater_equal<uint16_t>()) ==
								tags.end())
						<< "tags once each, ascending";
					EXPECT_EQ(1, std::count(tags.begin(), tags.end(), Wendale::ImageIO::TiffTag::kXmp));
					EXPECT_EQ(1, std::count(tags.begin(), tags.end(), Wendale::ImageIO::TiffTag::kSoftware));
					std::string const title = ownPacket ? "Edited" : "Stale";
					for (std::string const& written : {output, folder.Path("again.png")})
					{
						if (written != output)
							ExpectQuietRun(output, written);
						std::vector<uint8_t> const xmp = Wendale::ImageIO::ReadImageFile(written).Xmp();
						std::string const packet(xmp.begin(), xmp.end());
						EXPECT_NE(std::string::npos, packet.find(title)) << written;
						EXPECT_EQ(std::string::npos, packet.find(ownPacket ? "Stale" : "Edited")) << written;
					}
				}
		}

		// Such a copy holds the TIFF's ICC profile, IPTC records and image resources as well: of a
		// kind the image carries none of, the copy is a TIFF output's own, read as the image's own
		// is (a sound one in its own tag, in the output's form: records padded to whole LONGs; a
		// damaged one left out with the warning line the image's own would get), where a JPEG or
		// PNG output keeps the EXIF data as they are. Of a kind the image carries, the copy goes,
		// and what only a packet's copy held is named.
		TEST(MetadataRun, ATiffOutputTakesTheCopiesInItsExifDataOfWhatTheImageLacksForItsOwn)
		{
			namespace io = Wendale::ImageIO;
			auto const packet = [](std::string const& title, std::string const& more) {
				return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
					   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
					   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
					   "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
					   title + "</rdf:li></rdf:Alt></dc:title>" + more + "</rdf:Description></rdf:RDF></x:xmpmeta>";
			};
			std::string const own = packet("Edited", "");
			std::string const copied =
				packet("Stale", "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">(c) A. Photographer</rdf:li>"
								"</rdf:Alt></dc:rights><xmp:Rating>4</xmp:Rating>");
			std::vector<uint8_t> const profile = Wendale::TestSupport::MinimalIccProfile("RGB ");
			std::vector<uint8_t> const ownProfile = Wendale::TestSupport::WidelyUsedSrgbProfile();
			struct Case
			{
				char const* name;
				io::TiffEntry copy; // in the EXIF data's first directory
				bool ownXmp;
				bool ownIcc;
				std::string warning; // after the input's name, "" for none; "OUT" names the output
				io::TiffEntry held; // what the output's first directory holds of the tag (no value: none)
			};
			auto const bytes = [](std::vector<uint8_t> const& value) {
				return std::string(value.begin(), value.end());
			};
			auto const none = [](uint16_t tag) { return io::TiffEntry{tag, 0, 0, {}}; };
			Case const cases[] = {
				{"a profile", BytesEntry(34675, io::TiffType::kUndefined, bytes(profile)), false, false, "",
				 BytesEntry(34675, io::TiffType::kUndefined, bytes(profile))},
				{"a profile beside its own", BytesEntry(34675, io::TiffType::kUndefined, bytes(profile)), false, true,
				 "", BytesEntry(34675, io::TiffType::kUndefined, bytes(ownProfile))},
				{"no profile", BytesEntry(34675, io::TiffType::kUndefined, std::string(64, 'p')), false, false,
				 "ICC profile damaged (shorter than its header); left out (writing OUT)", none(34675)},
				{"records", BytesEntry(33723, io::TiffType::kUndefined, std::string("\x1c\x02\x05\x00\x02hi", 7)),
				 false, false, "",
				 BytesEntry(33723, io::TiffType::kLong, std::string("\x1c\x02\x05\x00\x02hi\x00", 8))},
				{"records cut short", BytesEntry(33723, io::TiffType::kUndefined, std::string("\x1c\x02\x50\x00", 4)),
				 false, false, "IPTC data damaged (a record reaches past the end); left out (writing OUT)",
				 none(33723)},
				{"no packet", BytesEntry(700, io::TiffType::kByte, copied.substr(0, copied.size() / 2)), false, false,
				 "XMP data damaged (not readable as XMP); left out (writing OUT)", none(700)},
				{"a packet beside its own", BytesEntry(700, io::TiffType::kByte, copied), true, false,
				 "the XMP packet copied into its EXIF data (tag 700) is left out of OUT, which holds its own packet; "
				 "dc:rights and xmp:Rating, which only the copy holds, go with it",
				 BytesEntry(700, io::TiffType::kByte, own)},
			};
			TemporaryFolder folder;
			for (Case const& c : cases)
				for (char const* input : {"copied.jpg", "copied.png"})
				{
					SCOPED_TRACE(std::string(input) + ": " + c.name);
					io::TiffDirectory ifd0;
					ifd0.entries = {BytesEntry(io::TiffTag::kMake, io::TiffType::kAscii, std::string("Testmaker", 10)),
									c.copy};
					io::HostImage image = Wendale::TestSupport::PatternImage(32, 24, 3, 8);
					if (c.ownIcc)
						image.SetIccProfile(ownProfile);
					std::string const path = folder.Path(input);
					io::WriteImageFile(image, path);
					if (std::string(input) == "copied.jpg")
					{
						Wendale::TestSupport::AddExifToFile(path,
															io::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian));
						if (c.ownXmp)
							Wendale::TestSupport::InsertJpegSegments(path, 0xE1,
																	 Wendale::TestSupport::XmpSegments(own, "", 60000));
					}
					else
					{
						Wendale::TestSupport::InsertPngChunk(path, "eXIf",
															 io::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian));
						if (c.ownXmp)
							Wendale::TestSupport::InsertPngChunk(path, "iTXt",
																 Wendale::TestSupport::XmpTextChunkData(own));
					}
					std::string const output = folder.Path("out.tif");
					Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", path, output});
					EXPECT_EQ(0, run.status) << run.err;
					std::string warning = c.warning;
					if (!warning.empty())
						warning = "filterhost: warning: " + path + ": " +
								  warning.replace(warning.find("OUT"), 3, output) + "\n";
					EXPECT_EQ(warning, run.err);
					std::vector<uint16_t> const tags = FirstDirectoryTags(output);
					EXPECT_TRUE(std::adjacent_find(tags.begin(), tags.end(), std::greater_equal<uint16_t>()) ==
								tags.end())
						<< "tags once each, ascending";
					io::TiffDirectory const written = FirstDirectoryOf(output);
					io::TiffEntry const* held = written.Find(c.held.tag);
					EXPECT_EQ(!c.held.value.empty(), held != nullptr) << "tag " << c.held.tag;
					if (held == nullptr || c.held.value.empty())
						continue;
					EXPECT_EQ(c.held.type, held->type);
					EXPECT_TRUE(c.held.value == held->value) << bytes(held->value);
				}
		}

		// The bytes of a classic TIFF file that nothing in it refers to: all but its header, its
		// directories (the first's chain, and the Exif, GPS and interoperability directories),
		// their values and the strips of its pixels.
		uint64_t UnreferencedBytes(std::string const& path)
		{
			std::vector<uint8_t> const bytes = ReadBytes(path);
			ByteOrder const order = bytes[0] == 'I' ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
			std::vector<std::pair<uint64_t, uint64_t>> used = {{0, 8}};
			std::vector<uint32_t> directories = {Wendale::ImageIO::ReadU32(&bytes[4], order)};
			std::set<uint32_t> seen;
			while (!directories.empty())
			{
				uint32_t const at = directories.back();
				directories.pop_back();
				if (at == 0 || at + 2 > bytes.size() || !seen.insert(at).second)
					continue;
				uint16_t const count = Wendale::ImageIO::ReadU16(&bytes[at], order);
				uint64_t const tableEnd = at + 2 + 12 * uint64_t{count} + 4;
				used.emplace_back(at, tableEnd);
				std::vector<uint32_t> strips, lengths;
				for (uint16_t i = 0; i < count; ++i)
				{
					uint8_t const* field = &bytes[at + 2 + 12 * i];
					uint16_t const tag = Wendale::ImageIO::ReadU16(field, order);
					uint16_t const type = Wendale::ImageIO::ReadU16(field + 2, order);
					Wendale::ImageIO::TiffEntry entry{tag, type, Wendale::ImageIO::ReadU32(field + 4, order), {}};
					uint64_t const length = uint64_t{entry.count} * Wendale::ImageIO::TiffTypeSize(type);
					uint32_t const offset = Wendale::ImageIO::ReadU32(field + 8, order);
					if (length > 4)
						used.emplace_back(offset, offset + length);
					entry.value.assign(length > 4 ? &bytes[offset] : field + 8,
									   (length > 4 ? &bytes[offset] : field + 8) + length);
					if (tag == 34665 || tag == 34853 || tag == 40965)
						directories.push_back(offset);
					if (tag == 273)
						strips = Wendale::ImageIO::TiffNumbers(&entry, order);
					if (tag == 279)
						lengths = Wendale::ImageIO::TiffNumbers(&entry, order);
				}
				for (std::size_t i = 0; i < std::min(strips.size(), lengths.size()); ++i)
					used.emplace_back(strips[i], uint64_t{strips[i]} + lengths[i]);
				directories.push_back(Wendale::ImageIO::ReadU32(&bytes[tableEnd - 4], order));
			}
			std::sort(used.begin(), used.end());
			uint64_t covered = 0, reached = 0;
			for (auto const& range : used)
			{
				covered += range.second > reached ? range.second - std::max(range.first, reached) : 0;
				reached = std::max(reached, range.second);
			}
			return bytes.size() - covered;
		}

		// A TIFF output holds its first directory once: the one libtiff wrote gives way to the
		// one holding the metadata as well, rather than staying behind unused (with the offsets
		// and lengths of its strips, kilobytes of them in a large picture). Nothing but the
		// padding of values to even offsets is unused.
		TEST(MetadataRun, ATiffOutputHoldsItsFirstDirectoryOnce)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(640, 480, 3, 16);
			image.SetExif(Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
			std::string const xmp = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			image.SetXmp(std::vector<uint8_t>(xmp.begin(), xmp.end()));
			Wendale::ImageIO::WriteImageFile(image, folder.Path("camera.tif"));
			for (char const* input : {"camera.tif", "out.tif"})
			{
				SCOPED_TRACE(input);
				std::string const output = folder.Path(input == std::string("out.tif") ? "again.tif" : "out.tif");
				ExpectQuietRun(folder.Path(input), output);
				EXPECT_LT(UnreferencedBytes(output), 16u);
			}
		}

		// Entries of an EXIF block sharing one large value once multiplied a file of a megabyte
		// into gigabytes. Each file here runs, with one warning, in far less than 200 MB.
		TEST(MetadataRun, ExifBuiltToAmplifyStaysFarBelowTwoHundredMegabytes)
		{
			TemporaryFolder folder;
			WritePngWithExifChunk(folder.Path("amplify.png"),
								  Wendale::TestSupport::SharedValueExifBlock(300 * 1024, 60000));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8),
											 folder.Path("amplify.jpg"));
			Wendale::TestSupport::AddExifToFile(folder.Path("amplify.jpg"),
												Wendale::TestSupport::SharedValueExifBlock(30000, 2900));
			WriteTiffWithSharedExifValue(folder.Path("amplify.tif"), 300 * 1024, 60000);

			for (char const* name : {"amplify.png", "amplify.jpg", "amplify.tif"})
			{
				SCOPED_TRACE(name);
				for (char const* output : {"out.jpg", "out.tif"})
				{
					SCOPED_TRACE(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", folder.Path(name), folder.Path(output), "tiN1=0"});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_LT(run.peakKiB, 200 * 1024);
					std::cout << name << " to " << output << ": peak resident memory " << run.peakKiB / 1024 << " MB\n";
					// one line for the input; a JPEG output may say what of the rest it could not hold
					std::vector<std::string> const lines = Lines(run.err);
					ASSERT_FALSE(lines.empty());
					EXPECT_EQ(0u, lines[0].find("filterhost: warning: " + folder.Path(name) + ": EXIF data damaged ("))
						<< run.err;
					EXPECT_LE(lines.size(), std::string(output) == "out.jpg" ? 2u : 1u) << run.err;
					for (std::string const& line : lines)
						EXPECT_EQ(0u, line.find("filterhost: warning: ")) << line;
				}
			}
		}

		// A photograph's XMP packet (in one JPEG segment, or with an extension in more) and its
		// IPTC records, from JPEG, PNG and TIFF files, reach a filter's JPEG, PNG and TIFF
		// outputs unchanged as exiv2 reads them back; a JPEG output keeps in one segment what
		// fits of a packet too large for it (its title, rating and keywords, for readers that
		// take no extension, as exiv2 0.27), its long history in an extension. Photoshop's
		// resource block reaches a TIFF output too, without the thumbnail of the unfiltered
		// picture it held.
		TEST(MetadataRun, XmpAndIptcReachEveryOutputUnchanged)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const resources = Wendale::TestSupport::PhotoshopBlock(iptc, false);
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			std::string const extension = Wendale::TestSupport::HistoryXmp(150000);
			std::string const naming = Wendale::TestSupport::XmpNamingExtension("Harbour", extension);
			std::string const large = Wendale::TestSupport::PhotographXmp("Harbour", 100000);
			Wendale::ImageIO::HostImage const picture = Wendale::TestSupport::PatternImage(64, 48, 3, 8);
			WriteJpegWithXmp(folder.Path("camera.jpg"), packet, "", 0,
							 Wendale::TestSupport::PhotoshopBlock(iptc, true));
			WriteJpegWithXmp(folder.Path("extended.jpg"), naming, extension, 0, resources);
			Wendale::ImageIO::WriteImageFile(picture, folder.Path("photo.png"));
			Wendale::TestSupport::AddXmpAndIptcToFile(folder.Path("photo.png"), packet, iptc);
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("photo.tif"), picture, packet, iptc, resources);
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("large.tif"), picture, large, iptc, {});

			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<uint32_t>(iptc.size()));
			std::vector<std::string> const expectedRecords = Wendale::TestSupport::Lines(records);
			struct Case
			{
				char const* input;
				std::string packet;
				std::string extension;
				std::vector<uint8_t> resources; // what a TIFF output's tag 34377 holds
			};
			Case const cases[] = {
				{"camera.jpg", packet, "", resources}, {"extended.jpg", naming, extension, resources},
				{"photo.png", packet, "", {}},         {"photo.tif", packet, "", resources},
				{"large.tif", large, "", {}},
			};
			for (Case const& c : cases)
			{
				for (std::string const output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "orvane", folder.Path(c.input), path, "--defaults"}, PRODUCT_BUNDLES_DIR);
					ASSERT_EQ(0, run.status) << run.err;
					EXPECT_EQ("", run.err);

					auto written = Exiv2::ImageFactory::open(path);
					written->readMetadata();
					EXPECT_EQ(expectedRecords, Wendale::TestSupport::Lines(written->iptcData()));
					if (output == "out.jpg")
					{
						JpegXmpParts const parts = XmpOfJpeg(path);
						std::string const digest = Wendale::ImageIO::XmpDigest(
							std::vector<uint8_t>(parts.extension.begin(), parts.extension.end()));
						EXPECT_EQ(parts.extension.empty() ? std::set<std::string>{} : std::set<std::string>{digest},
								  parts.digests);
						if (c.packet.size() <= 65504)
						{
							EXPECT_TRUE(parts.packet == c.packet);
							EXPECT_TRUE(parts.extension == c.extension);
						}
						else
						{
							// the two parts hold every property as it was, the segment (which
							// exiv2 reads alone) all but the long history
							EXPECT_EQ(JoinedProperties(c.packet, ""), JoinedProperties(parts.packet, parts.extension));
							std::vector<std::string> standard = Wendale::TestSupport::Lines(written->xmpData());
							std::sort(standard.begin(), standard.end());
							std::vector<std::string> expected = JoinedProperties(packet, "");
							expected.push_back("Xmp.xmpNote.HasExtendedXMP=" + digest);
							std::sort(expected.begin(), expected.end());
							EXPECT_EQ(expected, standard);
						}
					}
					else if (c.extension.empty())
					{
						EXPECT_TRUE(RawXmpPacket(*written) == c.packet);
					}
					else
					{
						std::vector<std::string> properties = Wendale::TestSupport::Lines(written->xmpData());
						std::sort(properties.begin(), properties.end());
						EXPECT_EQ(JoinedProperties(c.packet, c.extension), properties);
					}
					if (output == "out.tif")
					{
						Exiv2::ExifData const& exif = written->exifData();
						auto const block = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
						std::vector<uint8_t> held;
						if (block != exif.end())
						{
							held.resize(block->size());
							block->copy(held.data(), Exiv2::littleEndian);
						}
						EXPECT_TRUE(held == c.resources);
					}
				}
			}
		}

		// What an output cannot hold (an XMP packet beyond what PNG readers take, the
		// transparency of a picture in a JPEG file, a camera's maker note in a TIFF file or out
		// of one, whose offsets count from the start of that file) is one warning line, none
		// under --quiet, about the photograph as every line of a run is: it begins with the
		// input and names the output. An alpha channel wholly opaque (8 or 16 bits) loses
		// nothing in a JPEG file and is no warning; one pixel less than opaque is. The rest of
		// the metadata stays.
		TEST(MetadataRun, WhatAnOutputCannotHoldIsOneWarningLineAndNoneUnderQuiet)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("huge-xmp.tif"),
														Wendale::TestSupport::PatternImage(16, 16, 3, 8),
														Wendale::TestSupport::HistoryXmp(8100000), iptc, {});
			// alpha of a pattern, and wholly opaque but for `translucent` pixels, at each depth
			auto const withAlpha = [&](char const* name, int bitDepth, int translucent) {
				Wendale::ImageIO::HostImage alpha = Wendale::TestSupport::PatternImage(16, 16, 4, bitDepth);
				if (translucent >= 0)
					for (std::size_t at = 3, pixel = 0; at < alpha.SampleCount(); at += 4, ++pixel)
					{
						bool const less = static_cast<int>(pixel) < translucent;
						if (bitDepth == 16)
							alpha.Samples16()[at] = less ? 32767 : 32768;
						else
							alpha.Samples8()[at] = less ? 254 : 255;
					}
				alpha.SetIptc(iptc);
				Wendale::ImageIO::WriteImageFile(alpha, folder.Path(name));
			};
			withAlpha("alpha.png", 8, -1);
			withAlpha("one-pixel.png", 16, 1);
			withAlpha("opaque.png", 8, 0);
			withAlpha("opaque16.png", 16, 0);
			std::vector<uint8_t> const camera = Wendale::TestSupport::CameraBlockWithThumbnail(200, 5000);
			for (char const* name : {"camera.jpg", "camera.tif"})
			{
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), folder.Path(name));
				Wendale::TestSupport::AddExifToFile(folder.Path(name), camera);
			}
			ASSERT_NE(Wendale::TestSupport::ExifOfFile(folder.Path("camera.tif"))
						  .findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")),
					  Wendale::TestSupport::ExifOfFile(folder.Path("camera.tif")).end());
			std::string const transparency = "its transparency (alpha channel) is left out of ";
			std::string const makerNote = "the camera's maker note (its private settings) is left out of ";
			std::string const fromTiff =
				makerNote + "every output: it finds its contents by their places in this TIFF file, which no other "
							"file keeps";
			struct Case
			{
				char const* input;
				char const* output;
				std::string warning; // none: ""
				bool photograph; // the input holds the photograph's XMP or IPTC
			};
			Case const cases[] = {
				{"huge-xmp.tif", "out.png", "XMP data too large for " + folder.Path("out.png") + ": left out", true},
				{"alpha.png", "out.jpg", transparency + folder.Path("out.jpg") + ": a JPEG file holds none", true},
				{"one-pixel.png", "out.jpg", transparency + folder.Path("out.jpg") + ": a JPEG file holds none", true},
				{"opaque.png", "out.jpg", "", true},
				{"opaque16.png", "out.jpg", "", true},
				{"camera.jpg", "out.tif", makerNote + folder.Path("out.tif") + ": a TIFF file cannot keep it in place",
				 false},
				{"camera.tif", "out.jpg", fromTiff, false},
				{"camera.tif", "out.png", fromTiff, false},
				{"camera.tif", "out.tif", fromTiff, false},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(std::string(c.input) + " to " + c.output);
				std::string const input = folder.Path(c.input), output = folder.Path(c.output);
				Wendale::TestSupport::ProgramResult const warned =
					RunChild({"run", "test invert", input, output, "tiN1=0"});
				EXPECT_EQ(0, warned.status) << warned.err;
				EXPECT_EQ(c.warning.empty() ? "" : "filterhost: warning: " + input + ": " + c.warning + "\n",
						  warned.err);
				auto written = Exiv2::ImageFactory::open(output);
				written->readMetadata();
				if (c.photograph)
				{
					EXPECT_EQ("", RawXmpPacket(*written).substr(0, 100));
					EXPECT_EQ(6u, written->iptcData().count()); // caption, three keywords, by-line, copyright
				}
				else
				{
					Exiv2::ExifData const exif =
						std::string(c.output) == "out.png" // (exiv2 reads no eXIf chunk)
							? Wendale::TestSupport::DecodeExif(Wendale::ImageIO::ReadImageFile(output).Exif())
							: written->exifData();
					EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")), exif.end());
					EXPECT_NE(exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber")), exif.end());
				}

				Wendale::TestSupport::ProgramResult const quiet =
					RunChild({"run", "-q", "test invert", input, output, "tiN1=0"});
				EXPECT_EQ(0, quiet.status) << quiet.err;
				EXPECT_EQ("", quiet.err);
			}
		}

		// The sRGB profile cameras and editors embed most ("sRGB IEC61966-2.1", which libpng
		// calls a known incorrect sRGB profile) goes from a camera's JPEG through a PNG into a
		// JPEG byte for byte, without a word.
		TEST(MetadataRun, TheWidelyUsedSrgbProfileGoesThroughAPngByteForByte)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const profile = Wendale::TestSupport::WidelyUsedSrgbProfile();
			ASSERT_EQ(3144u, profile.size());
			// the sums libpng knows the profile by
			ASSERT_EQ(0xF784F3FBu, adler32(adler32(0, nullptr, 0), profile.data(), 3144));
			ASSERT_EQ(0x182EA552u, crc32(crc32(0, nullptr, 0), profile.data(), 3144));
			Wendale::ImageIO::HostImage camera = Wendale::TestSupport::PatternImage(64, 48, 3, 8);
			camera.SetIccProfile(profile);
			Wendale::ImageIO::WriteImageFile(camera, folder.Path("camera.jpg"));
			Wendale::TestSupport::AddExifToFile(folder.Path("camera.jpg"),
												Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
			for (auto const& [input, output] :
				 {std::pair{"camera.jpg", "a.png"}, {"a.png", "b.jpg"}, {"a.png", "c.png"}})
			{
				SCOPED_TRACE(output);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path(input), folder.Path(output)});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				EXPECT_TRUE(IccProfileOf(folder.Path(output)) == profile);
			}
		}

		// What a PNG input holds that cannot be taken (a text chunk or profile larger than the
		// largest XMP packet the host carries, as the file holds it or decompressed, an iTXt chunk without its separators, a profile that is no
		// ICC profile, a raw profile of a kind not carried or whose digits do not read) is one
		// warning line, and the picture runs.
		TEST(MetadataRun, APngsMetadataLeftOutIsOneWarningLine)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const seventeenMegabytes(17000000, 'x');
			std::vector<uint8_t> largeProfile = Wendale::TestSupport::MinimalIccProfile("RGB ");
			largeProfile.resize(17000000);
			Wendale::ImageIO::WriteU32(largeProfile.data(), 17000000, ByteOrder::BigEndian);
			std::vector<uint8_t> notAProfile = Wendale::TestSupport::MinimalIccProfile("RGB ");
			notAProfile[36] = 'x'; // 'acsp'
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			std::vector<uint8_t> plainXmp = {'X', 'M', 'L', ':', 'c', 'o', 'm', '.', 'a', 'd', 'o',
											 'b', 'e', '.', 'x', 'm', 'p', 0,   0,   0,   0,   0}; // not compressed
			plainXmp.insert(plainXmp.end(), seventeenMegabytes.begin(), seventeenMegabytes.end());
			std::string const unseparated = "XML:com.adobe.xmp" + packet; // the keyword and the packet, nothing between
			std::string const unknown("Raw profile type foo\0\nfoo\n       1\n00\n", 35);
			std::string const notHex = "\nexif\n      10\nExif..II*.\n";
			std::string const notCarried = " holds metadata of a kind not carried; left out";
			struct Case
			{
				char const* name;
				char const* type;
				std::vector<uint8_t> data;
				std::string warning;
			};
			Case const cases[] = {
				{"large-xmp.png", "iTXt", KeywordChunkData("XML:com.adobe.xmp", seventeenMegabytes, true),
				 "XMP data too large (more than 16 MB decompressed); left out"},
				{"large-iptc.png", "zTXt",
				 KeywordChunkData("Raw profile type iptc", RawProfile("iptc", seventeenMegabytes)),
				 "IPTC data too large (more than 16 MB decompressed); left out"},
				{"large-profile.png", "iCCP", KeywordChunkData("ICC profile", largeProfile),
				 "ICC profile too large (more than 16 MB decompressed); left out"},
				{"large-plain-xmp.png", "iTXt", plainXmp,
				 "iTXt chunk of metadata too large (more than 16 MB); left out"},
				{"unseparated.png", "iTXt", std::vector<uint8_t>(unseparated.begin(), unseparated.end()),
				 "XMP data damaged (iTXt chunk without its separators); left out"},
				{"not-a-profile.png", "iCCP", KeywordChunkData("ICC profile", notAProfile),
				 "ICC profile damaged (no ICC signature in its header); left out"},
				{"icc.png", "zTXt",
				 KeywordChunkData("Raw profile type icc",
								  RawProfile("icc", Wendale::TestSupport::MinimalIccProfile("RGB "), true)),
				 "text chunk \"Raw profile type icc\"" + notCarried},
				{"unknown.png", "tEXt", std::vector<uint8_t>(unknown.begin(), unknown.end()),
				 "text chunk \"Raw profile type foo\"" + notCarried},
				{"not-hex.png", "zTXt",
				 KeywordChunkData("Raw profile type exif", std::vector<uint8_t>(notHex.begin(), notHex.end())),
				 "EXIF data damaged (not hexadecimal digits); left out"},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				WritePngWithChunk(folder.Path(c.name), c.type, c.data);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path(c.name), folder.Path("out.png"), "tiN1=0"});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("filterhost: warning: " + folder.Path(c.name) + ": " + c.warning + "\n", run.err);
			}
		}

		// A PNG of `chunks` (each its length, type, data and checksum) after its header.
		void WritePngWithChunks(std::string const& path, std::vector<std::vector<uint8_t>> const& chunks)
		{
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), path);
			std::vector<uint8_t> bytes;
			for (std::vector<uint8_t> const& chunk : chunks)
				bytes.insert(bytes.end(), chunk.begin(), chunk.end());
			Wendale::TestSupport::InsertAfterPngHeader(path, bytes);
		}

		// The bytes of a PNG chunk of `type` holding `data`, its checksum failing where not
		// `checksumHolds`.
		std::vector<uint8_t> PngChunk(char const type[5], std::vector<uint8_t> const& data, bool checksumHolds = true)
		{
			std::vector<uint8_t> chunk;
			Wendale::TestSupport::PutPngChunk(chunk, type, data);
			chunk.back() ^= checksumHolds ? 0 : 1;
			return chunk;
		}

		// A PNG input's metadata chunk whose checksum fails (its data changed after the checksum
		// was written, a title "Checker Title" read as "Checker Tit1e", or the checksum itself)
		// reaches no output: it is left out with one line, as a damaged eXIf chunk is, and every
		// output is that of the file without it.
		TEST(MetadataRun, APngsMetadataChunkWhoseChecksumFailsIsLeftOut)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const camera = Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian);
			std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
			exif.insert(exif.end(), camera.begin(), camera.end());
			std::vector<uint8_t> retitled = PngChunk(
				"iTXt",
				Wendale::TestSupport::XmpTextChunkData(Wendale::TestSupport::PhotographXmp("Checker Title", 0)));
			std::string const title = "Checker Title";
			auto const at = std::search(retitled.begin(), retitled.end(), title.begin(), title.end());
			ASSERT_NE(retitled.end(), at);
			at[11] = '1';
			std::vector<uint8_t> iptcText(std::begin(Wendale::ImageIO::kIptcProfileKey),
										  std::end(Wendale::ImageIO::kIptcProfileKey));
			std::vector<uint8_t> const iptcProfile = RawProfile("iptc", iptc);
			iptcText.insert(iptcText.end(), iptcProfile.begin(), iptcProfile.end());
			struct Case
			{
				char const* name;
				std::vector<uint8_t> chunk;
				char const* warning;
			};
			Case const cases[] = {
				{"xmp.png", retitled, "XMP data damaged (iTXt: CRC error); left out"},
				{"iptc.png", PngChunk("tEXt", iptcText, false), "IPTC data damaged (tEXt: CRC error); left out"},
				{"exif.png",
				 PngChunk("zTXt", KeywordChunkData("Raw profile type exif", RawProfile("exif", exif)), false),
				 "EXIF data damaged (zTXt: CRC error); left out"},
				{"profile.png",
				 PngChunk("iCCP", KeywordChunkData("ICC profile", Wendale::TestSupport::MinimalIccProfile("RGB ")),
						  false),
				 "ICC profile damaged (iCCP: CRC error); left out"},
			};
			std::string const plain = folder.Path("plain.png");
			WritePngWithChunks(plain, {});
			for (std::string const output : {"out.jpg", "out.png", "out.tif"})
				ExpectQuietRun(plain, folder.Path("plain-" + output));
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::string const input = folder.Path(c.name);
				WritePngWithChunks(input, {c.chunk});
				for (std::string const output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", input, folder.Path(output)});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("filterhost: warning: " + input + ": " + c.warning + "\n", run.err);
					EXPECT_TRUE(ReadBytes(folder.Path(output)) == ReadBytes(folder.Path("plain-" + output)));
				}
			}
		}

		// Of a PNG input's chunks of one kind (XMP, an ICC profile, a raw profile of EXIF data),
		// the first sound one is taken: one before it whose checksum fails, whose data do not
		// decompress or decompress to more than 16 MB (from a few kilobytes), or whose digits
		// do not read, is left out with its own line and costs no other. Chunks passed over as
		// too large to read are a line each, but a comment, which no output carries anyway.
		TEST(MetadataRun, OfAPngsChunksOfOneKindTheFirstSoundOneIsTaken)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const camera = Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian);
			std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
			exif.insert(exif.end(), camera.begin(), camera.end());
			std::vector<uint8_t> const otherCamera = Wendale::TestSupport::CameraExifBlock(ByteOrder::BigEndian);
			std::vector<uint8_t> otherExif = {'E', 'x', 'i', 'f', 0, 0};
			otherExif.insert(otherExif.end(), otherCamera.begin(), otherCamera.end());
			std::vector<uint8_t> const profile = Wendale::TestSupport::MinimalIccProfile("RGB ");
			std::vector<uint8_t> otherProfile = profile;
			std::copy_n("othr", 4, otherProfile.begin() + 80); // its creator
			std::vector<uint8_t> const seventeenMegabytes(17000000, ' ');
			std::string const notHex = "\nexif\n      10\nExif..II*.\n";

			// The data of a chunk of each kind: sound, holding `which` (0, 1 or 2) of its values;
			// and as large as `content` decompressed.
			struct Kind
			{
				char const* name;
				char const* type;
				char const* what;
				std::function<std::vector<uint8_t>(int which)> sound;
				std::function<std::vector<uint8_t>(std::vector<uint8_t> const& content)> holding;
			};
			Kind const kinds[] = {
				{"xmp", "iTXt", "XMP data",
				 [](int which) {
					 std::string const packet =
						 Wendale::TestSupport::PhotographXmp(which == 1 ? "Title Two" : "Title Three", 0);
					 return KeywordChunkData("XML:com.adobe.xmp", std::vector<uint8_t>(packet.begin(), packet.end()),
											 true);
				 },
				 [](std::vector<uint8_t> const& content) {
					 return KeywordChunkData("XML:com.adobe.xmp", content, true);
				 }},
				{"profile", "iCCP", "ICC profile",
				 [&](int which) { return KeywordChunkData("ICC profile", which == 1 ? profile : otherProfile); },
				 [](std::vector<uint8_t> const& content) { return KeywordChunkData("ICC profile", content); }},
				{"exif", "zTXt", "EXIF data",
				 [&](int which) {
					 return KeywordChunkData("Raw profile type exif",
											 RawProfile("exif", which == 1 ? exif : otherExif, true));
				 },
				 [](std::vector<uint8_t> const& content) {
					 return KeywordChunkData("Raw profile type exif", content);
				 }},
			};
			struct Damage
			{
				char const* name;
				std::function<std::vector<uint8_t>(Kind const&)> chunk;
				std::function<std::string(Kind const&)> warning;
			};
			Damage const damages[] = {
				{"checksum", [](Kind const& kind) { return PngChunk(kind.type, kind.sound(2), false); },
				 [](Kind const& kind) { return std::string(kind.what) + " damaged (" + kind.type + ": CRC error)"; }},
				{"cut short",
				 [](Kind const& kind) {
					 std::vector<uint8_t> data = kind.sound(2);
					 data.resize(data.size() - 4); // (the stream's own checksum)
					 return PngChunk(kind.type, data);
				 },
				 [](Kind const& kind) {
					 return std::string(kind.what) + " damaged (" + kind.type +
							" chunk whose compressed data do not decompress)";
				 }},
				{"decompressing past 16 MB",
				 [&](Kind const& kind) { return PngChunk(kind.type, kind.holding(seventeenMegabytes)); },
				 [](Kind const& kind) { return std::string(kind.what) + " too large (more than 16 MB decompressed)"; }},
			};
			auto const expectTaken = [&](std::string const& name, std::vector<std::vector<uint8_t>> const& chunks,
										 std::vector<std::vector<uint8_t>> const& taken,
										 std::vector<std::string> const& warnings) {
				SCOPED_TRACE(name);
				std::string const input = folder.Path(name + ".png"), alone = folder.Path(name + "-alone.png");
				WritePngWithChunks(input, chunks);
				WritePngWithChunks(alone, taken);
				ExpectQuietRun(alone, alone + ".jpg");
				Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, input + ".jpg"});
				EXPECT_EQ(0, run.status) << run.err;
				std::string lines;
				for (std::string const& warning : warnings)
					lines += "filterhost: warning: " + input + ": " + warning + "; left out\n";
				EXPECT_EQ(lines, run.err);
				EXPECT_TRUE(ReadBytes(input + ".jpg") == ReadBytes(alone + ".jpg"));
			};
			for (Kind const& kind : kinds)
				for (Damage const& damage : damages)
					expectTaken(
						std::string(kind.name) + ", " + damage.name,
						{damage.chunk(kind), PngChunk(kind.type, kind.sound(1)), PngChunk(kind.type, kind.sound(2))},
						{PngChunk(kind.type, kind.sound(1))}, {damage.warning(kind)});
			expectTaken("exif, digits not read",
						{PngChunk("zTXt", KeywordChunkData("Raw profile type exif",
														   std::vector<uint8_t>(notHex.begin(), notHex.end()))),
						 PngChunk("zTXt", kinds[2].sound(1))},
						{PngChunk("zTXt", kinds[2].sound(1))}, {"EXIF data damaged (not hexadecimal digits)"});

			std::vector<uint8_t> largeProfile = KeywordChunkData("ICC profile", {});
			largeProfile.insert(largeProfile.end(), seventeenMegabytes.begin(), seventeenMegabytes.end());
			std::vector<uint8_t> largeXmp = Wendale::TestSupport::XmpTextChunkData("");
			largeXmp.insert(largeXmp.end(), seventeenMegabytes.begin(), seventeenMegabytes.end());
			std::vector<uint8_t> largeComment = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
			largeComment.insert(largeComment.end(), seventeenMegabytes.begin(), seventeenMegabytes.end());
			expectTaken(
				"too large",
				{PngChunk("iCCP", largeProfile), PngChunk("iTXt", largeXmp), PngChunk("iTXt", kinds[0].sound(1))},
				{PngChunk("iTXt", kinds[0].sound(1))},
				{"iCCP chunk of metadata too large (more than 16 MB)",
				 "iTXt chunk of metadata too large (more than 16 MB)"});
			expectTaken("comment too large", {PngChunk("tEXt", largeComment)}, {}, {});

			// (a damaged chunk of a standard place costs no raw profile of what it would hold)
			std::string const packet = Wendale::TestSupport::PhotographXmp("Title Two", 0);
			std::vector<uint8_t> const rawXmp = KeywordChunkData(
				"Raw profile type xmp", RawProfile("xmp", std::vector<uint8_t>(packet.begin(), packet.end()), true));
			expectTaken("xmp chunk damaged, then a raw profile of xmp",
						{PngChunk("iTXt", kinds[0].sound(2), false), PngChunk("zTXt", rawXmp)},
						{PngChunk("zTXt", rawXmp)}, {"XMP data damaged (iTXt: CRC error)"});
			expectTaken("exif chunk damaged, then a raw profile of exif",
						{PngChunk("eXIf", otherCamera, false), PngChunk("zTXt", kinds[2].sound(1))},
						{PngChunk("zTXt", kinds[2].sound(1))}, {"EXIF data damaged (eXIf: CRC error)"});
		}

		// What is said of a PNG's chunks as they are read waits for its picture: a file refused
		// for its pixels gives its error line alone, and a file of many damaged chunks gives a
		// line for each of the first hundred, and one for the others.
		TEST(MetadataRun, APngsDamagedChunksAreSaidOnceItsPictureIsRead)
		{
			TemporaryFolder folder;
			std::string const packet = Wendale::TestSupport::PhotographXmp("Checker Tit1e", 0);
			std::vector<uint8_t> const damaged = PngChunk(
				"iTXt", KeywordChunkData("XML:com.adobe.xmp", std::vector<uint8_t>(packet.begin(), packet.end()), true),
				false);
			std::string const input = folder.Path("cut.png");
			WritePngWithChunks(input, {damaged});
			std::vector<uint8_t> bytes = ReadBytes(input);
			bytes.resize(bytes.size() - 40); // (into its pixels)
			WriteBytes(input, bytes);
			Wendale::TestSupport::ProgramResult const refused = RunChild({"run", "test invert", input, input + ".png"});
			EXPECT_NE(0, refused.status);
			EXPECT_EQ(refused.err.find("warning"), std::string::npos) << refused.err;

			std::string const many = folder.Path("many.png");
			WritePngWithChunks(many, std::vector<std::vector<uint8_t>>(150, damaged));
			Wendale::TestSupport::ProgramResult const read = RunChild({"run", "test invert", many, many + ".png"});
			EXPECT_EQ(0, read.status) << read.err;
			std::string lines;
			for (int i = 0; i < 100; ++i)
				lines += "filterhost: warning: " + many + ": XMP data damaged (iTXt: CRC error); left out\n";
			lines += "filterhost: warning: " + many + ": 50 more metadata chunks left out, damaged or too large\n";
			EXPECT_EQ(lines, read.err);
		}

		// Raw profiles of kinds not carried are one line however many a PNG input holds, one
		// passed over as too large to read among them: how many, and the first keywords, each
		// once. They cost no memory each: a file of 200,000 is read in no more than one of as
		// many comments.
		TEST(MetadataRun, APngsRawProfilesOfKindsNotCarriedAreOneLine)
		{
			TemporaryFolder folder;
			// a tEXt chunk of a raw profile of `kind` holding 3 bytes, or 17 MB of digits where `large`
			auto const profile = [](std::string const& kind, bool large = false) {
				std::string const keyword = "Raw profile type " + kind;
				std::vector<uint8_t> data(keyword.c_str(), keyword.c_str() + keyword.size() + 1);
				std::vector<uint8_t> const text =
					large ? std::vector<uint8_t>(17000000, '0') : RawProfile(kind, {1, 2, 3});
				data.insert(data.end(), text.begin(), text.end());
				return PngChunk("tEXt", data);
			};
			std::string const notCarried = " metadata of kinds not carried; left out\n";
			auto const run = [&](std::string const& name, std::vector<std::vector<uint8_t>> const& chunks) {
				std::string const input = folder.Path(name);
				WritePngWithChunks(input, chunks);
				Wendale::TestSupport::ProgramResult const ran =
					RunChild({"run", "test invert", input, folder.Path("out.png")});
				EXPECT_EQ(0, ran.status) << ran.err;
				return ran;
			};
			EXPECT_EQ("filterhost: warning: " + folder.Path("twice.png") +
						  ": 2 text chunks \"Raw profile type icc\" hold metadata of a kind not carried; left out\n",
					  run("twice.png", {profile("icc"), profile("icc")}).err);
			EXPECT_EQ("filterhost: warning: " + folder.Path("three.png") +
						  ": 4 text chunks \"Raw profile type a\", \"Raw profile type b\" and \"Raw profile type c\" "
						  "hold" +
						  notCarried,
					  run("three.png", {profile("a"), profile("b"), profile("c", true), profile("a")}).err);

			// (the files written first, and what this process freed given back, as a child's peak
			// counts what this process holds as it starts it)
			constexpr int kMany = 200000;
			for (char const* name : {"many.png", "comments.png"})
			{
				std::vector<uint8_t> chunks;
				for (int i = 0; i < kMany; ++i)
				{
					std::ostringstream kind;
					kind << 'k' << std::setw(7) << std::setfill('0') << i;
					std::string const comment = "Comment" + std::string(1, '\0') + kind.str();
					std::vector<uint8_t> const chunk =
						name == std::string("many.png")
							? profile(kind.str())
							: PngChunk("tEXt", std::vector<uint8_t>(comment.begin(), comment.end()));
					chunks.insert(chunks.end(), chunk.begin(), chunk.end());
				}
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), folder.Path(name));
				Wendale::TestSupport::InsertAfterPngHeader(folder.Path(name), chunks);
			}
			auto const peakKiB = [&](char const* name, std::string const& err) {
				::malloc_trim(0);
				Wendale::TestSupport::ProgramResult const ran =
					RunChild({"run", "test invert", folder.Path(name), folder.Path("out.png")});
				EXPECT_EQ(0, ran.status);
				EXPECT_EQ(err, ran.err.substr(0, 1000));
				return ran.peakKiB;
			};
			long const many =
				peakKiB("many.png", "filterhost: warning: " + folder.Path("many.png") + ": " + std::to_string(kMany) +
										" text chunks \"Raw profile type k0000000\", \"Raw profile "
										"type k0000001\", \"Raw profile type k0000002\" and others hold" +
										notCarried);
			long const comments = peakKiB("comments.png", "");
			EXPECT_LT(many, comments + 4096) << many << " KiB, " << comments;
		}

		// The layouts other programs give a PNG's text chunks of metadata are read: XMP in an
		// iTXt chunk compressed or not, with a language and a translated keyword; IPTC records
		// in a raw profile of a tEXt, zTXt or compressed iTXt chunk.
		TEST(MetadataRun, APngsTextChunksOfEveryLayoutAreRead)
		{
			TemporaryFolder folder;
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const profile = RawProfile("iptc", iptc);
			auto const itxt = [](std::string const& keyword, std::vector<uint8_t> const& text, bool compressed) {
				std::string const fields =
					keyword + '\0' + (compressed ? '\1' : '\0') + '\0' + "en-GB" + '\0' + "Metadaten" + '\0';
				std::vector<uint8_t> data(fields.begin(), fields.end());
				std::vector<uint8_t> const held = compressed ? Deflated(text) : text;
				data.insert(data.end(), held.begin(), held.end());
				return data;
			};
			std::vector<uint8_t> const xmp(packet.begin(), packet.end());
			std::vector<uint8_t> plainIptc(std::begin(Wendale::ImageIO::kIptcProfileKey),
										   std::end(Wendale::ImageIO::kIptcProfileKey));
			plainIptc.insert(plainIptc.end(), profile.begin(), profile.end());
			struct Case
			{
				char const* name;
				char const* type;
				std::vector<uint8_t> data;
				bool isXmp;
			};
			Case const cases[] = {
				{"itxt-xmp.png", "iTXt", itxt("XML:com.adobe.xmp", xmp, false), true},
				{"compressed-xmp.png", "iTXt", itxt("XML:com.adobe.xmp", xmp, true), true},
				{"text-iptc.png", "tEXt", plainIptc, false},
				{"ztxt-iptc.png", "zTXt", KeywordChunkData(Wendale::ImageIO::kIptcProfileKey, profile), false},
				{"itxt-iptc.png", "iTXt", itxt(Wendale::ImageIO::kIptcProfileKey, profile, true), false},
			};
			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<uint32_t>(iptc.size()));
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				WritePngWithChunk(folder.Path(c.name), c.type, c.data);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path(c.name), folder.Path("out.jpg")});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				auto written = Exiv2::ImageFactory::open(folder.Path("out.jpg"));
				written->readMetadata();
				if (c.isXmp)
					EXPECT_TRUE(XmpOfJpeg(folder.Path("out.jpg")).packet == packet);
				else
					EXPECT_EQ(Wendale::TestSupport::Lines(records), Wendale::TestSupport::Lines(written->iptcData()));
			}
		}

		// A PNG input's metadata chunk after a thousand others (text chunks of comments, as a
		// program that keeps notes writes them, or private chunks) is kept as it is after none:
		// the outputs of the two files are the same, byte for byte, and no line is said.
		TEST(MetadataRun, APngsMetadataChunkAfterManyOthersIsKept)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			struct Case
			{
				char const* name;
				int others;
				char const* otherType;
				char const* type;
				std::vector<uint8_t> data;
			};
			Case const cases[] = {
				{"exif-998", 998, "tEXt", "eXIf", Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian)},
				{"exif-1000", 1000, "tEXt", "eXIf", Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian)},
				{"exif-after-private-1000", 1000, "prVt", "eXIf",
				 Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian)},
				{"xmp-998", 998, "tEXt", "iTXt",
				 Wendale::TestSupport::XmpTextChunkData(Wendale::TestSupport::PhotographXmp("Harbour", 0))},
				{"xmp-1000", 1000, "tEXt", "iTXt",
				 Wendale::TestSupport::XmpTextChunkData(Wendale::TestSupport::PhotographXmp("Harbour", 0))},
				{"iptc-1000", 1000, "tEXt", "zTXt",
				 KeywordChunkData("Raw profile type iptc", RawProfile("iptc", iptc))},
				{"resources-1000", 1000, "tEXt", "zTXt",
				 KeywordChunkData("Raw profile type 8bim",
								  RawProfile("8bim", Wendale::TestSupport::PhotoshopBlock(iptc, false)))},
				{"profile-1000", 1000, "tEXt", "iCCP",
				 KeywordChunkData("ICC profile", Wendale::TestSupport::MinimalIccProfile("RGB "))},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::string const alone = folder.Path("alone.png"), after = folder.Path("after.png");
				WritePngWithChunk(alone, c.type, c.data);
				WritePngWithChunk(after, c.type, c.data);
				std::vector<uint8_t> others;
				for (int i = 0; i < c.others; ++i)
				{
					std::string const comment = "Comment" + std::string(1, '\0') + "n" + std::to_string(i);
					Wendale::TestSupport::PutPngChunk(others, c.otherType,
													  std::vector<uint8_t>(comment.begin(), comment.end()));
				}
				Wendale::TestSupport::InsertAfterPngHeader(after, others);
				for (std::string const& input : {alone, after})
				{
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", input, input + ".out.png", "tiN1=0"});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("", run.err);
				}
				Wendale::ImageIO::HostImage const kept = Wendale::ImageIO::ReadImageFile(alone + ".out.png");
				EXPECT_FALSE(kept.Exif().empty() && kept.Xmp().empty() && kept.Iptc().empty() &&
							 kept.PhotoshopResources().empty() && kept.IccProfile().empty());
				EXPECT_TRUE(ReadBytes(after + ".out.png") == ReadBytes(alone + ".out.png"));
			}
		}

		// A JPEG's whole resource block (but the thumbnail of the unfiltered picture) goes
		// through a PNG file into a JPEG: the PNG holds it in a "Raw profile type 8bim" text chunk,
		// the IPTC records among it as in "Raw profile type iptc".
		TEST(MetadataRun, TheResourceBlockGoesThroughAPng)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> others = PhotoshopResource("8BIM", 0x040A, {1}); // copyrighted
			std::vector<uint8_t> const url =
				PhotoshopResource("8BIM", 0x040B, {'h', 't', 't', 'p', ':', '/', '/', 'x'});
			others.insert(others.end(), url.begin(), url.end());
			std::vector<uint8_t> given = Wendale::TestSupport::PhotoshopBlock(iptc, true);
			given.insert(given.end(), others.begin(), others.end());
			std::vector<uint8_t> expected = Wendale::TestSupport::PhotoshopBlock(iptc, false);
			expected.insert(expected.end(), others.begin(), others.end());
			WriteJpegWithXmp(folder.Path("camera.jpg"), Wendale::TestSupport::PhotographXmp("Harbour", 0), "", 0,
							 given);

			Wendale::TestSupport::ProgramResult const toPng =
				RunChild({"run", "test invert", folder.Path("camera.jpg"), folder.Path("out.png")});
			EXPECT_EQ(0, toPng.status) << toPng.err;
			EXPECT_EQ("", toPng.err);
			EXPECT_TRUE(RawProfileBytes(CompressedTextOf(folder.Path("out.png"), "Raw profile type 8bim")) == expected);
			std::vector<uint8_t> iptcResource =
				RawProfileBytes(CompressedTextOf(folder.Path("out.png"), "Raw profile type iptc"));
			EXPECT_TRUE(iptcResource == PhotoshopResource("8BIM", 0x0404, iptc));

			Wendale::TestSupport::ProgramResult const toJpeg =
				RunChild({"run", "test invert", folder.Path("out.png"), folder.Path("back.jpg")});
			EXPECT_EQ(0, toJpeg.status) << toJpeg.err;
			EXPECT_EQ("", toJpeg.err);
			std::vector<std::vector<uint8_t>> const segments =
				Wendale::TestSupport::JpegSegmentPayloads(folder.Path("back.jpg"), 0xED);
			ASSERT_EQ(1u, segments.size());
			EXPECT_TRUE(std::vector<uint8_t>(segments[0].begin() + sizeof "Photoshop 3.0", segments[0].end()) ==
						expected);
		}

		// A resource block whose first resource is not of the common signature "8BIM" holds
		// IPTC records that a PNG's "Raw profile type iptc" gives as a JPEG's APP13 segment and a
		// TIFF's tag 34377 do.
		TEST(MetadataRun, AResourceBlockOfEverySignatureGivesItsIptcRecordsInEveryFormat)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> block = PhotoshopResource("PHUT", 0x0BB7, {'x', 'y'});
			std::vector<uint8_t> const records = PhotoshopResource("8BIM", 0x0404, iptc);
			block.insert(block.end(), records.begin(), records.end());
			Wendale::ImageIO::HostImage const picture = Wendale::TestSupport::PatternImage(16, 16, 3, 8);
			WriteJpegWithXmp(folder.Path("block.jpg"), Wendale::TestSupport::PhotographXmp("Harbour", 0), "", 0, block);
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("block.tif"), picture, "", {}, block);
			WritePngWithChunk(folder.Path("block.png"), "zTXt",
							  KeywordChunkData("Raw profile type iptc", RawProfile("iptc", block)));

			Exiv2::IptcData expected;
			Exiv2::IptcParser::decode(expected, iptc.data(), static_cast<uint32_t>(iptc.size()));
			for (char const* input : {"block.jpg", "block.tif", "block.png"})
			{
				SCOPED_TRACE(input);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path(input), folder.Path("out.jpg")});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				auto written = Exiv2::ImageFactory::open(folder.Path("out.jpg"));
				written->readMetadata();
				EXPECT_EQ(Wendale::TestSupport::Lines(expected), Wendale::TestSupport::Lines(written->iptcData()));
			}
		}

		// A TIFF's own first directory describes the photograph beyond Artist and Copyright (the
		// Windows XP texts, a rating, its colour primaries, a printer's PrintIM block): every
		// output holds those tags as they were, and none of those that lay out the TIFF's pixels
		// or describe a raw file's data.
		TEST(MetadataRun, ATiffInputsOwnTagsReachEveryOutput)
		{
			using Wendale::ImageIO::TiffType::kByte;
			using Wendale::ImageIO::TiffType::kRational;
			using Wendale::ImageIO::TiffType::kShort;
			using Wendale::ImageIO::TiffType::kUndefined;
			TemporaryFolder folder;
			std::string const printIm("PrintIM\0"
									  "0300\0\0\x02\0\x01\0\x16\0\0\0\x02\0\x01\x01\0\0",
									  28);
			std::vector<Wendale::ImageIO::TiffEntry> const tags = {
				Entry(274, kShort, {6}), // Orientation
				Entry(318, kRational, {3127, 10000, 329, 1000}), // WhitePoint
				Entry(319, kRational, {64, 100, 33, 100, 30, 100, 60, 100, 15, 100, 6, 100}),
				Entry(529, kRational, {299, 1000, 587, 1000, 114, 1000}), // YCbCrCoefficients
				Entry(0x4746, kShort, {4}), // Rating
				BytesEntry(0x9C9B, kByte, std::string("T\0i\0t\0l\0e\0\0\0", 12)), // XPTitle
				BytesEntry(0x9C9E, kByte, std::string("b\0e\0a\0c\0h\0;\0s\0u\0n\0\0\0", 20)), // XPKeywords
				BytesEntry(0xC4A5, kUndefined, printIm),
			};
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("own.tif"),
														Wendale::TestSupport::PatternImage(64, 48, 3, 8), "", {}, {});
			std::vector<Wendale::ImageIO::TiffEntry> withRawData = tags;
			withRawData.push_back(Entry(50706, kByte, {1, 4, 0, 0})); // DNGVersion: no output is a raw file
			AddToFirstDirectory(folder.Path("own.tif"), withRawData);

			for (char const* output : {"out.jpg", "out.png", "out.tif"})
			{
				SCOPED_TRACE(output);
				std::string const path = folder.Path(output);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path("own.tif"), path});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				bool const tiff = std::string(output) == "out.tif";
				Wendale::ImageIO::TiffDirectory const written =
					tiff ? FirstDirectoryOf(path)
						 : Wendale::ImageIO::ParseExifBlock(Wendale::ImageIO::ReadImageFile(path).Exif()).ifd0;
				for (Wendale::ImageIO::TiffEntry const& tag : tags)
				{
					Wendale::ImageIO::TiffEntry const* kept = written.Find(tag.tag);
					ASSERT_NE(nullptr, kept) << tag.tag;
					EXPECT_EQ(tag.type, kept->type) << tag.tag;
					EXPECT_EQ(tag.value, kept->value) << tag.tag;
				}
				for (uint16_t const layout : {256, 258, 259, 262, 273, 277, 278, 279, 284})
					EXPECT_TRUE(tiff || written.Find(layout) == nullptr) << layout;
				EXPECT_EQ(nullptr, written.Find(50706));
				if (std::string(output) == "out.png")
					continue; // exiv2 reads no eXIf chunk
				Exiv2::ExifData const exif = Wendale::TestSupport::ExifOfFile(path);
				auto const rating = exif.findKey(Exiv2::ExifKey("Exif.Image.Rating"));
				ASSERT_NE(rating, exif.end());
				EXPECT_EQ(4, rating->toLong());
				auto const printMatching = exif.findKey(Exiv2::ExifKey("Exif.Image.PrintImageMatching"));
				ASSERT_NE(printMatching, exif.end());
				EXPECT_EQ(printIm.size(), printMatching->size());
			}
		}

		// A BigTIFF (the form of 8-byte offsets that tifffile, vips, ImageMagick, tiffcp -8 and GDAL
		// write for large scans and stitched panoramas) keeps in every output what the same
		// picture keeps as a classic TIFF, without a word: its first directory's own tags, a
		// portrait's Orientation among them, its Exif and GPS directories, its XMP packet, IPTC
		// records, Photoshop resources and ICC profile.
		TEST(MetadataRun, ABigTiffKeepsInEveryOutputWhatTheSameClassicTiffKeeps)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::HostImage const picture = Wendale::TestSupport::PatternImage(48, 32, 3, 8);
			std::string const xmp = Wendale::TestSupport::XmpWithTitleAndRating("");
			std::vector<uint8_t> const icc = Wendale::TestSupport::MinimalIccProfile("RGB ");
			for (auto const& [order, extension] :
				 {std::make_pair('l', ".jpg"), std::make_pair('l', ".png"), std::make_pair('l', ".tif"),
				  std::make_pair('b', ".jpg"), std::make_pair('b', ".png"), std::make_pair('b', ".tif")})
			{
				SCOPED_TRACE(std::string(1, order) + extension);
				std::string const classicInput = folder.Path(std::string("classic-") + order + ".tif"),
								  bigInput = folder.Path(std::string("big-") + order + ".tif");
				Wendale::TestSupport::WriteCameraTiff(classicInput, (std::string("w") + order).c_str(), picture, xmp,
													  icc);
				Wendale::TestSupport::WriteCameraTiff(bigInput, (std::string("w8") + order).c_str(), picture, xmp, icc);
				ASSERT_TRUE(Wendale::TestSupport::TiffFormOf(ReadBytes(bigInput)).big);
				std::string const fromClassic = folder.Path(std::string("classic-out") + extension),
								  fromBig = folder.Path(std::string("big-out") + extension);
				for (auto const& [input, output] :
					 {std::make_pair(classicInput, fromClassic), std::make_pair(bigInput, fromBig)})
				{
					Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("", run.err);
				}
				Wendale::ImageIO::HostImage const classic = Wendale::ImageIO::ReadImageFile(fromClassic),
												  big = Wendale::ImageIO::ReadImageFile(fromBig);
				EXPECT_EQ(classic.Exif(), big.Exif());
				EXPECT_EQ(classic.Xmp(), big.Xmp());
				EXPECT_EQ(classic.Iptc(), big.Iptc());
				EXPECT_EQ(classic.PhotoshopResources(), big.PhotoshopResources());
				EXPECT_EQ(icc, big.IccProfile());
				EXPECT_NE(std::string(big.Xmp().begin(), big.Xmp().end()).find("Rating"), std::string::npos);
				EXPECT_EQ(Wendale::TestSupport::PhotographIptc(), big.Iptc());
				Wendale::ImageIO::ParsedExif const exif = Wendale::ImageIO::ParseExifBlock(big.Exif());
				std::vector<uint32_t> const orientation =
					Wendale::ImageIO::TiffNumbers(exif.ifd0.Find(Wendale::ImageIO::TiffTag::kOrientation), exif.order);
				EXPECT_EQ(std::vector<uint32_t>{6}, orientation);
				for (uint16_t const tag : {271, 272, 270, 306, 305, 315, 33432, 282, 283, 296})
					EXPECT_NE(nullptr, exif.ifd0.Find(tag)) << tag;
				ASSERT_EQ(1u, exif.ifd0.subDirectories.count(Wendale::ImageIO::TiffTag::kExifIfd));
				for (uint16_t const tag : {33434, 33437, 36867, 37510})
					EXPECT_NE(nullptr, exif.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd).Find(tag))
						<< tag;
				ASSERT_EQ(1u, exif.ifd0.subDirectories.count(Wendale::ImageIO::TiffTag::kGpsIfd));
				EXPECT_NE(nullptr, exif.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kGpsIfd).Find(2));
				if (std::string(extension) == ".tif")
				{
					EXPECT_EQ(std::vector<uint32_t>{6},
							  Wendale::ImageIO::TiffNumbers(
								  FirstDirectoryOf(fromBig).Find(Wendale::ImageIO::TiffTag::kOrientation),
								  Wendale::TestSupport::TiffFormOf(ReadBytes(fromBig)).order));
				}
			}
		}

		// An EXIF block of `ifd0` (with its sub-directories), little-endian, with a thumbnail of
		// `thumbnailBytes` in IFD1 (none for 0) whose bytes lie first, before every directory, so
		// that the block cannot be cut at them.
		std::vector<uint8_t> ExifBlockWithThumbnailFirst(Wendale::ImageIO::TiffDirectory const& ifd0,
														 std::size_t thumbnailBytes)
		{
			using namespace Wendale::ImageIO;
			if (thumbnailBytes == 0)
				return SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
			std::vector<uint8_t> block = {'I', 'I', 42, 0, 0, 0, 0, 0, 0xFF, 0xD8};
			block.resize(8 + thumbnailBytes, 0x55);
			auto const first = static_cast<uint32_t>(block.size());
			WriteU32(&block[4], first, ByteOrder::LittleEndian);
			std::vector<uint8_t> const laidOut = SerialiseTiffDirectory(ifd0, ByteOrder::LittleEndian, first);
			block.insert(block.end(), laidOut.begin(), laidOut.end());
			TiffDirectory ifd1;
			ifd1.entries = {TiffEntry{TiffTag::kJpegInterchangeFormat, TiffType::kLong, 1, {8, 0, 0, 0}},
							TiffEntry{514, TiffType::kLong, 1, {}}};
			ifd1.entries[1].value.resize(4);
			WriteU32(ifd1.entries[1].value.data(), static_cast<uint32_t>(thumbnailBytes), ByteOrder::LittleEndian);
			auto const second = static_cast<uint32_t>(block.size());
			std::vector<uint8_t> const thumbnail = SerialiseTiffDirectory(ifd1, ByteOrder::LittleEndian, second);
			block.insert(block.end(), thumbnail.begin(), thumbnail.end());
			std::size_t const fields = ifd0.entries.size() + ifd0.subDirectories.size();
			WriteU32(&block[first + 2 + 12 * fields], second, ByteOrder::LittleEndian);
			return block;
		}

		// EXIF data larger than a JPEG's segment are shed step by step: the line names what was
		// there and went (the maker note, the values over 1 KB; the thumbnail goes without a
		// word), or what stays of Make, Model and Orientation (a Make too long to keep is not
		// said to stay). Where nothing stays, the output has no EXIF data and the JFIF header that
		// a JPEG without them has, and the line says that they were left out. Orientation stays
		// in every case where it was, so that the photograph shows the right way up.
		TEST(MetadataRun, AJpegOutputOfExifDataLargerThanItsSegmentSaysWhatWentOrWhatStays)
		{
			using namespace Wendale::ImageIO::TiffType;
			using Wendale::ImageIO::TiffTag::kMake, Wendale::ImageIO::TiffTag::kModel,
				Wendale::ImageIO::TiffTag::kOrientation;
			auto const text = [](uint16_t tag, std::size_t bytes) {
				return BytesEntry(tag, kAscii, std::string(bytes - 1, 'x') + '\0');
			};
			auto const smallEntries = [](std::size_t count) {
				std::vector<Wendale::ImageIO::TiffEntry> entries;
				for (uint16_t tag = 45000; tag < 45000 + count; ++tag)
					entries.push_back(Entry(tag, kShort, {tag}));
				return entries;
			};
			std::vector<Wendale::ImageIO::TiffEntry> const camera = {
				BytesEntry(kMake, kAscii, std::string("Testmaker", 10)),
				BytesEntry(kModel, kAscii, std::string("Model 7", 8)), Entry(kOrientation, kShort, {6})};
			struct Case
			{
				char const* name;
				std::vector<Wendale::ImageIO::TiffEntry> ifd0;
				std::vector<Wendale::ImageIO::TiffEntry> exif;
				std::size_t thumbnailBytes;
				char const* leftOut; // (nullptr: no line)
				std::vector<uint16_t> kept; // the tags of the first directory that stay
				bool keepsTheExifDirectory = false;
			} const cases[] = {
				{"a thumbnail before the Exif directory",
				 camera,
				 {Entry(33437, kRational, {28, 10})},
				 100000,
				 nullptr,
				 {kMake, kModel, kOrientation},
				 true},
				{"large texts",
				 {camera[0], camera[1], camera[2], text(270, 40000), text(315, 40000)},
				 {},
				 0,
				 "the values over 1 KB",
				 {kMake, kModel, kOrientation}},
				{"a 300-byte Make and 6,000 Exif entries",
				 {text(kMake, 300), camera[1]},
				 smallEntries(6000),
				 0,
				 "all but Model",
				 {kModel}},
				{"Make, Model, Orientation and 10,000 Exif entries",
				 camera,
				 smallEntries(10000),
				 0,
				 "all but Make, Model and Orientation",
				 {kMake, kModel, kOrientation}},
				{"10,000 Exif entries alone", {}, smallEntries(10000), 0, "", {}},
			};
			TemporaryFolder folder;
			std::string const input = folder.Path("large.png"), output = folder.Path("out.jpg");
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				Wendale::ImageIO::TiffDirectory ifd0;
				ifd0.entries = c.ifd0;
				if (!c.exif.empty())
					ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd].entries = c.exif;
				std::vector<uint8_t> const block = ExifBlockWithThumbnailFirst(ifd0, c.thumbnailBytes);
				ASSERT_GT(block.size(), 65535u);
				WritePngWithExifChunk(input, block);
				Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ(c.leftOut == nullptr
							  ? ""
							  : "filterhost: warning: " + input + ": EXIF data too large for " + output + ": left out" +
									(*c.leftOut != '\0' ? " " : "") + c.leftOut + "\n",
						  run.err);
				std::vector<uint8_t> const written = Wendale::ImageIO::ReadImageFile(output).Exif();
				EXPECT_EQ(written.empty(), c.kept.empty());
				// (a JPEG without EXIF data states its resolution in its JFIF header)
				EXPECT_EQ(Wendale::TestSupport::JpegSegmentPayloads(output, 0xE0).empty(), !c.kept.empty());
				if (written.empty())
					continue;
				Wendale::ImageIO::ParsedExif const kept = Wendale::ImageIO::ParseExifBlock(written);
				std::vector<uint16_t> tags;
				for (Wendale::ImageIO::TiffEntry const& entry : kept.ifd0.entries)
				{
					tags.push_back(entry.tag);
					Wendale::ImageIO::TiffEntry const* given = ifd0.Find(entry.tag);
					ASSERT_NE(nullptr, given) << entry.tag;
					EXPECT_EQ(given->value, entry.value) << entry.tag;
				}
				EXPECT_EQ(c.kept, tags);
				EXPECT_EQ(c.keepsTheExifDirectory, !kept.ifd0.subDirectories.empty());
			}
		}

		// EXIF data that keep no value are none. A PNG's of an empty first directory and a
		// thumbnail (which goes from every output without a word), and a TIFF's whose Exif
		// directory holds its maker note alone (which reaches no output, as its line says), give
		// a JPEG output no EXIF segment and the JFIF header of a JPEG without one, and a PNG
		// output no eXIf chunk. A TIFF whose first directory holds a value besides keeps it, and
		// no Exif directory that its maker note leaves empty.
		TEST(MetadataRun, ExifDataThatKeepNoValueAreNone)
		{
			using namespace Wendale::ImageIO::TiffType;
			std::string const make = "Testmaker";
			auto const tiffWithMakerNote = [&](bool withMake) {
				Wendale::ImageIO::TiffDirectory ifd0;
				if (withMake)
					ifd0.entries = {BytesEntry(Wendale::ImageIO::TiffTag::kMake, kAscii, make + '\0')};
				ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd].entries = {
					BytesEntry(Wendale::ImageIO::TiffTag::kMakerNote, kUndefined, std::string(64, 'n'))};
				return Wendale::TestSupport::GreyTiffOfPictures(ifd0, Wendale::TestSupport::SecondPicture::None).bytes;
			};
			std::string const makerNoteLine = ": the camera's maker note (its private settings) is left out of every "
											  "output: it finds its contents by their places in this TIFF file, "
											  "which no other file keeps\n";
			struct Case
			{
				char const* input;
				std::vector<uint8_t> bytes;
				std::string line; // (after the input's name)
				bool keepsMake;
			} const cases[] = {
				{"thumbnail.png", {}, "", false},
				{"maker-note.tif", tiffWithMakerNote(false), makerNoteLine, false},
				{"make-and-maker-note.tif", tiffWithMakerNote(true), makerNoteLine, true},
			};
			TemporaryFolder folder;
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.input);
				std::string const input = folder.Path(c.input);
				if (c.bytes.empty())
					WritePngWithExifChunk(input, ExifBlockWithThumbnailFirst({}, 100000));
				else
					WriteBytes(input, c.bytes);
				for (char const* name : {"out.jpg", "out.png"})
				{
					SCOPED_TRACE(name);
					std::string const output = folder.Path(name);
					Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ(c.line.empty() ? "" : "filterhost: warning: " + input + c.line, run.err);
					std::vector<uint8_t> const written = Wendale::ImageIO::ReadImageFile(output).Exif();
					ASSERT_EQ(c.keepsMake, !written.empty());
					if (std::string(name) == "out.jpg")
					{
						EXPECT_EQ(c.keepsMake, Wendale::TestSupport::JpegSegmentPayloads(output, 0xE0).empty())
							<< "a JFIF header where there are no EXIF data";
					}
					if (!c.keepsMake)
						continue;
					Wendale::ImageIO::ParsedExif const kept = Wendale::ImageIO::ParseExifBlock(written);
					EXPECT_EQ(make, Wendale::ImageIO::AsciiValue(*kept.ifd0.Find(Wendale::ImageIO::TiffTag::kMake)));
					EXPECT_TRUE(kept.ifd0.subDirectories.empty());
				}
			}
		}

		// Every TIFF output reads again, in the program and in every reader that goes through
		// libtiff, which refuses a first directory of more than 4,096 entries and skips an Exif
		// directory of more: of EXIF data whose directories hold more, those that fit are kept
		// (the output's own tags first, then the entries of the lowest tags), the rest left out
		// with a warning line that counts them.
		TEST(MetadataRun, ATiffOutputKeepsEachDirectoryWithinWhatLibtiffReads)
		{
			using namespace Wendale::ImageIO::TiffType;
			Wendale::ImageIO::TiffDirectory ifd0;
			ifd0.entries = {BytesEntry(Wendale::ImageIO::TiffTag::kMake, kAscii, std::string("Testmaker", 10)),
							BytesEntry(Wendale::ImageIO::TiffTag::kModel, kAscii, std::string("Model 7", 8))};
			for (uint16_t tag = 45000; tag < 45000 + 4200; ++tag)
				ifd0.entries.push_back(Entry(tag, kShort, {tag}));
			std::vector<Wendale::ImageIO::TiffEntry>& photo =
				ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd].entries;
			photo.push_back(Entry(33437, kRational, {28, 10}));
			for (uint16_t tag = 45000; tag < 45000 + 5000; ++tag)
				photo.push_back(Entry(tag, kShort, {tag}));
			TemporaryFolder folder;
			std::string const input = folder.Path("many.png"), output = folder.Path("out.tif");
			WritePngWithExifChunk(input, Wendale::ImageIO::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian));
			Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
			EXPECT_EQ(0, run.status) << run.err;
			// (of the first directory, 4,200 and Make, Model, the Exif pointer and the output's own
			// 15 tags: 122 too many; of the Exif directory, 905)
			EXPECT_EQ("filterhost: warning: " + input + ": EXIF data too large for " + output +
						  " (more than the 4096 entries a TIFF reader takes in one directory): left out 1027 entries\n",
					  run.err);

			TIFFErrorHandler const warnings = TIFFSetWarningHandler(nullptr); // (of each tag it does not know)
			TIFF* tiff = TIFFOpen(output.c_str(), "r");
			TIFFSetWarningHandler(warnings);
			ASSERT_NE(nullptr, tiff) << "libtiff reads the output";
			uint64_t exifDirectory = 0;
			ASSERT_EQ(1, TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifDirectory));
			TIFFSetWarningHandler(nullptr);
			EXPECT_EQ(1, TIFFReadEXIFDirectory(tiff, exifDirectory)) << "and its Exif directory";
			TIFFSetWarningHandler(warnings);
			TIFFClose(tiff);
			Wendale::ImageIO::ParsedExif const kept =
				Wendale::ImageIO::ParseExifBlock(Wendale::ImageIO::ReadImageFile(output).Exif());
			for (uint16_t const tag :
				 {Wendale::ImageIO::TiffTag::kMake, Wendale::ImageIO::TiffTag::kModel, uint16_t{45000}})
				EXPECT_NE(nullptr, kept.ifd0.Find(tag)) << tag;
			Wendale::ImageIO::TiffDirectory const& keptPhoto =
				kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd);
			EXPECT_NE(nullptr, keptPhoto.Find(33437));
			EXPECT_EQ(4096u, keptPhoto.entries.size());
			EXPECT_EQ(4096u, FirstDirectoryOf(output).entries.size() + FirstDirectoryOf(output).subDirectories.size());
			// and the output runs again, to every format
			for (char const* again : {"again.tif", "again.png", "again.jpg"})
				EXPECT_EQ(0, RunChild({"run", "-q", "test invert", output, folder.Path(again)}).status) << again;
		}

		// A photograph's print resolution in pixels per inch as a file of any format states it:
		// a JPEG's EXIF data where they give one, else its JFIF header; a PNG's pHYs chunk; a
		// TIFF's three tags, all of them. None where the file states none (or no unit).
		std::optional<std::pair<double, double>> StatedResolution(std::string const& path)
		{
			std::string const extension = path.substr(path.size() - 3);
			std::vector<uint8_t> const bytes = ReadBytes(path);
			auto const perInch = [](double x, double y, int unit) -> std::optional<std::pair<double, double>> {
				double const factor = unit == 2 ? 1.0 : unit == 3 ? 2.54 : unit == 4 ? 0.0254 : 0.0;
				if (factor == 0)
					return std::nullopt;
				return std::make_pair(x * factor, y * factor);
			};
			auto const fromDirectory = [&](Wendale::ImageIO::TiffDirectory const& ifd0, ByteOrder order,
										   bool unitRequired) -> std::optional<std::pair<double, double>> {
				Wendale::ImageIO::TiffEntry const* x = ifd0.Find(282);
				Wendale::ImageIO::TiffEntry const* y = ifd0.Find(283);
				Wendale::ImageIO::TiffEntry const* unit = ifd0.Find(296);
				if (x == nullptr || y == nullptr || (unitRequired && unit == nullptr))
					return std::nullopt;
				auto const rational = [order](Wendale::ImageIO::TiffEntry const* entry) {
					return double(Wendale::ImageIO::ReadU32(entry->value.data(), order)) /
						   Wendale::ImageIO::ReadU32(entry->value.data() + 4, order);
				};
				return perInch(rational(x), rational(y),
							   unit == nullptr ? 2 : Wendale::ImageIO::ReadU16(unit->value.data(), order));
			};
			if (extension == "tif")
				return fromDirectory(FirstDirectoryOf(path),
									 Wendale::ImageIO::ReadTiffHeader(Wendale::ImageIO::MemoryByteSource(bytes)).order,
									 true);
			if (extension == "png")
			{
				for (std::size_t at = 8; at + 12 <= bytes.size();)
				{
					uint32_t const length = Wendale::ImageIO::ReadU32(&bytes[at], ByteOrder::BigEndian);
					if (std::memcmp(&bytes[at + 4], "pHYs", 4) == 0 && length == 9)
						return perInch(Wendale::ImageIO::ReadU32(&bytes[at + 8], ByteOrder::BigEndian),
									   Wendale::ImageIO::ReadU32(&bytes[at + 12], ByteOrder::BigEndian),
									   bytes[at + 16] == 1 ? 4 : 0);
					at += 12 + length;
				}
				return std::nullopt;
			}
			for (std::vector<uint8_t> const& app1 : Wendale::TestSupport::JpegSegmentPayloads(path, 0xE1))
			{
				if (app1.size() < 6 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0)
					continue;
				Wendale::ImageIO::ParsedExif const exif =
					Wendale::ImageIO::ParseExifBlock(std::vector<uint8_t>(app1.begin() + 6, app1.end()));
				if (auto const stated = fromDirectory(exif.ifd0, exif.order, false))
					return stated;
			}
			for (std::vector<uint8_t> const& app0 : Wendale::TestSupport::JpegSegmentPayloads(path, 0xE0))
				if (app0.size() >= 12 && std::memcmp(app0.data(), "JFIF\0", 5) == 0)
					return perInch(app0[8] << 8 | app0[9], app0[10] << 8 | app0[11], app0[7] + 1);
			return std::nullopt;
		}

		// The print resolution, wherever the input keeps it (a JPEG's JFIF header or its EXIF
		// data, which win over the header, a PNG's pHYs chunk, a TIFF's tags in centimetres),
		// reaches each output's own place; a TIFF output states the usual 72 per inch where the
		// input gives none.
		TEST(MetadataRun, ThePrintResolutionReachesEveryOutputsOwnPlace)
		{
			TemporaryFolder folder;
			auto const jfif = [&](char const* name, uint16_t perInch) {
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), folder.Path(name));
				std::vector<uint8_t> bytes = ReadBytes(folder.Path(name));
				ASSERT_EQ(0, std::memcmp(&bytes[6], "JFIF\0", 5));
				bytes[13] = 1; // dots per inch
				Wendale::ImageIO::WriteU16(&bytes[14], perInch, ByteOrder::BigEndian);
				Wendale::ImageIO::WriteU16(&bytes[16], perInch, ByteOrder::BigEndian);
				WriteBytes(folder.Path(name), bytes);
			};
			jfif("jfif.jpg", 144);
			jfif("exif.jpg", 72);
			Wendale::ImageIO::TiffDirectory stated;
			stated.entries = {Entry(271, Wendale::ImageIO::TiffType::kAscii, {'W', 0}),
							  Entry(282, Wendale::ImageIO::TiffType::kRational, {300, 1}),
							  Entry(283, Wendale::ImageIO::TiffType::kRational, {300, 1}),
							  Entry(296, Wendale::ImageIO::TiffType::kShort, {2})};
			Wendale::TestSupport::AddExifToFile(folder.Path("exif.jpg"),
												Wendale::ImageIO::SerialiseTiffBlock(stated, ByteOrder::LittleEndian));
			WritePngWithChunk(folder.Path("phys.png"), "pHYs", {0, 0, 0x17, 0x12, 0, 0, 0x17, 0x12, 1}); // 5906/m
			// 3000 per metre: no whole number per inch, 30 per centimetre
			WritePngWithChunk(folder.Path("phys-cm.png"), "pHYs", {0, 0, 0x0B, 0xB8, 0, 0, 0x0B, 0xB8, 1});
			// 2834 per metre, as ImageMagick states 72 per inch (28.34 per centimetre): a JPEG's JFIF
			// header, which holds whole numbers, states it as 72 per inch rather than 28 per
			// centimetre (71.12 per inch)
			WritePngWithChunk(folder.Path("phys-72.png"), "pHYs", {0, 0, 0x0B, 0x12, 0, 0, 0x0B, 0x12, 1});
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("cm.tif"),
														Wendale::TestSupport::PatternImage(64, 48, 3, 8), "", {}, {});
			AddToFirstDirectory(folder.Path("cm.tif"), {Entry(282, Wendale::ImageIO::TiffType::kRational, {20, 1}),
														Entry(283, Wendale::ImageIO::TiffType::kRational, {20, 1}),
														Entry(296, Wendale::ImageIO::TiffType::kShort, {3})});
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), folder.Path("none.png"));

			struct Case
			{
				char const* input;
				double perInch; // 0: none
				// (whole pixels per metre are off by up to 0.0127 per inch)
				double within = 0.013;
			};
			Case const cases[] = {{"jfif.jpg", 144},     {"exif.jpg", 300}, {"phys.png", 150},
								  {"phys-cm.png", 76.2}, {"cm.tif", 50.8},  {"phys-72.png", 71.98, 0.02},
								  {"none.png", 0}};
			for (Case const& c : cases)
			{
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					ExpectQuietRun(folder.Path(c.input), path);
					std::optional<std::pair<double, double>> const resolution = StatedResolution(path);
					double const expected = c.perInch == 0 && std::string(output) == "out.tif" ? 72 : c.perInch;
					if (expected == 0)
					{
						EXPECT_FALSE(resolution);
						continue;
					}
					ASSERT_TRUE(resolution);
					EXPECT_NEAR(expected, resolution->first, c.within);
					EXPECT_NEAR(expected, resolution->second, c.within);
				}
			}
		}

		// The digest an image resource block keeps of its IPTC records (resource 0x0425); empty
		// without one.
		std::vector<uint8_t> IptcDigestIn(std::vector<uint8_t> const& block)
		{
			static uint8_t const kHeader[] = {'8', 'B', 'I', 'M', 0x04, 0x25, 0, 0, 0, 0, 0, 16};
			auto const at = std::search(block.begin(), block.end(), std::begin(kHeader), std::end(kHeader));
			if (block.end() - at < static_cast<std::ptrdiff_t>(sizeof kHeader + 16))
				return {};
			return std::vector<uint8_t>(at + sizeof kHeader, at + sizeof kHeader + 16);
		}

		// IPTC records whose length is no multiple of 4 go into a TIFF output's tag 33723
		// padded to whole LONGs, as readers expect them there, with the digest that Photoshop's
		// resources keep of them made that of what the tag holds, which is what readers check;
		// from that TIFF, a JPEG output's resources name the records themselves again.
		TEST(MetadataRun, TheIptcDigestStaysCurrentThroughATiff)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const records = {0x1C, 2, 120, 0, 5, 'o', 't', 'h', 'e', 'r'};
			std::vector<uint8_t> const ofRecords = {0x61, 0x4E, 0xD3, 0x0E, 0x23, 0x41, 0x92, 0x42,
													0x3B, 0x4E, 0xD4, 0x6D, 0x10, 0xBD, 0xB0, 0x8C};
			std::vector<uint8_t> const ofPadded = {0xFB, 0x66, 0xDC, 0x75, 0x10, 0xC6, 0xD7, 0x58,
												   0x19, 0xFA, 0x9D, 0xED, 0x79, 0xE3, 0x00, 0xB4};
			std::vector<uint8_t> block = Wendale::TestSupport::PhotoshopBlock(records, false);
			block.insert(block.end(), {'8', 'B', 'I', 'M', 0x04, 0x25, 0, 0, 0, 0, 0, 16});
			block.insert(block.end(), ofRecords.begin(), ofRecords.end());
			WriteJpegWithXmp(folder.Path("iptc.jpg"), Wendale::TestSupport::PhotographXmp("Harbour", 0), "", 0, block);

			Wendale::TestSupport::ProgramResult run =
				RunChild({"run", "test invert", folder.Path("iptc.jpg"), folder.Path("out.tif")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);
			Wendale::ImageIO::TiffDirectory const ifd0 = FirstDirectoryOf(folder.Path("out.tif"));
			Wendale::ImageIO::TiffEntry const* tag = ifd0.Find(33723);
			Wendale::ImageIO::TiffEntry const* resources = ifd0.Find(34377);
			ASSERT_TRUE(tag != nullptr && resources != nullptr);
			std::vector<uint8_t> padded = records;
			padded.resize(12, 0);
			EXPECT_EQ(padded, tag->value);
			EXPECT_EQ(ofPadded, IptcDigestIn(resources->value));

			run = RunChild({"run", "test invert", folder.Path("out.tif"), folder.Path("out.jpg")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);
			std::vector<std::vector<uint8_t>> const app13 =
				Wendale::TestSupport::JpegSegmentPayloads(folder.Path("out.jpg"), 0xED);
			ASSERT_EQ(1u, app13.size());
			EXPECT_EQ(ofRecords, IptcDigestIn(app13[0]));
		}

		// A TIFF whose tag 33723 and resource block hold different IPTC records gives every
		// output the same ones: those the block's IPTCDigest names, else the tag's; the block's
		// where the tag's are damaged.
		TEST(MetadataRun, IptcThatDisagreesInATiffIsTheSameInEveryOutput)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const tagRecords = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const blockRecords = {0x1C, 2, 120, 0, 5, 'o', 't', 'h', 'e', 'r'};
			std::vector<uint8_t> const block = Wendale::TestSupport::PhotoshopBlock(blockRecords, false);
			std::vector<uint8_t> withDigest = block;
			withDigest.insert(withDigest.end(),
							  {'8',  'B',  'I',  'M',  0x04, 0x25, 0,    0,    0,    0,    0,    16, // its MD5
							   0x61, 0x4E, 0xD3, 0x0E, 0x23, 0x41, 0x92, 0x42, 0x3B, 0x4E, 0xD4, 0x6D,
							   0x10, 0xBD, 0xB0, 0x8C});
			// (a writer that takes the records' length for a count of LONGs keeps a quarter of them
			// in the tag, cut in a record)
			std::vector<uint8_t> const quarter(tagRecords.begin(),
											   tagRecords.begin() + static_cast<std::ptrdiff_t>(tagRecords.size() / 4));
			std::vector<uint8_t> const whole = Wendale::TestSupport::PhotoshopBlock(tagRecords, false);
			std::string const differ =
				"its IPTC records in tag 33723 and in its Photoshop resources (tag 34377) differ; ";
			struct Case
			{
				char const* input;
				std::vector<uint8_t> const& tag;
				std::vector<uint8_t> const& block;
				std::vector<uint8_t> const& kept;
				std::string warning;
			};
			Case const cases[] = {
				{"plain.tif", tagRecords, block, tagRecords, differ + "every output keeps those of tag 33723"},
				{"digest.tif", tagRecords, withDigest, blockRecords,
				 differ + "every output keeps those of the Photoshop resources"},
				{"quarter.tif", quarter, whole, tagRecords,
				 "its IPTC records in tag 33723 damaged (a record reaches past the end); every output keeps those of "
				 "its Photoshop resources (tag 34377)"}};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.input);
				std::string const input = folder.Path(c.input);
				Wendale::TestSupport::WriteTiffWithMetadata(input, Wendale::TestSupport::PatternImage(16, 16, 3, 8), "",
															c.tag, c.block);
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", input, folder.Path(output)});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("filterhost: warning: " + input + ": " + c.warning + "\n", run.err);
					Exiv2::IptcData iptc;
					auto written = Exiv2::ImageFactory::open(folder.Path(output));
					written->readMetadata();
					Exiv2::DataBuf const records = Exiv2::IptcParser::encode(written->iptcData());
					EXPECT_EQ(c.kept, std::vector<uint8_t>(records.pData_, records.pData_ + records.size_));
				}
			}
		}

		// A JPEG output splits a packet of many small properties in time linear in its size:
		// each property goes whole, as it was written, to the standard packet or the extension,
		// with the namespace it takes; the title stays in the standard packet.
		TEST(MetadataRun, AJpegOutputSplitsAPacketOfManyPropertiesKeepingEachAsWritten)
		{
			TemporaryFolder folder;
			constexpr std::size_t kCount = 30000;
			for (bool const attributes : {false, true})
			{
				SCOPED_TRACE(attributes ? "attributes" : "namespaces");
				std::string const input = folder.Path("many.png");
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), input);
				Wendale::TestSupport::InsertPngChunk(
					input, "iTXt",
					Wendale::TestSupport::XmpTextChunkData(
						Wendale::TestSupport::XmpOfShape(attributes ? Wendale::TestSupport::XmpShape::ManyAttributes
																	: Wendale::TestSupport::XmpShape::ManyNamespaces,
														 kCount)));
				std::string const output = folder.Path("out.jpg");
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", input, output, "tiN1=0"});
				ASSERT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);

				JpegXmpParts const parts = XmpOfJpeg(output);
				EXPECT_EQ(std::set<std::string>{Wendale::ImageIO::XmpDigest(
							  std::vector<uint8_t>(parts.extension.begin(), parts.extension.end()))},
						  parts.digests);
				Exiv2::XmpData standard;
				ASSERT_EQ(0, Exiv2::XmpParser::decode(standard, parts.packet));
				EXPECT_EQ("Harbour", standard["Xmp.dc.title"].toString(0));
				// each property (and declaration) found where its number says it is, as written
				std::string const both = parts.packet + parts.extension;
				auto const found = [&](std::string const& start, auto&& written) {
					std::vector<bool> seen(kCount, false);
					for (std::size_t at = both.find(start); at != std::string::npos; at = both.find(start, at + 1))
					{
						std::size_t const i = std::strtoul(both.c_str() + at + start.size(), nullptr, 10);
						std::string const expected = written(std::to_string(i));
						if (i < kCount && both.compare(at, expected.size(), expected) == 0)
							seen[i] = true;
					}
					return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), true));
				};
				if (attributes)
				{
					EXPECT_EQ(kCount,
							  found(" e:a", [](std::string const& n) { return " e:a" + n + "=\"" + n + "\""; }));
				}
				else
				{
					EXPECT_EQ(kCount, found("<n", [](std::string const& n) {
								  return "<n" + n + ":p>v" + n + "</n" + n + ":p>";
							  }));
					EXPECT_EQ(kCount, found("xmlns:n", [](std::string const& n) {
								  return "xmlns:n" + n + "=\"http://example.com/ns" + n + "/\"";
							  }));
				}
			}
		}

		// Segments of a JPEG input that describe other pictures or hold a maker's data, which may
		// be a preview of the unfiltered picture (a multi-picture index, a maker's APP3 and APP12,
		// a Ducky segment, an old maker's CIFF data), reach no JPEG output.
		TEST(MetadataRun, JpegSegmentsOfOtherPicturesReachNoOutput)
		{
			TemporaryFolder folder;
			std::string const input = folder.Path("segments.jpg");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), input);
			std::vector<uint8_t> const preview = Wendale::TestSupport::SmallJpeg(32, 24);
			auto const payload = [&](std::string const& signature) {
				std::vector<uint8_t> bytes(signature.begin(), signature.end());
				bytes.insert(bytes.end(), preview.begin(), preview.end());
				return bytes;
			};
			Wendale::TestSupport::InsertJpegSegments(input, 0xE2, {payload(std::string("MPF\0MM\0*", 8))});
			Wendale::TestSupport::InsertJpegSegments(input, 0xE3, {payload("META")});
			Wendale::TestSupport::InsertJpegSegments(input, 0xEC, {payload(std::string("Ducky\0\x01", 7))});
			Wendale::TestSupport::InsertJpegSegments(input, 0xE0, {payload(std::string("CIFF\0", 5))});
			Wendale::TestSupport::ProgramResult const run =
				RunChild({"run", "test invert", input, folder.Path("out.jpg")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);
			for (uint8_t const marker : {0xE2, 0xE3, 0xEC})
				EXPECT_TRUE(Wendale::TestSupport::JpegSegmentPayloads(folder.Path("out.jpg"), marker).empty())
					<< marker;
			for (std::vector<uint8_t> const& app0 :
				 Wendale::TestSupport::JpegSegmentPayloads(folder.Path("out.jpg"), 0xE0))
				EXPECT_EQ(0, std::memcmp(app0.data(), "JFIF", 4));
		}

		// EXIF data as exiv2 reads them from a file: from a PNG's eXIf chunk too, which exiv2 0.27
		// does not read.
		Exiv2::ExifData ExifOfOutput(std::string const& path)
		{
			if (path.substr(path.size() - 4) == ".png")
				return Wendale::TestSupport::DecodeExif(Wendale::ImageIO::ReadImageFile(path).Exif());
			return Wendale::TestSupport::ExifOfFile(path);
		}

		// PNGs of other programs keep EXIF data and XMP in raw profiles: exiv2 EXIF data in "Raw
		// profile type exif", older ImageMagick in "Raw profile type APP1", ImageMagick XMP in
		// "Raw profile type xmp". Every output holds them, and Kestrane takes the camera's pixel
		// size from them; where an eXIf or iTXt chunk holds them as well, that one wins. The
		// other text chunks ImageMagick writes (its own list of EXIF tags) are no metadata left out.
		TEST(MetadataRun, APngsRawProfilesOfExifAndXmpReachEveryOutput)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const camera = Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian);
			std::vector<uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
			app1.insert(app1.end(), camera.begin(), camera.end());
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			auto const bytes = [](std::string const& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
			Wendale::ImageIO::HostImage const picture = Wendale::TestSupport::PatternImage(64, 48, 3, 8);

			std::string const written = folder.Path("exiv2.png");
			Wendale::ImageIO::WriteImageFile(picture, written);
			{
				auto image = Exiv2::ImageFactory::open(written);
				image->readMetadata();
				image->setExifData(Wendale::TestSupport::DecodeExif(camera));
				image->writeMetadata();
			}
			ASSERT_NE("", CompressedTextOf(written, "Raw profile type exif")) << "exiv2 wrote the EXIF data elsewhere";
			WritePngWithChunk(folder.Path("app1.png"), "zTXt",
							  KeywordChunkData("Raw profile type APP1", RawProfile("APP1", app1, true)));
			Wendale::TestSupport::InsertPngChunk(folder.Path("app1.png"), "tEXt",
												 bytes(std::string("exif:Make\0Testmaker", 19)));
			WritePngWithChunk(folder.Path("xmp.png"), "zTXt",
							  KeywordChunkData("Raw profile type xmp", RawProfile("xmp", bytes(packet), true)));
			Exiv2::ExifData other;
			other["Exif.Image.Make"] = "Othermaker";
			Exiv2::Blob encoded;
			Exiv2::ExifParser::encode(encoded, Exiv2::bigEndian, other);
			std::vector<uint8_t> otherBlock = {'E', 'x', 'i', 'f', 0, 0};
			otherBlock.insert(otherBlock.end(), encoded.begin(), encoded.end());
			WritePngWithExifChunk(folder.Path("both.png"), camera);
			Wendale::TestSupport::InsertPngChunk(
				folder.Path("both.png"), "zTXt",
				KeywordChunkData("Raw profile type exif", RawProfile("exif", otherBlock, true)));
			Wendale::TestSupport::InsertPngChunk(folder.Path("both.png"), "iTXt",
												 Wendale::TestSupport::XmpTextChunkData(packet));
			Wendale::TestSupport::InsertPngChunk(
				folder.Path("both.png"), "zTXt",
				KeywordChunkData("Raw profile type xmp",
								 RawProfile("xmp", bytes(Wendale::TestSupport::PhotographXmp("Elsewhere", 0)), true)));

			struct Case
			{
				char const* input;
				bool exif;
				bool xmp;
			};
			Case const cases[] = {{"exiv2.png", true, false},
								  {"app1.png", true, false},
								  {"xmp.png", false, true},
								  {"both.png", true, true}};
			for (Case const& c : cases)
			{
				for (std::string const output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					ExpectQuietRun(folder.Path(c.input), path);
					if (c.exif)
					{
						Exiv2::ExifData const exif = ExifOfOutput(path);
						for (auto const& [key, value] : {std::pair{"Exif.Image.Make", "Testmaker"},
														 {"Exif.Image.Model", "Model 7"},
														 {"Exif.Photo.FNumber", "28/10"},
														 {"Exif.Photo.FocalPlaneXResolution", "2000/1"},
														 {"Exif.Photo.FocalPlaneResolutionUnit", "3"}})
						{
							auto const tag = exif.findKey(Exiv2::ExifKey(key));
							ASSERT_NE(tag, exif.end()) << key;
							EXPECT_EQ(value, tag->toString()) << key;
						}
					}
					if (c.xmp && output == "out.jpg")
					{
						EXPECT_TRUE(XmpOfJpeg(path).packet == packet);
					}
					else if (c.xmp)
					{
						auto image = Exiv2::ImageFactory::open(path);
						image->readMetadata();
						EXPECT_TRUE(RawXmpPacket(*image) == packet);
					}
				}
			}

			Wendale::TestSupport::ProgramResult const kestrane =
				RunChild({"run", "Kestrane V2", written, folder.Path("k.png"), "--defaults", "pixel-size=6e-6"},
						 PRODUCT_BUNDLES_DIR);
			EXPECT_EQ(0, kestrane.status) << kestrane.err;
			EXPECT_NE(std::string::npos, kestrane.err.find("the photograph's EXIF gives 5e-06, which is used"))
				<< kestrane.err;
		}

		// Readers take a raw profile's keyword in another case (exiftool "raw profile type exif",
		// ImageMagick "Raw profile type EXIF"), and exiftool a profile that states a length of 0
		// (as some writers do) as holding every digit: every output holds what such profiles hold,
		// without a word. A raw profile of a kind not carried is one warning line in any case.
		TEST(MetadataRun, APngsRawProfilesOfAnyCaseOrNoStatedLengthAreRead)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const camera = Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian);
			std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
			exif.insert(exif.end(), camera.begin(), camera.end());
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const block = Wendale::TestSupport::PhotoshopBlock(iptc, false);
			std::string const packet = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			std::vector<uint8_t> const xmp(packet.begin(), packet.end());
			// the profile stating a length of 0, its digits as they were
			auto const unstated = [](std::vector<uint8_t> profile) {
				auto const length = std::find(profile.begin() + 1, profile.end(), '\n') + 1;
				std::string const zero = "       0";
				profile.erase(length, std::find(length, profile.end(), '\n'));
				profile.insert(std::find(profile.begin() + 1, profile.end(), '\n') + 1, zero.begin(), zero.end());
				return profile;
			};
			enum class Holds { Exif, Iptc, Xmp, Nothing };
			struct Case
			{
				char const* name;
				std::string keyword;
				std::vector<uint8_t> profile;
				Holds holds;
			};
			Case const cases[] = {
				{"exif-lower.png", "raw profile type exif", RawProfile("exif", exif, true), Holds::Exif},
				{"exif-upper.png", "Raw profile type EXIF", RawProfile("EXIF", exif, true), Holds::Exif},
				{"app1-lower.png", "raw profile type app1", RawProfile("app1", exif, true), Holds::Exif},
				{"iptc-upper.png", "Raw Profile Type IPTC", RawProfile("IPTC", iptc, true), Holds::Iptc},
				{"xmp-upper.png", "RAW PROFILE TYPE XMP", RawProfile("XMP", xmp, true), Holds::Xmp},
				{"exif-0.png", "Raw profile type exif", unstated(RawProfile("exif", exif, true)), Holds::Exif},
				{"iptc-0.png", "Raw profile type iptc", unstated(RawProfile("iptc", iptc, true)), Holds::Iptc},
				{"8bim-0.png", "Raw profile type 8bim", unstated(RawProfile("8bim", block, true)), Holds::Iptc},
				{"xmp-0.png", "Raw profile type xmp", unstated(RawProfile("xmp", xmp, true)), Holds::Xmp},
				{"icc-lower.png", "raw profile type icc",
				 RawProfile("icc", Wendale::TestSupport::MinimalIccProfile("RGB "), true), Holds::Nothing},
			};
			ASSERT_EQ(std::string("\nexif\n       0\n4578"),
					  std::string(cases[5].profile.begin(), cases[5].profile.begin() + 19));
			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<uint32_t>(iptc.size()));
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::string const input = folder.Path(c.name), output = folder.Path("out.jpg");
				WritePngWithChunk(input, "zTXt", KeywordChunkData(c.keyword, c.profile));
				Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ(c.holds == Holds::Nothing ? "filterhost: warning: " + input + ": text chunk \"" + c.keyword +
														  "\" holds metadata of a kind not carried; left out\n"
													: "",
						  run.err);
				auto written = Exiv2::ImageFactory::open(output);
				written->readMetadata();
				Exiv2::ExifData const& held = written->exifData();
				auto const make = held.findKey(Exiv2::ExifKey("Exif.Image.Make"));
				EXPECT_EQ(c.holds == Holds::Exif ? "Testmaker" : "", make == held.end() ? "" : make->toString());
				EXPECT_EQ(c.holds == Holds::Iptc ? Wendale::TestSupport::Lines(records) : std::vector<std::string>{},
						  Wendale::TestSupport::Lines(written->iptcData()));
				EXPECT_EQ(c.holds == Holds::Xmp, XmpOfJpeg(output).packet == packet);
			}
		}

		// ImageMagick keeps a JPEG's XMP packet in a PNG's "Raw profile type xmp" and the payloads
		// of its other APP1 segments, one after another, in "Raw profile type app1": the pieces of
		// extended XMP, which every output holds with the packet (a JPEG's as they were, a PNG's
		// or TIFF's joined to it). What such a profile holds besides is one warning.
		TEST(MetadataRun, APngsExtendedXmpInAnApp1ProfileReachesEveryOutput)
		{
			TemporaryFolder folder;
			std::string const extension = Wendale::TestSupport::HistoryXmp(100000);
			std::string const packet = Wendale::TestSupport::XmpNamingExtension("Harbour", extension);
			std::vector<std::vector<uint8_t>> const segments =
				Wendale::TestSupport::XmpSegments(packet, extension, 40000);
			ASSERT_EQ(4u, segments.size());
			std::vector<uint8_t> pieces;
			for (std::size_t i = 1; i < segments.size(); ++i)
				pieces.insert(pieces.end(), segments[i].begin(), segments[i].end());
			std::string const input = folder.Path("magick.png");
			WritePngWithChunk(input, "zTXt",
							  KeywordChunkData("Raw profile type xmp",
											   RawProfile("xmp", std::vector<uint8_t>(packet.begin(), packet.end()))));
			Wendale::TestSupport::InsertPngChunk(input, "zTXt",
												 KeywordChunkData("Raw profile type app1", RawProfile("app1", pieces)));

			for (std::string const output : {"out.jpg", "out.png", "out.tif"})
			{
				SCOPED_TRACE(output);
				std::string const path = folder.Path(output);
				ExpectQuietRun(input, path);
				if (output == "out.jpg")
				{
					JpegXmpParts const parts = XmpOfJpeg(path);
					EXPECT_TRUE(parts.packet == packet);
					EXPECT_TRUE(parts.extension == extension);
					continue;
				}
				auto written = Exiv2::ImageFactory::open(path);
				written->readMetadata();
				std::vector<std::string> properties = Wendale::TestSupport::Lines(written->xmpData());
				std::sort(properties.begin(), properties.end());
				EXPECT_EQ(JoinedProperties(packet, extension), properties);
			}

			std::string const unknown = "a segment of another kind";
			std::vector<uint8_t> other(unknown.begin(), unknown.end());
			other.insert(other.end(), pieces.begin(), pieces.end());
			WritePngWithChunk(input, "zTXt",
							  KeywordChunkData("Raw profile type xmp",
											   RawProfile("xmp", std::vector<uint8_t>(packet.begin(), packet.end()))));
			Wendale::TestSupport::InsertPngChunk(input, "zTXt",
												 KeywordChunkData("Raw profile type APP1", RawProfile("APP1", other)));
			Wendale::TestSupport::ProgramResult const run =
				RunChild({"run", "test invert", input, folder.Path("o.png")});
			ASSERT_EQ(0, run.status) << run.err;
			EXPECT_EQ("filterhost: warning: " + input +
						  ": text chunk \"Raw profile type APP1\" holds metadata of a kind not carried; left out\n",
					  run.err);
		}

		// exiftool writes a PNG's whole resource block (the IPTC records, the copyright flag,
		// the global angle and altitude) into "Raw profile type iptc": every output keeps all of
		// it, as it keeps the block of a "Raw profile type 8bim".
		TEST(MetadataRun, AnIptcProfileHoldingAWholeResourceBlockKeepsItInEveryOutput)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> block = PhotoshopResource("8BIM", 0x0404, iptc);
			for (std::vector<uint8_t> const& resource :
				 {PhotoshopResource("8BIM", 0x040A, {1}), PhotoshopResource("8BIM", 0x040D, {0, 0, 0, 30}),
				  PhotoshopResource("8BIM", 0x0419, {0, 0, 0, 30})})
				block.insert(block.end(), resource.begin(), resource.end());
			std::string const input = folder.Path("exiftool.png");
			WritePngWithChunk(input, "zTXt",
							  KeywordChunkData("Raw profile type iptc", RawProfile("IPTC profile", block, true)));

			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<uint32_t>(iptc.size()));
			for (std::string const output : {"out.jpg", "out.png", "out.tif"})
			{
				SCOPED_TRACE(output);
				std::string const path = folder.Path(output);
				ExpectQuietRun(input, path);
				auto written = Exiv2::ImageFactory::open(path);
				written->readMetadata();
				EXPECT_EQ(Wendale::TestSupport::Lines(records), Wendale::TestSupport::Lines(written->iptcData()));
				std::vector<uint8_t> held;
				if (output == "out.jpg")
				{
					std::vector<std::vector<uint8_t>> const app13 =
						Wendale::TestSupport::JpegSegmentPayloads(path, 0xED);
					ASSERT_EQ(1u, app13.size());
					held.assign(app13[0].begin() + sizeof "Photoshop 3.0", app13[0].end());
				}
				else if (output == "out.png")
				{
					held = RawProfileBytes(CompressedTextOf(path, "Raw profile type 8bim"));
				}
				else
				{
					Wendale::ImageIO::TiffDirectory const ifd0 = FirstDirectoryOf(path);
					Wendale::ImageIO::TiffEntry const* resources = ifd0.Find(34377);
					ASSERT_NE(nullptr, resources);
					held = resources->value;
				}
				EXPECT_TRUE(held == block);
			}
		}

		// An ICC profile of the other kind than the picture (an RGB profile of a greyscale JPEG,
		// a greyscale profile of an RGB one), which JPEG and TIFF outputs keep, cannot be in a
		// PNG file: a PNG output leaves it out with one warning line.
		TEST(MetadataRun, AnIccProfileAPngCannotHoldIsOneWarningLine)
		{
			TemporaryFolder folder;
			struct Case
			{
				char const* input;
				int channels;
				char const* space;
				char const* warning; // of a PNG output, after "ICC profile left out of <it>: "
			};
			Case const cases[] = {
				{"grey.jpg", 1, "RGB ", "a greyscale PNG file cannot hold an RGB profile"},
				{"rgb.jpg", 3, "GRAY", "an RGB PNG file cannot hold a greyscale profile"},
				{"grey-profiled.jpg", 1, "GRAY", nullptr},
			};
			for (Case const& c : cases)
			{
				Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(16, 16, c.channels, 8);
				std::vector<uint8_t> const profile = Wendale::TestSupport::MinimalIccProfile(c.space);
				image.SetIccProfile(profile);
				Wendale::ImageIO::WriteImageFile(image, folder.Path(c.input));
				ASSERT_TRUE(IccProfileOf(folder.Path(c.input)) == profile);
				for (std::string const output : {"out.png", "out.jpg", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					Wendale::TestSupport::ProgramResult const run =
						RunChild({"run", "test invert", folder.Path(c.input), path});
					EXPECT_EQ(0, run.status) << run.err;
					bool const leftOut = output == "out.png" && c.warning != nullptr;
					EXPECT_EQ(leftOut ? "filterhost: warning: " + folder.Path(c.input) + ": ICC profile left out of " +
											path + ": " + c.warning + "\n"
									  : "",
							  run.err);
					EXPECT_EQ(leftOut, IccProfileOf(path).empty());
				}
			}
		}

		// The ICC profile a file holds, as it holds it: a JPEG's APP2 segments of one joined
		// (exiv2 takes no more of them than the profile's header gives), else what exiv2 finds.
		std::vector<uint8_t> HeldIccProfile(std::string const& path)
		{
			if (path.substr(path.size() - 3) != "jpg")
				return IccProfileOf(path);
			std::string const signature("ICC_PROFILE", sizeof "ICC_PROFILE");
			constexpr std::size_t kPieceHeaderBytes = sizeof "ICC_PROFILE" + 2; // and the piece's number and count
			std::vector<uint8_t> profile;
			for (std::vector<uint8_t> const& payload : Wendale::TestSupport::JpegSegmentPayloads(path, 0xE2))
				if (payload.size() >= kPieceHeaderBytes &&
					std::equal(signature.begin(), signature.end(), payload.begin()))
					profile.insert(profile.end(), payload.begin() + kPieceHeaderBytes, payload.end());
			return profile;
		}

		// An ICC profile whose header gives another size than it holds is judged once, as it is
		// read: a JPEG, PNG and TIFF output all hold it cut to that size where the bytes past it
		// are zeros and its tags lie within it (a size of whole words in a version 4 profile, as
		// PNG readers require), and else all leave it out, with one warning line.
		TEST(MetadataRun, AnIccProfileWhoseHeaderGivesAnotherSizeIsOneThingInEveryOutput)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const sound = Wendale::TestSupport::MinimalIccProfile("RGB "); // 420 bytes
			// `profile` whose header gives `size`, cut or lengthened with zeros to `bytes` bytes
			auto const stating = [](std::vector<uint8_t> profile, uint32_t size, std::size_t bytes) {
				profile.resize(bytes);
				Wendale::ImageIO::WriteU32(profile.data(), size, ByteOrder::BigEndian);
				return profile;
			};
			std::vector<uint8_t> version4 = sound;
			version4[8] = 4;
			std::vector<uint8_t> oddSize = sound; // the copyright text one byte shorter, its last byte a zero
			Wendale::ImageIO::WriteU32(&oddSize[152], 243, ByteOrder::BigEndian);
			std::vector<uint8_t> oddSizeVersion4 = oddSize;
			oddSizeVersion4[8] = 4;
			std::vector<uint8_t> oddSizeCut = stating(oddSize, 419, 419);
			std::vector<uint8_t> followed = sound;
			followed.insert(followed.end(), {'x', 'y', 'z', '!'});
			std::vector<uint8_t> tagsBeyond = stating(sound, 400, 400);
			tagsBeyond.resize(420, 0);
			struct Case
			{
				char const* name;
				std::vector<uint8_t> profile;
				std::vector<uint8_t> held; // by every output
				char const* reason; // of the warning where it is left out
			};
			Case const cases[] = {
				{"says-less", stating(sound, 200, 588), {}, "its header gives 200 bytes of its 588"},
				{"padded", stating(version4, 420, 588), version4, nullptr},
				{"odd-size-padded", stating(oddSize, 419, 420), oddSizeCut, nullptr},
				{"odd-size-version-4", stating(oddSizeVersion4, 419, 420), {}, "its header gives 419 bytes of its 420"},
				{"followed", followed, {}, "its header gives 420 bytes of its 424"},
				{"tags-beyond", tagsBeyond, {}, "its header gives 400 bytes of its 420"},
				{"says-more", stating(sound, 588, 420), {}, "truncated: 420 of 588 bytes"},
			};
			for (Case const& c : cases)
			{
				std::string const name = c.name;
				Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(16, 16, 3, 8);
				image.SetIccProfile(c.profile);
				Wendale::ImageIO::WriteImageFile(image, folder.Path(name + ".jpg"));
				Wendale::ImageIO::WriteImageFile(image, folder.Path(name + ".tif"));
				WritePngWithChunk(folder.Path(name + ".png"), "iCCP", KeywordChunkData("ICC profile", c.profile));
				for (std::string const& input : {name + ".jpg", name + ".png", name + ".tif"})
					for (std::string const output : {"out.png", "out.jpg", "out.tif"})
					{
						SCOPED_TRACE(input + " to " + output);
						std::string const path = folder.Path(output);
						Wendale::TestSupport::ProgramResult const run =
							RunChild({"run", "test invert", folder.Path(input), path});
						EXPECT_EQ(0, run.status) << run.err;
						EXPECT_EQ(c.reason == nullptr ? ""
													  : "filterhost: warning: " + folder.Path(input) +
															": ICC profile damaged (" + c.reason + "); left out\n",
								  run.err);
						EXPECT_TRUE(HeldIccProfile(path) == c.held);
					}
			}
		}

		// The image resource block an output holds: a JPEG's APP13 segments, a PNG's "Raw profile
		// type 8bim" text chunk, a TIFF's tag 34377; and the data of its first resource of `id`
		// (none without one).
		std::vector<uint8_t> ResourceBlockOf(std::string const& path)
		{
			std::string const extension = path.substr(path.size() - 3);
			if (extension == "png")
				return RawProfileBytes(CompressedTextOf(path, "Raw profile type 8bim"));
			if (extension == "tif")
			{
				Wendale::ImageIO::TiffDirectory const ifd0 = FirstDirectoryOf(path);
				Wendale::ImageIO::TiffEntry const* const tag = ifd0.Find(34377);
				return tag == nullptr ? std::vector<uint8_t>() : tag->value;
			}
			std::vector<uint8_t> block;
			for (std::vector<uint8_t> const& segment : Wendale::TestSupport::JpegSegmentPayloads(path, 0xED))
				block.insert(block.end(), segment.begin() + sizeof "Photoshop 3.0", segment.end());
			return block;
		}

		std::optional<std::vector<uint8_t>> ResourceIn(std::vector<uint8_t> const& block, uint16_t id)
		{
			for (std::size_t at = 0; at + 12 <= block.size();)
			{
				std::size_t const name = 1 + block[at + 6];
				std::size_t const data = at + 6 + name + name % 2 + 4;
				if (data > block.size())
					break;
				uint32_t const size = Wendale::ImageIO::ReadU32(&block[data - 4], ByteOrder::BigEndian);
				if (size > block.size() - data)
					break;
				if (Wendale::ImageIO::ReadU16(&block[at + 4], ByteOrder::BigEndian) == id)
					return std::vector<uint8_t>(block.begin() + data, block.begin() + data + size);
				at = data + size + size % 2;
			}
			return std::nullopt;
		}

		// Runs the test filter from `input` to `output`, which goes well with one warning about
		// the input (`warning`; none for ""); and the IPTC records exiv2 reads from the output.
		Exiv2::IptcData IptcOfWarnedRun(std::string const& input, std::string const& output, std::string const& warning)
		{
			Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ(warning.empty() ? "" : "filterhost: warning: " + input + ": " + warning + "\n", run.err);
			auto written = Exiv2::ImageFactory::open(output);
			written->readMetadata();
			return written->iptcData();
		}

		// A JPEG holding its resources in two APP13 segments, each a whole block (a program added
		// its own), gives every output each resource once: the IPTC records of a block copied
		// twice once, without a word; of a second block with other records, the first block's,
		// with one warning line, and the resources only the second holds. Of many blocks giving
		// a few resources again with other values, the line counts those few, each once (it
		// counted each block's). A block continued from one segment to the next, cut inside a
		// resource or between two, is one block.
		TEST(MetadataRun, ResourcesOfTwoBlocksInAJpegReachEveryOutputOnce)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const url =
				PhotoshopResource("8BIM", 0x040B, {'h', 't', 't', 'p', ':', '/', '/', 'x'});
			auto const joined = [](std::vector<std::vector<uint8_t>> const& parts) {
				std::vector<uint8_t> bytes;
				for (std::vector<uint8_t> const& part : parts)
					bytes.insert(bytes.end(), part.begin(), part.end());
				return bytes;
			};
			std::vector<uint8_t> const block = Wendale::TestSupport::PhotoshopBlock(iptc, false);
			std::vector<uint8_t> const sea = {0x1C, 2, 25, 0, 3, 's', 'e', 'a'}; // a keyword
			std::vector<uint8_t> const large = PhotoshopResource("8BIM", 0x0FA0, std::vector<uint8_t>(60000, 7));
			std::vector<uint8_t> const continued = joined({block, large, url});
			// ten resources, and the ten again with other values for the fourth and eighth, in 20 blocks
			std::vector<uint8_t> ten, tenAgain;
			for (uint8_t i = 0; i < 10; ++i)
			{
				std::vector<uint8_t> const resource = PhotoshopResource("8BIM", static_cast<uint16_t>(2000 + i), {i});
				ten.insert(ten.end(), resource.begin(), resource.end());
				std::vector<uint8_t> const again =
					i == 3 || i == 7 ? PhotoshopResource("8BIM", static_cast<uint16_t>(2000 + i), {0xFF}) : resource;
				tenAgain.insert(tenAgain.end(), again.begin(), again.end());
			}
			std::vector<std::vector<uint8_t>> repeated = {joined({block, ten})};
			repeated.resize(21, joined({block, tenAgain}));
			struct Case
			{
				char const* name;
				std::vector<std::vector<uint8_t>> segments;
				std::vector<uint8_t> expected; // the block every output holds
				std::string warning;
			};
			Case const cases[] = {
				{"copied twice",
				 {joined({Wendale::TestSupport::PhotoshopBlock(iptc, true), url}),
				  joined({Wendale::TestSupport::PhotoshopBlock(iptc, true), url})},
				 joined({block, url}),
				 ""},
				{"other records",
				 {block, joined({Wendale::TestSupport::PhotoshopBlock(sea, false), url})},
				 joined({block, url}),
				 "Photoshop resources given again in another APP13 segment with other values (the IPTC records); "
				 "every output keeps the first segment's"},
				{"many blocks, two resources with other values", repeated, joined({block, ten}),
				 "Photoshop resources given again in another APP13 segment with other values (2 resources); "
				 "every output keeps the first segment's"},
				{"continued inside a resource",
				 {std::vector<uint8_t>(continued.begin(), continued.begin() + 30000),
				  std::vector<uint8_t>(continued.begin() + 30000, continued.end())},
				 continued,
				 ""},
				{"continued between resources", {block, large, url}, continued, ""},
			};
			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<uint32_t>(iptc.size()));
			for (Case const& c : cases)
			{
				std::string const input = folder.Path("blocks.jpg");
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), input);
				std::vector<std::vector<uint8_t>> segments;
				for (std::vector<uint8_t> const& part : c.segments)
					segments.push_back(PhotoshopSegment(part));
				Wendale::TestSupport::InsertJpegSegments(input, 0xED, segments);
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.name) + " to " + output);
					std::string const path = folder.Path(output);
					EXPECT_EQ(Wendale::TestSupport::Lines(records),
							  Wendale::TestSupport::Lines(IptcOfWarnedRun(input, path, c.warning)));
					EXPECT_TRUE(ResourceBlockOf(path) == c.expected);
				}
			}
		}

		// A JPEG's whole APP13 segment in a TIFF's IPTC tag 33723, as vips copies it there, gives
		// every output its IPTC records and its other resources (but the thumbnail of the
		// unfiltered picture): whole, where the writer took the segment's length for a count of
		// LONGs that libtiff writes as such; cut to its first quarter, where libtiff writes that
		// count of bytes (the resources before the cut, with a warning); beside a resource block
		// of the file's own, whose records win where its IPTC digest names them.
		TEST(MetadataRun, APhotoshopSegmentInATiffsIptcTagReachesEveryOutput)
		{
			using Wendale::ImageIO::TiffType::kLong;
			using Wendale::ImageIO::TiffType::kUndefined;
			TemporaryFolder folder;
			std::vector<uint8_t> const records = Wendale::TestSupport::PhotographIptc();
			std::vector<uint8_t> const url = {'h', 't', 't', 'p', ':', '/', '/', 'x'};
			std::vector<uint8_t> others = PhotoshopResource("8BIM", 0x040A, {1}); // copyrighted
			std::vector<uint8_t> const link = PhotoshopResource("8BIM", 0x040B, url);
			others.insert(others.end(), link.begin(), link.end());
			std::vector<uint8_t> thumbnail(3000, 0);
			thumbnail[3] = 1; // a JPEG thumbnail, its stream left as zeros
			std::vector<uint8_t> block = PhotoshopResource("8BIM", 0x0404, records);
			for (std::vector<uint8_t> const& resource : {others, PhotoshopResource("8BIM", 0x040C, thumbnail)})
				block.insert(block.end(), resource.begin(), resource.end());
			std::vector<uint8_t> const payload = PhotoshopSegment(block);
			std::string const segment(payload.begin(), payload.end());
			std::string const longs = segment + std::string((4 - segment.size() % 4) % 4, '\0');
			std::string const quarter = segment.substr(0, (segment.size() + 3) / 4);
			ASSERT_GT(quarter.size(), segment.find("8BIM\x04\x0C")); // the cut falls in the thumbnail

			std::vector<uint8_t> const ownRecords = {0x1C, 2, 120, 0, 5, 'o', 't', 'h', 'e', 'r'};
			std::vector<uint8_t> own = PhotoshopResource("8BIM", 0x0404, ownRecords);
			own.insert(own.end(), others.begin(), others.end());
			std::vector<uint8_t> const digest = PhotoshopResource(
				"8BIM", 0x0425,
				{0x61, 0x4E, 0xD3, 0x0E, 0x23, 0x41, 0x92, 0x42, 0x3B, 0x4E, 0xD4, 0x6D, 0x10, 0xBD, 0xB0, 0x8C});
			own.insert(own.end(), digest.begin(), digest.end());

			struct Case
			{
				char const* input;
				Wendale::ImageIO::TiffEntry tag;
				std::vector<uint8_t> resources; // of tag 34377
				std::vector<uint8_t> const& kept;
				std::string warning;
			};
			Case const cases[] = {
				{"whole.tif", BytesEntry(33723, kLong, longs), {}, records, ""},
				{"quarter.tif",
				 BytesEntry(33723, kUndefined, quarter),
				 {},
				 records,
				 "IPTC data damaged (its Photoshop segment: a resource reaches past its end); kept the resources "
				 "before it"},
				{"beside.tif", BytesEntry(33723, kUndefined, segment), own, ownRecords,
				 "its IPTC records in tag 33723 and in its Photoshop resources (tag 34377) differ; every output keeps "
				 "those of the Photoshop resources"},
			};
			for (Case const& c : cases)
			{
				std::string const input = folder.Path(c.input);
				Wendale::TestSupport::WriteTiffWithMetadata(input, Wendale::TestSupport::PatternImage(16, 16, 3, 8), "",
															{}, c.resources);
				AddToFirstDirectory(input, {c.tag});
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					Exiv2::DataBuf const iptc = Exiv2::IptcParser::encode(IptcOfWarnedRun(input, path, c.warning));
					EXPECT_EQ(c.kept, std::vector<uint8_t>(iptc.pData_, iptc.pData_ + iptc.size_));
					std::vector<uint8_t> const block = ResourceBlockOf(path);
					EXPECT_EQ(std::vector<uint8_t>{1}, ResourceIn(block, 0x040A));
					EXPECT_EQ(url, ResourceIn(block, 0x040B));
					EXPECT_FALSE(ResourceIn(block, 0x040C));
				}
			}
		}

		// A directory after a TIFF's first that holds a thumbnail of the picture (an EXIF
		// thumbnail in IFD1 as exiv2 writes a camera's into a TIFF, a reduced-resolution image)
		// is left out as every thumbnail is, without a word: it is no page. Pages are still
		// counted in the warning that leaves them out.
		TEST(MetadataRun, ATiffsThumbnailIsNoPage)
		{
			TemporaryFolder folder;
			std::string const exiv2Made = folder.Path("exiv2.tif");
			Wendale::TestSupport::WriteTiffWithMetadata(exiv2Made, Wendale::TestSupport::PatternImage(64, 48, 3, 8), "",
														{}, {});
			{
				auto image = Exiv2::ImageFactory::open(exiv2Made);
				image->readMetadata();
				Exiv2::ExifData exif =
					Wendale::TestSupport::DecodeExif(Wendale::TestSupport::CameraExifBlock(ByteOrder::LittleEndian));
				std::vector<uint8_t> const thumbnail = Wendale::TestSupport::SmallJpeg(32, 24);
				Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
				image->setExifData(exif);
				image->writeMetadata();
			}
			{
				Wendale::ImageIO::FileByteSource const file(exiv2Made);
				Wendale::ImageIO::TiffHeader const header = Wendale::ImageIO::ReadTiffHeader(file);
				Wendale::ImageIO::TiffReadReport report;
				Wendale::ImageIO::ReadTiffDirectory(
					file, header.order, header.firstDirectory, [](int, uint16_t) { return false; }, &report);
				ASSERT_NE(0u, report.nextDirectory);
				Wendale::ImageIO::TiffDirectory const ifd1 = Wendale::ImageIO::ReadTiffDirectory(
					file, header.order, report.nextDirectory, [](int, uint16_t) { return true; });
				ASSERT_NE(nullptr, ifd1.Find(513)); // JPEGInterchangeFormat
			}
			Wendale::TestSupport::WriteTiffDirectories(folder.Path("reduced.tif"), {0, 1});
			Wendale::TestSupport::WriteTiffDirectories(folder.Path("pages.tif"), {2, 1, 2});

			struct Case
			{
				char const* input;
				char const* warning;
			};
			Case const cases[] = {{"exiv2.tif", ""},
								  {"reduced.tif", ""},
								  {"pages.tif", "only the first of its 2 pages is read; the others are left out"}};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.input);
				std::string const input = folder.Path(c.input);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", input, folder.Path("out.png")});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ(*c.warning == '\0' ? "" : "filterhost: warning: " + input + ": " + c.warning + "\n", run.err);
			}
		}

		// The print resolution that an image resource block's ResolutionInfo resource states is
		// the one the output states in its own place (which readers such as ImageMagick take from
		// the resource where a file has one), its units shown as they were: from a JPEG's EXIF
		// data against a resource that says otherwise, from a TIFF's tags in centimetres. Where
		// the input states none but in the resource (of a JPEG, PNG or TIFF), every output
		// states the resource's in its own place: a JPEG's JFIF header, a PNG's pHYs chunk, a
		// TIFF's tags.
		TEST(MetadataRun, TheResolutionResourceStatesWhatTheOutputStates)
		{
			using Wendale::ImageIO::TiffType::kRational;
			using Wendale::ImageIO::TiffType::kShort;
			TemporaryFolder folder;
			auto const resolutionInfo = [](uint32_t perInch) { // shown per inch, the width and height in cm
				std::vector<uint8_t> data(16, 0);
				for (std::size_t at : {0u, 8u})
				{
					Wendale::ImageIO::WriteU32(&data[at], perInch << 16, ByteOrder::BigEndian);
					Wendale::ImageIO::WriteU16(&data[at + 4], 1, ByteOrder::BigEndian);
					Wendale::ImageIO::WriteU16(&data[at + 6], 2, ByteOrder::BigEndian);
				}
				return data;
			};
			std::vector<uint8_t> block = PhotoshopResource("8BIM", 0x03ED, resolutionInfo(72));
			std::vector<uint8_t> const flag = PhotoshopResource("8BIM", 0x040A, {1});
			block.insert(block.end(), flag.begin(), flag.end());

			Wendale::ImageIO::TiffDirectory stated;
			stated.entries = {Entry(282, kRational, {300, 1}), Entry(283, kRational, {300, 1}),
							  Entry(296, kShort, {2})};
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), folder.Path("exif.jpg"));
			Wendale::TestSupport::InsertJpegSegments(folder.Path("exif.jpg"), 0xED, {PhotoshopSegment(block)});
			Wendale::TestSupport::AddExifToFile(folder.Path("exif.jpg"),
												Wendale::ImageIO::SerialiseTiffBlock(stated, ByteOrder::LittleEndian));
			Wendale::TestSupport::WriteTiffWithMetadata(
				folder.Path("cm.tif"), Wendale::TestSupport::PatternImage(64, 48, 3, 8), "", {}, block);
			AddToFirstDirectory(folder.Path("cm.tif"), {Entry(282, kRational, {20, 1}), Entry(283, kRational, {20, 1}),
														Entry(296, kShort, {3})});
			std::vector<uint8_t> alone = PhotoshopResource("8BIM", 0x03ED, resolutionInfo(300));
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8),
											 folder.Path("alone.jpg"));
			Wendale::TestSupport::InsertJpegSegments(folder.Path("alone.jpg"), 0xED, {PhotoshopSegment(alone)});
			WritePngWithChunk(folder.Path("alone.png"), "zTXt",
							  KeywordChunkData("Raw profile type 8bim", RawProfile("8bim", alone, true)));
			Wendale::TestSupport::WriteTiffWithMetadata(
				folder.Path("alone.tif"), Wendale::TestSupport::PatternImage(64, 48, 3, 8), "", {}, alone);

			struct Case
			{
				char const* input;
				double perInch;
			};
			// (a resolution the image resources alone state reaches every output's own place too)
			Case const cases[] = {
				{"exif.jpg", 300}, {"cm.tif", 50.8}, {"alone.jpg", 300}, {"alone.png", 300}, {"alone.tif", 300}};
			for (Case const& c : cases)
			{
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(std::string(c.input) + " to " + output);
					std::string const path = folder.Path(output);
					ExpectQuietRun(folder.Path(c.input), path);
					std::optional<std::vector<uint8_t>> const info = ResourceIn(ResourceBlockOf(path), 0x03ED);
					ASSERT_TRUE(info);
					std::vector<uint8_t> expected = resolutionInfo(0);
					uint32_t const fixed = static_cast<uint32_t>(std::lround(c.perInch * 65536));
					Wendale::ImageIO::WriteU32(&expected[0], fixed, ByteOrder::BigEndian);
					Wendale::ImageIO::WriteU32(&expected[8], fixed, ByteOrder::BigEndian);
					EXPECT_EQ(expected, *info);
					std::optional<std::pair<double, double>> const resolution = StatedResolution(path);
					ASSERT_TRUE(resolution);
					EXPECT_NEAR(c.perInch, resolution->first, 0.013);
					EXPECT_NEAR(c.perInch, resolution->second, 0.013);
				}
			}
		}

		// A TIFF whose first directory describes the photograph with nothing but an upright
		// Orientation and its resolution gives every output those as EXIF data.
		TEST(MetadataRun, AnUprightTiffsOrientationReachesEveryOutput)
		{
			using Wendale::ImageIO::TiffType::kRational;
			using Wendale::ImageIO::TiffType::kShort;
			TemporaryFolder folder;
			std::string const input = folder.Path("upright.tif");
			Wendale::TestSupport::WriteTiffWithMetadata(input, Wendale::TestSupport::PatternImage(64, 48, 3, 8), "", {},
														{});
			std::vector<Wendale::ImageIO::TiffEntry> const tags = {
				Entry(274, kShort, {1}), Entry(282, kRational, {150, 1}), Entry(283, kRational, {150, 1}),
				Entry(296, kShort, {2})};
			AddToFirstDirectory(input, tags);
			for (char const* output : {"out.jpg", "out.png"})
			{
				SCOPED_TRACE(output);
				std::string const path = folder.Path(output);
				ExpectQuietRun(input, path);
				std::vector<uint8_t> const exif = Wendale::ImageIO::ReadImageFile(path).Exif();
				ASSERT_FALSE(exif.empty());
				Wendale::ImageIO::TiffDirectory const written = Wendale::ImageIO::ParseExifBlock(exif).ifd0;
				for (Wendale::ImageIO::TiffEntry const& tag : tags)
				{
					Wendale::ImageIO::TiffEntry const* kept = written.Find(tag.tag);
					ASSERT_NE(nullptr, kept) << tag.tag;
					EXPECT_EQ(tag.value, kept->value) << tag.tag;
				}
			}
		}

		// A large packet read from a JPEG file (a packet and its extension) goes into a TIFF
		// output's tag from where it lies once joined, as into a PNG output's chunk: the run takes
		// no more memory than one to a PNG output (rather than a copy more of the packet for the
		// tag and another for the directory laid out with it), and both outputs hold the same.
		TEST(MetadataRun, ALargePacketTakesNoMoreMemoryToATiffOutputThanToAPngOne)
		{
			TemporaryFolder folder;
			std::string const packet =
				Wendale::TestSupport::XmpOfShape(Wendale::TestSupport::XmpShape::ManyProperties, 200000);
			ASSERT_GT(packet.size(), std::size_t{6} << 20); // (a PNG file holds up to 8 MB)
			std::string const png = folder.Path("many.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), png);
			Wendale::TestSupport::InsertPngChunk(png, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
			std::string const jpeg = folder.Path("many.jpg");
			ASSERT_EQ(0, RunChild({"run", "test invert", png, jpeg}).status);
			auto const peakKiB = [&](std::string const& output) {
				Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", jpeg, output});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				return run.peakKiB;
			};
			long const toPng = peakKiB(folder.Path("out.png"));
			long const toTiff = peakKiB(folder.Path("out.tif"));
			EXPECT_LT(toTiff, toPng + static_cast<long>(packet.size() / 2 / 1024)) << toTiff << " KiB, " << toPng;
			std::vector<uint8_t> const inTiff = Wendale::ImageIO::ReadImageFile(folder.Path("out.tif")).Xmp();
			EXPECT_GT(inTiff.size(), packet.size() * 9 / 10);
			EXPECT_TRUE(inTiff == Wendale::ImageIO::ReadImageFile(folder.Path("out.png")).Xmp());
		}

		// The peak memory of a run from `input` to a JPEG output (out.jpg), which goes without a
		// word and holds more than `least` bytes of XMP. (A child's peak counts what this process
		// holds as it starts it: what this process freed goes back to the system first.)
		long PeakKiBToAJpegOutput(TemporaryFolder const& folder, std::string const& input, std::size_t least)
		{
			::malloc_trim(0);
			std::string const output = folder.Path("out.jpg");
			Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, output});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("", run.err);
			std::size_t held = 0;
			for (std::vector<uint8_t> const& segment : Wendale::TestSupport::JpegSegmentPayloads(output, 0xE1))
				held += segment.size();
			EXPECT_GT(held, least) << input;
			return run.peakKiB;
		}

		// A packet whose elements have long names (a prefix of 9 KB bound to the RDF namespace on
		// its rdf:RDF and rdf:Description) is read by one parser after another as any other, the
		// names given again to each, rather than by one parser keeping a record of every name:
		// the run takes no more memory than one carrying the same properties under the usual
		// prefix, and carries them.
		TEST(MetadataRun, APacketOfLongElementNamesTakesNoMoreMemoryThanOneOfUsualNames)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the peak measures that rather than "
							"what the program holds at once";
#endif
			TemporaryFolder folder;
			auto const peakKiB = [&](Wendale::TestSupport::XmpShape shape, std::size_t& bytes) {
				std::string const packet = Wendale::TestSupport::XmpOfShape(shape, 130000);
				bytes = packet.size();
				std::string const input = folder.Path("many.png");
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), input);
				Wendale::TestSupport::InsertPngChunk(input, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
				return PeakKiBToAJpegOutput(folder, input, packet.size() / 2);
			};
			std::size_t bytes = 0;
			long const usual = peakKiB(Wendale::TestSupport::XmpShape::ManyProperties, bytes);
			long const longNames = peakKiB(Wendale::TestSupport::XmpShape::LongRdfPrefix, bytes);
			ASSERT_GT(bytes, std::size_t{4} << 20);
			EXPECT_LT(longNames, usual + static_cast<long>(bytes / 4 / 1024)) << longNames << " KiB, " << usual;
		}

		// A packet of structures nested 100,000 deep is read by one parser after another, each
		// given the innermost elements open, rather than by one holding a record of every element
		// open; a packet in UTF-16 is read in UTF-8 as long as it takes, and split from where it
		// lies rather than from copies: a run to a JPEG output of either takes no more memory
		// than one of the same bytes of usual properties (rather than 8 and 6 times the packet
		// over a run without XMP), and carries it.
		TEST(MetadataRun, APacketOfDeepStructuresOrInUtf16TakesNoMoreMemoryThanOneOfUsualProperties)
		{
#ifdef __SANITIZE_ADDRESS__
			GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the peak measures that rather than "
							"what the program holds at once";
#endif
			TemporaryFolder folder;
			std::string const usual = folder.Path("usual.png");
			std::string const deep = folder.Path("deep.png");
			std::string const utf16 = folder.Path("utf16.tif");
			std::size_t bytes = 0; // (of the usual properties)
			{
				auto const inPng = [&](std::string const& path, std::string const& packet) {
					Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 64, 3, 8), path);
					Wendale::TestSupport::InsertPngChunk(path, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
					return packet.size();
				};
				bytes = inPng(usual,
							  Wendale::TestSupport::XmpOfShape(Wendale::TestSupport::XmpShape::ManyProperties, 130000));
				std::size_t const deepBytes = inPng(
					deep, Wendale::TestSupport::XmpOfShape(Wendale::TestSupport::XmpShape::NestedStructures, 100000));
				ASSERT_GT(deepBytes, std::size_t{4} << 20);
				ASSERT_LT(deepBytes, bytes * 11 / 10);
				std::string const packet = Wendale::TestSupport::XmpInUtf16(
					Wendale::TestSupport::XmpOfShape(Wendale::TestSupport::XmpShape::ManyProperties, 65000));
				ASSERT_LT(packet.size(), bytes * 11 / 10);
				Wendale::TestSupport::WriteTiffWithMetadata(utf16, Wendale::TestSupport::PatternImage(64, 64, 3, 8),
															packet, {}, {});
			}
			long const ofUsual = PeakKiBToAJpegOutput(folder, usual, bytes / 3);
			long const ofDeep = PeakKiBToAJpegOutput(folder, deep, bytes / 3);
			long const ofUtf16 = PeakKiBToAJpegOutput(folder, utf16, bytes / 3);
			EXPECT_LT(ofDeep, ofUsual + static_cast<long>(bytes / 4 / 1024)) << ofDeep << " KiB, " << ofUsual;
			EXPECT_LT(ofUtf16, ofUsual + static_cast<long>(bytes / 4 / 1024)) << ofUtf16 << " KiB, " << ofUsual;
		}

		// A JPEG output of a packet too large for one segment keeps its title and rating in the
		// packet it holds: that of a PNG, of 11 MB of properties each declaring its own namespace,
		// with the rest in its extension, the two no larger than the packet but for their
		// wrappers; that of a TIFF, in UTF-16, whose extension in UTF-8 would be larger than an
		// extension may be, with one warning that the extension is left out. (Each declaration
		// was also copied onto its written rdf:Description, and an extension too large for a
		// JPEG file left the packet out whole.)
		TEST(MetadataRun, AJpegOutputKeepsTheTitleAndRatingOfAPacketTooLargeForItsSegment)
		{
			TemporaryFolder folder;
			std::string properties;
			std::size_t count = 0;
			for (; properties.size() < (std::size_t{11} << 20); ++count)
			{
				std::string const n = std::to_string(count);
				properties += "<o" + n + ":p xmlns:o" + n + "=\"urn:o" + n + "#\">v</o" + n + ":p>";
			}
			std::string const ownDeclarations = Wendale::TestSupport::XmpWithTitleAndRating(
				"<rdf:Description rdf:about=\"\">" + properties + "</rdf:Description>");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), folder.Path("own.png"));
			Wendale::TestSupport::InsertPngChunk(folder.Path("own.png"), "iTXt",
												 Wendale::TestSupport::XmpTextChunkData(ownDeclarations));
			// values of CJK characters, two bytes each in UTF-16 and three in UTF-8
			std::u16string values;
			std::u16string const value(1000, u'\u6E2F');
			for (std::size_t i = 0; values.size() < 6000000; ++i)
			{
				std::string const n = std::to_string(i);
				std::u16string const name(n.begin(), n.end());
				values += u"<e:p" + name + u">" + value + u"</e:p" + name + u">";
			}
			std::string around = Wendale::TestSupport::XmpWithTitleAndRating(
				"<rdf:Description rdf:about=\"\" xmlns:e=\"urn:e#\">@</rdf:Description>");
			around.erase(around.find("\xEF\xBB\xBF"), 3); // (the byte-order mark begins the packet instead)
			auto const at = static_cast<std::ptrdiff_t>(around.find('@'));
			std::string utf16("\xFF\xFE", 2);
			for (char16_t const c : std::u16string(around.begin(), around.begin() + at) + values +
										std::u16string(around.begin() + at + 1, around.end()))
				utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
			ASSERT_LT(utf16.size(), Wendale::ImageIO::kLargestXmpBytes);
			Wendale::TestSupport::WriteTiffWithMetadata(
				folder.Path("utf16.tif"), Wendale::TestSupport::PatternImage(64, 48, 3, 8), utf16, {}, {});
			struct Case
			{
				char const* input;
				bool extended;
				std::string warning;
			};
			Case const cases[] = {
				{"own.png", true, ""},
				{"utf16.tif", false,
				 "extended XMP too large for " + folder.Path("out.jpg") + " (more than 16 MB): left out"},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.input);
				std::string const output = folder.Path("out.jpg");
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path(c.input), output, "tiN1=0"});
				ASSERT_EQ(0, run.status) << run.err;
				EXPECT_EQ(c.warning.empty() ? ""
											: "filterhost: warning: " + folder.Path(c.input) + ": " + c.warning + "\n",
						  run.err);
				JpegXmpParts const parts = XmpOfJpeg(output);
				Exiv2::XmpData standard;
				ASSERT_EQ(0, Exiv2::XmpParser::decode(standard, parts.packet));
				EXPECT_EQ("Harbour", standard["Xmp.dc.title"].toString(0));
				EXPECT_EQ("4", standard["Xmp.xmp.Rating"].toString());
				if (c.extended)
				{
					EXPECT_EQ(std::set<std::string>{Wendale::ImageIO::XmpDigest(
								  std::vector<uint8_t>(parts.extension.begin(), parts.extension.end()))},
							  parts.digests);
					EXPECT_LE(parts.packet.size() + parts.extension.size(), ownDeclarations.size() + 1000);
					std::string const both = parts.packet + parts.extension;
					std::size_t held = 0;
					for (std::size_t at = both.find(":p xmlns:o"); at != std::string::npos;
						 at = both.find(":p xmlns:o", at + 1))
						++held;
					EXPECT_EQ(count, held);
				}
				else
				{
					EXPECT_TRUE(parts.extension.empty());
					EXPECT_EQ(std::string::npos, parts.packet.find("HasExtendedXMP"));
				}
			}
		}

		// What the program writes it reads again: a packet of many namespaces just under the
		// 16 MB a reader takes goes from a PNG to a JPEG (split) and from there to a TIFF, where,
		// joined again, it would be larger than that: the TIFF holds the JPEG's first packet
		// (title and rating) with one warning that the extension is left out, and reads again
		// without a word. A TIFF holding a larger packet (another program wrote it) says it is
		// too large, not damaged.
		TEST(MetadataRun, APacketNearTheLargestAReaderTakesReadsAgainFromEveryOutput)
		{
			TemporaryFolder folder;
			std::string packet;
			for (std::size_t count = 232000;
				 (packet = Wendale::TestSupport::XmpOfShape(Wendale::TestSupport::XmpShape::ManyNamespaces, count))
					 .size() > Wendale::ImageIO::kLargestXmpBytes;
				 count -= 1000)
				;
			ASSERT_GT(packet.size(), Wendale::ImageIO::kLargestXmpBytes - (std::size_t{64} << 10));
			std::string const png = folder.Path("large.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), png);
			Wendale::TestSupport::InsertPngChunk(png, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
			std::string const jpeg = folder.Path("large.jpg");
			ExpectQuietRun(png, jpeg);
			EXPECT_FALSE(XmpOfJpeg(jpeg).extension.empty());

			std::string const tiff = folder.Path("large.tif");
			Wendale::TestSupport::ProgramResult const toTiff = RunChild({"run", "test invert", jpeg, tiff});
			EXPECT_EQ(0, toTiff.status) << toTiff.err;
			EXPECT_EQ("filterhost: warning: " + jpeg + ": extended XMP too large for " + tiff +
						  " (more than 16 MB joined to its packet): left out\n",
					  toTiff.err);
			std::string const back = folder.Path("back.jpg");
			ExpectQuietRun(tiff, back);
			Exiv2::XmpData xmp;
			ASSERT_EQ(0, Exiv2::XmpParser::decode(xmp, XmpOfJpeg(back).packet));
			EXPECT_EQ("Harbour", xmp["Xmp.dc.title"].toString(0));

			std::string const larger = folder.Path("larger.tif");
			Wendale::TestSupport::WriteTiffWithMetadata(larger, Wendale::TestSupport::PatternImage(64, 48, 3, 8),
														packet + std::string(64 << 10, ' '), {}, {});
			Wendale::TestSupport::ProgramResult const fromLarger = RunChild({"run", "test invert", larger, back});
			EXPECT_EQ(0, fromLarger.status) << fromLarger.err;
			EXPECT_EQ("filterhost: warning: " + larger + ": XMP data too large (more than 16 MB); left out\n",
					  fromLarger.err);
		}

		// Of each top-level property of packets (but the name of an extension), the xml:lang in
		// scope at its node element; and the toolkit each packet names ("toolkit 0", ...).
		// The packets the program writes of a PNG file holding `packet`: those of its JPEG output
		// (the packet and its extension: split), then those of a PNG and a TIFF output of that
		// JPEG file (joined again); each run without a word.
		std::vector<std::vector<std::string>> SplitAndJoinedAgain(TemporaryFolder const& folder,
																  std::string const& packet)
		{
			std::string const input = folder.Path("in.png");
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), input);
			Wendale::TestSupport::InsertPngChunk(input, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
			std::string const jpeg = folder.Path("out.jpg");
			Wendale::TestSupport::ProgramResult const split = RunChild({"run", "test invert", input, jpeg, "tiN1=0"});
			EXPECT_EQ(0, split.status) << split.err;
			EXPECT_EQ("", split.err);
			JpegXmpParts const parts = XmpOfJpeg(jpeg);
			EXPECT_FALSE(parts.extension.empty());
			std::vector<std::vector<std::string>> written = {{parts.packet, parts.extension}};
			for (char const* name : {"out.png", "out.tif"})
			{
				Wendale::TestSupport::ProgramResult const joined =
					RunChild({"run", "test invert", jpeg, folder.Path(name), "tiN1=0"});
				EXPECT_EQ(0, joined.status) << name << ": " << joined.err;
				EXPECT_EQ("", joined.err) << name;
				std::vector<uint8_t> const xmp = Wendale::ImageIO::ReadImageFile(folder.Path(name)).Xmp();
				written.push_back({std::string(xmp.begin(), xmp.end())});
			}
			return written;
		}

		// The properties exiv2 reads of packets, each read apart (as it reads a JPEG file's
		// packet, and would its extension), the name of an extension aside: "key=value" lines,
		// sorted.
		std::vector<std::string> PropertiesExiv2Reads(std::vector<std::string> const& packets)
		{
			std::set<std::string> lines;
			for (std::string const& packet : packets)
			{
				Exiv2::XmpData xmp;
				EXPECT_EQ(0, Exiv2::XmpParser::decode(xmp, packet)) << packet.substr(0, 300);
				for (std::string const& line : Wendale::TestSupport::Lines(xmp))
					if (line.rfind("Xmp.xmpNote.", 0) != 0)
						lines.insert(line);
			}
			return std::vector<std::string>(lines.begin(), lines.end());
		}

		// 10,000 simple properties of the namespace e (http://example.com/e/), 280 KB.
		std::string TenThousandProperties()
		{
			std::string properties;
			for (int i = 0; i < 10000; ++i)
			{
				std::string const n = std::to_string(i);
				properties += "<e:p" + n + ">value " + n + "</e:p" + n + ">";
			}
			return properties;
		}

		// A packet that exiv2 reads, split for a JPEG output (the packet and its extension) and
		// joined again for a PNG or TIFF output, is read by exiv2 with the properties it read
		// of it: exiv2 takes the xml:lang of a node element for a property and refuses it on two
		// of them (error 203, duplicate property) and on rdf:RDF, so that the written packets
		// state the language on x:xmpmeta where the node elements inherited it and on one
		// element where a node element stated it.
		TEST(MetadataRun, Exiv2ReadsAPacketWrittenAgainWithThePropertiesItReadOfIt)
		{
			TemporaryFolder folder;
			std::string const properties = TenThousandProperties();
			struct Case
			{
				char const* name;
				std::string metaAttributes;
				std::string nodeAttributes; // of the rdf:Description holding the 10,000
			};
			Case const cases[] = {
				{"xml:lang on x:xmpmeta", " xml:lang=\"it\"", ""},
				{"xml:lang on the second rdf:Description", "", " xml:lang=\"fr\""},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::string const packet = Wendale::TestSupport::XmpWithTitleAndRating(
					"<rdf:Description rdf:about=\"\"" + c.nodeAttributes + " xmlns:e=\"http://example.com/e/\">" +
						properties + "</rdf:Description>",
					"", c.metaAttributes);
				std::vector<std::string> const expected = PropertiesExiv2Reads({packet});
				// (the language stated on a node element is one of them)
				ASSERT_EQ(10002u + (c.nodeAttributes.empty() ? 0 : 1), expected.size());
				for (std::vector<std::string> const& written : SplitAndJoinedAgain(folder, packet))
					EXPECT_EQ(expected, PropertiesExiv2Reads(written));
			}
		}

		// A JPEG's XMP that exiv2 reads, it reads from the PNG and TIFF outputs, with the title
		// and rating: a packet whose rdf:Description states the language that its extension's
		// x:xmpmeta states too, the two joined in one rdf:Description stating it once (two
		// stating it, exiv2 read nothing: error 203, duplicate property); and a packet in
		// UTF-16, which a TIFF output holds in UTF-8 (as it was, exiv2 read nothing: error 201)
		// and a JPEG output as it was.
		TEST(MetadataRun, Exiv2ReadsTheTitleAndRatingOfAJpegsXmpFromEveryOutput)
		{
			TemporaryFolder folder;
			std::string const rdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
			std::string const extension =
				"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" xml:lang=\"de\">" + rdf +
				"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
				"<rdf:li xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title></rdf:Description>"
				"</rdf:RDF></x:xmpmeta>";
			std::string const stating =
				"<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
				"xmlns:x=\"adobe:ns:meta/\">" +
				rdf +
				"<rdf:Description rdf:about=\"\" xml:lang=\"de\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
				"xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmp:Rating=\"4\" xmpNote:HasExtendedXMP=\"" +
				Wendale::ImageIO::XmpDigest(std::vector<uint8_t>(extension.begin(), extension.end())) +
				"\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
			std::string utf16 = Wendale::TestSupport::XmpInUtf16(Wendale::TestSupport::XmpWithTitleAndRating(""));
			for (std::size_t at = 0; at + 1 < utf16.size(); at += 2) // (big-endian)
				std::swap(utf16[at], utf16[at + 1]);
			struct Case
			{
				char const* name;
				std::string packet, extension;
				std::vector<char const*> outputs;
			};
			Case const cases[] = {
				{"a language stated and inherited", stating, extension, {"out.png", "out.tif"}},
				{"UTF-16", utf16, "", {"out.jpg", "out.png", "out.tif"}},
			};
			for (Case const& c : cases)
			{
				std::string const input = folder.Path("in.jpg");
				WriteJpegWithXmp(input, c.packet, c.extension);
				for (char const* output : c.outputs)
				{
					SCOPED_TRACE(std::string(c.name) + " to " + output);
					std::string const path = folder.Path(output);
					ExpectQuietRun(input, path);
					auto written = Exiv2::ImageFactory::open(path);
					written->readMetadata();
					Exiv2::XmpData& xmp = written->xmpData();
					EXPECT_EQ("Harbour", xmp["Xmp.dc.title"].toString(0));
					EXPECT_EQ("4", xmp["Xmp.xmp.Rating"].toString());
					if (std::string(output) == "out.jpg")
					{
						EXPECT_TRUE(XmpOfJpeg(path).packet == c.packet);
					}
				}
			}
		}

		// A packet whose largest part is a typed node (which readers refuse in a packet) keeps
		// the properties of its rdf:Description elements (title, rating, keywords and copyright
		// among them) in a JPEG output's packet, only the typed node's going to the extension,
		// where they keep their type; a PNG or TIFF output of that JPEG file holds them all again.
		TEST(MetadataRun, AJpegOutputOfAPacketHoldingATypedNodeKeepsTheTitleRatingKeywordsAndCopyrightInItsPacket)
		{
			TemporaryFolder folder;
			std::string const packet = Wendale::TestSupport::XmpWithTitleAndRating(
				"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:subject><rdf:Bag>"
				"<rdf:li>harbour</rdf:li><rdf:li>dusk</rdf:li></rdf:Bag></dc:subject><dc:rights><rdf:Alt><rdf:li "
				"xml:lang=\"x-default\">(c) A. Photographer</rdf:li></rdf:Alt></dc:rights></rdf:Description>"
				"<e:Kind rdf:about=\"\" xmlns:e=\"http://example.com/e/\">" +
				TenThousandProperties() + "</e:Kind>");
			// the properties of the typed node (of type e:Kind) and of the others
			auto const counts = [](std::string const& text) {
				std::vector<uint8_t> const bytes(text.begin(), text.end()); // (which the structure views)
				std::shared_ptr<Wendale::ImageIO::XmpStructure const> const structure =
					Wendale::ImageIO::XmpStructure::Of(bytes);
				std::pair<std::size_t, std::size_t> typedAndOthers{0, 0};
				for (std::size_t i = 0; structure && i < structure->Properties().size(); ++i)
				{
					Wendale::ImageIO::XmpStructure::Property const& property = structure->Properties()[i];
					Wendale::ImageIO::XmpStructure::Type const* const type = structure->TypeOf(property.node);
					if (type != nullptr && structure->TextOf(type->name) == "e:Kind")
						++typedAndOthers.first;
					else if (structure->LocalNameOf(property) != "HasExtendedXMP")
						++typedAndOthers.second;
				}
				return typedAndOthers;
			};
			ASSERT_EQ(std::make_pair(std::size_t{10000}, std::size_t{4}), counts(packet));
			std::vector<std::vector<std::string>> const written = SplitAndJoinedAgain(folder, packet);
			Exiv2::XmpData standard;
			ASSERT_EQ(0, Exiv2::XmpParser::decode(standard, written[0][0]));
			EXPECT_EQ("Harbour", standard["Xmp.dc.title"].toString(0));
			EXPECT_EQ("4", standard["Xmp.xmp.Rating"].toString());
			EXPECT_EQ("harbour, dusk", standard["Xmp.dc.subject"].toString());
			EXPECT_EQ("(c) A. Photographer", standard["Xmp.dc.rights"].toString(0));
			EXPECT_EQ(std::make_pair(std::size_t{0}, std::size_t{4}), counts(written[0][0]));
			EXPECT_EQ(std::make_pair(std::size_t{10000}, std::size_t{0}), counts(written[0][1]));
			EXPECT_EQ(counts(packet), counts(written[1][0])); // (PNG)
			EXPECT_EQ(counts(packet), counts(written[2][0])); // (TIFF)
		}

		// A packet split for a JPEG output and joined again for a PNG or TIFF output is written
		// alike each time: the JPEG output of a PNG or TIFF file the program wrote of a JPEG
		// file it wrote holds that JPEG file's packet and extension byte for byte, and a PNG or
		// TIFF output of it the packet the PNG or TIFF file held (rather than one more
		// rdf:Description each time). The packets: the title and rating, then 10,000 properties
		// of a language their node element states, or of a typed node, or in three node
		// elements, of the language of x:xmpmeta.
		TEST(MetadataRun, APacketSplitAndJoinedAgainIsWrittenAsItWasTheTimeBefore)
		{
			TemporaryFolder folder;
			std::string const properties = TenThousandProperties();
			std::size_t const third = properties.find("<e:p3333>");
			std::size_t const twoThirds = properties.find("<e:p6666>");
			std::string const node = "<rdf:Description rdf:about=\"\" xmlns:e=\"http://example.com/e/\">";
			std::string const packets[] = {
				Wendale::TestSupport::XmpWithTitleAndRating(
					"<rdf:Description rdf:about=\"\" xml:lang=\"fr\" xmlns:e=\"http://example.com/e/\">" + properties +
					"</rdf:Description>"),
				Wendale::TestSupport::XmpWithTitleAndRating(
					"<e:Kind rdf:about=\"\" xmlns:e=\"http://example.com/e/\">" + properties + "</e:Kind>"),
				Wendale::TestSupport::XmpWithTitleAndRating(node + properties.substr(0, third) + "</rdf:Description>" +
																node + properties.substr(third, twoThirds - third) +
																"</rdf:Description>" + node +
																properties.substr(twoThirds) + "</rdf:Description>",
															"", " xml:lang=\"it\""),
			};
			for (std::string const& packet : packets)
			{
				SCOPED_TRACE(packet.substr(packet.find("</rdf:Description>") + 18, 60));
				std::string const input = folder.Path("in.png");
				Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(64, 48, 3, 8), input);
				Wendale::TestSupport::InsertPngChunk(input, "iTXt", Wendale::TestSupport::XmpTextChunkData(packet));
				auto const run = [&](std::string const& from, std::string const& to) {
					Wendale::TestSupport::ProgramResult const result =
						RunChild({"run", "test invert", folder.Path(from), folder.Path(to), "tiN1=0"});
					EXPECT_EQ(0, result.status) << result.err;
					EXPECT_EQ("", result.err);
				};
				auto const xmpOf = [&](std::string const& name) {
					std::vector<uint8_t> const xmp = Wendale::ImageIO::ReadImageFile(folder.Path(name)).Xmp();
					return std::string(xmp.begin(), xmp.end());
				};
				run("in.png", "1.jpg");
				JpegXmpParts const first = XmpOfJpeg(folder.Path("1.jpg"));
				ASSERT_FALSE(first.extension.empty());
				for (std::string const type : {"png", "tif"})
				{
					SCOPED_TRACE(type);
					run("1.jpg", "2." + type);
					run("2." + type, "3.jpg");
					run("3.jpg", "4." + type);
					JpegXmpParts const again = XmpOfJpeg(folder.Path("3.jpg"));
					EXPECT_TRUE(first.packet == again.packet);
					EXPECT_TRUE(first.extension == again.extension);
					EXPECT_TRUE(xmpOf("2." + type) == xmpOf("4." + type));
				}
			}
		}

		// What a JPEG output carries as another program wrote it (extended XMP whose packet
		// joined to it fits one segment, a packet in UTF-16) comes back from its PNG or TIFF
		// output as that file holds it, in one segment and in UTF-8, and so again the next time.
		TEST(MetadataRun, APacketAJpegOutputCarriesAsAnotherProgramWroteItComesBackAsAPngOrTiffHoldsIt)
		{
			TemporaryFolder folder;
			std::string const extension = Wendale::TestSupport::HistoryXmp(20000);
			std::string const utf8 = Wendale::TestSupport::PhotographXmp("Harbour", 0);
			std::string utf16 = "\xFF\xFE"; // (little-endian, with a mark)
			for (char const c : utf8)
				utf16 += std::string{c, '\0'};
			struct Case
			{
				char const* name;
				std::string packet;
				std::string extension;
			};
			Case const cases[] = {
				{"extended XMP", Wendale::TestSupport::XmpNamingExtension("Harbour", extension), extension},
				{"UTF-16", utf16, ""},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				WriteJpegWithXmp(folder.Path("in.jpg"), c.packet, c.extension);
				auto const run = [&](std::string const& from, std::string const& to) {
					Wendale::TestSupport::ProgramResult const result =
						RunChild({"run", "test invert", folder.Path(from), folder.Path(to), "tiN1=0"});
					EXPECT_EQ(0, result.status) << result.err;
					EXPECT_EQ("", result.err);
				};
				run("in.jpg", "1.jpg");
				JpegXmpParts const carried = XmpOfJpeg(folder.Path("1.jpg"));
				ASSERT_TRUE(carried.packet == c.packet && carried.extension == c.extension);
				for (std::string const type : {"png", "tif"})
				{
					SCOPED_TRACE(type);
					run("1.jpg", "2." + type);
					run("2." + type, "3.jpg");
					run("3.jpg", "4." + type);
					run("4." + type, "5.jpg");
					std::vector<uint8_t> const held = Wendale::ImageIO::ReadImageFile(folder.Path("2." + type)).Xmp();
					EXPECT_TRUE(Wendale::ImageIO::XmpIsUtf8(held));
					JpegXmpParts const back = XmpOfJpeg(folder.Path("3.jpg"));
					EXPECT_TRUE(back.packet == std::string(held.begin(), held.end()));
					EXPECT_EQ("", back.extension);
					JpegXmpParts const again = XmpOfJpeg(folder.Path("5.jpg"));
					EXPECT_TRUE(again.packet == back.packet && again.extension == back.extension);
				}
			}
		}

		std::map<std::string, std::string> LanguagesAndToolkits(std::vector<std::string> const& packets)
		{
			std::map<std::string, std::string> found;
			for (std::size_t i = 0; i < packets.size(); ++i)
			{
				std::vector<uint8_t> const bytes(packets[i].begin(), packets[i].end());
				std::shared_ptr<Wendale::ImageIO::XmpStructure const> const structure =
					Wendale::ImageIO::XmpStructure::Of(bytes);
				EXPECT_TRUE(structure) << packets[i].substr(0, 300);
				if (!structure)
					continue;
				found["toolkit " + std::to_string(i)] = structure->Toolkit();
				for (Wendale::ImageIO::XmpStructure::Property const& property : structure->Properties())
					if (structure->LocalNameOf(property) != "HasExtendedXMP")
						found[std::string(structure->LocalNameOf(property))] =
							structure->TextOf(structure->Nodes()[property.node].lang);
			}
			return found;
		}

		// The xml:lang of node elements (on their rdf:Description, or inherited from rdf:RDF or
		// x:xmpmeta) stays with their properties, and the x:xmptk of x:xmpmeta (the toolkit that
		// wrote the packet) with the packet, where a JPEG output splits a packet and where a PNG
		// or TIFF output joins it again.
		TEST(MetadataRun, APacketWrittenAgainKeepsTheLanguageOfItsPropertiesAndItsToolkit)
		{
			TemporaryFolder folder;
			std::string const descriptions =
				"<rdf:Description rdf:about=\"\" xml:lang=\"fr\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
				"<dc:description><rdf:Alt><rdf:li>Le port</rdf:li></rdf:Alt></dc:description></rdf:Description>"
				"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/png\">"
				"<dc:rights><rdf:Alt><rdf:li>(c) A. Photographer</rdf:li></rdf:Alt></dc:rights></rdf:Description>"
				"<rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">"
				"<photoshop:History>" +
				std::string(100000, 'h') + "</photoshop:History></rdf:Description>";
			for (bool const onMeta : {true, false})
			{
				SCOPED_TRACE(onMeta ? "xml:lang on x:xmpmeta" : "xml:lang on rdf:RDF");
				std::string const lang = " xml:lang=\"de\"";
				std::string const packet = Wendale::TestSupport::XmpWithTitleAndRating(
					descriptions, onMeta ? "" : lang, " x:xmptk=\"Tk 1.0\"" + (onMeta ? lang : ""));
				std::map<std::string, std::string> const expected = {
					{"toolkit 0", "\"Tk 1.0\""},        {"Rating", lang.substr(1)}, {"title", lang.substr(1)},
					{"description", "xml:lang=\"fr\""}, {"format", lang.substr(1)}, {"rights", lang.substr(1)},
					{"History", lang.substr(1)},
				};
				ASSERT_EQ(expected, LanguagesAndToolkits({packet}));
				std::vector<std::vector<std::string>> const written = SplitAndJoinedAgain(folder, packet);
				std::map<std::string, std::string> twoPackets = expected;
				twoPackets["toolkit 1"] = twoPackets["toolkit 0"];
				EXPECT_EQ(twoPackets, LanguagesAndToolkits(written[0]));
				EXPECT_EQ(expected, LanguagesAndToolkits(written[1])); // (PNG)
				EXPECT_EQ(expected, LanguagesAndToolkits(written[2])); // (TIFF)
				// (and exiv2 reads each, though the language on rdf:RDF is one it refuses there)
				for (std::vector<std::string> const& each : written)
					PropertiesExiv2Reads(each);
			}
		}

	} // namespace
} // namespace Wendale::TestSupport

// EXIF data as other programs leave them: a TIFF's value whose pointer was left at its old
// place, in the file's picture or structure; entries that hold nothing; values that come to
// more than the program takes together.
namespace Wendale::TestSupport
{
	namespace
	{

		// The 12 bytes of the entry of `tag` in the directory at `directory` of a little-endian
		// TIFF file.
		uint32_t ValueOf(uint8_t const* field)
		{
			return Wendale::ImageIO::ReadU32(field + 8, ByteOrder::LittleEndian);
		}

		// A little-endian TIFF file of a 32x24 RGB picture in one strip, the program's own, whose
		// EXIF data hold Make, Model and a description in IFD0, FNumber and a user comment of 64
		// bytes in the Exif directory, and an interoperability directory; and where its IFD0 and
		// Exif directory are and its strip is.
		struct TiffWithExif
		{
			std::vector<uint8_t> bytes;
			uint32_t ifd0 = 0;
			uint32_t exif = 0;
			uint32_t strip = 0;
			uint32_t stripBytes = 0;
		};
		TiffWithExif TiffWithExifData()
		{
			using namespace Wendale::ImageIO::TiffType;
			Wendale::ImageIO::TiffDirectory ifd0;
			ifd0.entries = {
				BytesEntry(Wendale::ImageIO::TiffTag::kImageDescription, kAscii, std::string(40, 'd') + '\0'),
				BytesEntry(Wendale::ImageIO::TiffTag::kMake, kAscii, std::string("Testmaker", 10)),
				BytesEntry(Wendale::ImageIO::TiffTag::kModel, kAscii, std::string("Model 7", 8))};
			Wendale::ImageIO::TiffDirectory& photo = ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd];
			photo.entries = {Entry(33437, kRational, {28, 10}), BytesEntry(0x9286, kUndefined, std::string(64, 'c'))};
			photo.subDirectories[Wendale::ImageIO::TiffTag::kInteropIfd].entries = {
				BytesEntry(1, kAscii, std::string("R98", 4))};
			Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(32, 24, 3, 8);
			image.SetExif(Wendale::ImageIO::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian));
			TemporaryFolder folder;
			Wendale::ImageIO::WriteImageFile(image, folder.Path("exif.tif"));
			TiffWithExif file{ReadBytes(folder.Path("exif.tif"))};
			file.ifd0 = Wendale::ImageIO::ReadU32(&file.bytes[4], ByteOrder::LittleEndian);
			file.exif = ValueOf(TiffFieldOf(file.bytes, file.ifd0, Wendale::ImageIO::TiffTag::kExifIfd));
			file.strip = ValueOf(TiffFieldOf(file.bytes, file.ifd0, Wendale::ImageIO::TiffTag::kStripOffsets));
			file.stripBytes = ValueOf(TiffFieldOf(file.bytes, file.ifd0, Wendale::ImageIO::TiffTag::kStripByteCounts));
			return file;
		}

		// A TIFF's EXIF value whose pointer another program left at its old place (Pillow saving
		// a camera's EXIF data into a TIFF leaves the interoperability pointer so) lies in the
		// file's picture, header or directories: it is damaged, left out with one warning line,
		// and no output holds the input's unfiltered pixels; the values that read well stay.
		TEST(MetadataRun, AnExifValueLyingInATiffsPictureReachesNoOutput)
		{
			TemporaryFolder folder;
			TiffWithExif const made = TiffWithExifData();
			struct Case
			{
				char const* name;
				char const* problem;
			};
			Case const cases[] = {
				{"comment-over-picture.tif", "entry value overlaps the file's header, image data or directories"},
				{"interop-in-picture.tif", "Interop directory overlaps the file's header or image data"},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::vector<uint8_t> bytes = made.bytes;
				if (std::string(c.name) == "comment-over-picture.tif")
				{
					uint8_t* comment = TiffFieldOf(bytes, made.exif, 0x9286);
					Wendale::ImageIO::WriteU32(comment + 4, made.stripBytes, ByteOrder::LittleEndian);
					Wendale::ImageIO::WriteU32(comment + 8, made.strip, ByteOrder::LittleEndian);
				}
				else
				{
					// the pointer leads into the strip, whose first pixels read as a directory of one
					// entry: tag 0, SSHORT, its values from offset 1 to the strip's end
					uint8_t* interop = TiffFieldOf(bytes, made.exif, Wendale::ImageIO::TiffTag::kInteropIfd);
					Wendale::ImageIO::WriteU32(interop + 8, made.strip, ByteOrder::LittleEndian);
					uint8_t* directory = &bytes[made.strip];
					std::fill_n(directory, 18, 0);
					Wendale::ImageIO::WriteU16(directory, 1, ByteOrder::LittleEndian);
					Wendale::ImageIO::WriteU16(directory + 4, 8, ByteOrder::LittleEndian);
					Wendale::ImageIO::WriteU32(directory + 6, (made.strip + made.stripBytes - 1) / 2,
											   ByteOrder::LittleEndian);
					Wendale::ImageIO::WriteU32(directory + 10, 1, ByteOrder::LittleEndian);
				}
				std::string const input = folder.Path(c.name);
				WriteBytes(input, bytes);
				std::vector<uint8_t> const pixels(bytes.begin() + made.strip + 64,
												  bytes.begin() + made.strip + made.stripBytes);
				for (char const* output : {"out.jpg", "out.png", "out.tif"})
				{
					SCOPED_TRACE(output);
					std::string const path = folder.Path(output);
					Wendale::TestSupport::ProgramResult const run = RunChild({"run", "test invert", input, path});
					EXPECT_EQ(0, run.status) << run.err;
					EXPECT_EQ("filterhost: warning: " + input + ": EXIF data damaged (" + c.problem +
								  "); kept the tags that could be read, left out 1 part\n",
							  run.err);
					std::vector<uint8_t> const exif = Wendale::ImageIO::ReadImageFile(path).Exif();
					EXPECT_EQ(std::search(exif.begin(), exif.end(), pixels.begin(), pixels.begin() + 64), exif.end())
						<< "the input's pixels in the output's EXIF data";
					EXPECT_LT(exif.size(), 1000u);
					Wendale::ImageIO::ParsedExif const kept = Wendale::ImageIO::ParseExifBlock(exif);
					ASSERT_NE(kept.ifd0.Find(Wendale::ImageIO::TiffTag::kMake), nullptr);
					EXPECT_EQ("Testmaker",
							  Wendale::ImageIO::AsciiValue(*kept.ifd0.Find(Wendale::ImageIO::TiffTag::kMake)));
					ASSERT_EQ(kept.ifd0.subDirectories.count(Wendale::ImageIO::TiffTag::kExifIfd), 1u);
					EXPECT_NE(nullptr, kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd).Find(33437));
				}
			}
		}

		// Pillow, saving a camera's EXIF data into a TIFF (im.save("k.tif", exif=im.getexif())),
		// writes the Exif directory anew and leaves its Interop pointer at its old place, among
		// the Exif directory's values, where it reads as a table of 12,338 entries: that
		// directory alone is damaged and left out, and every value it lies over reaches the
		// output. (pillow-camera-exif.tif: a 24x16 JPEG drawn by Pillow, given a camera's EXIF
		// data, Interop and GPS directories among them, by exiftool, then saved so by Pillow 9.4.)
		TEST(MetadataRun, APillowTiffsStaleInteropPointerCostsNoSoundExifValue)
		{
			TemporaryFolder folder;
			std::string const input = PILLOW_CAMERA_TIFF;
			Wendale::TestSupport::ProgramResult const run =
				RunChild({"run", "test invert", input, folder.Path("out.jpg")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ("filterhost: warning: " + input +
						  ": EXIF data damaged (Interop directory reaches past the end); kept the tags that could be "
						  "read, left out 1 part\n",
					  run.err);
			Wendale::ImageIO::ParsedExif const kept =
				Wendale::ImageIO::ParseExifBlock(Wendale::ImageIO::ReadImageFile(folder.Path("out.jpg")).Exif());
			ASSERT_EQ(kept.ifd0.subDirectories.count(Wendale::ImageIO::TiffTag::kExifIfd), 1u);
			Wendale::ImageIO::TiffDirectory const& photo =
				kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd);
			// ExposureTime, FNumber, DateTimeOriginal, FocalLength, UserComment
			for (uint16_t tag : {33434, 33437, 36867, 37386, 37510})
				EXPECT_NE(nullptr, photo.Find(tag)) << "Exif tag " << tag;
			EXPECT_EQ(0u, photo.subDirectories.count(Wendale::ImageIO::TiffTag::kInteropIfd));
			ASSERT_EQ(kept.ifd0.subDirectories.count(Wendale::ImageIO::TiffTag::kGpsIfd), 1u);
			Wendale::ImageIO::TiffDirectory const& gps =
				kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kGpsIfd);
			for (uint16_t tag : {2, 4, 6, 18}) // latitude, longitude, altitude, map datum
				EXPECT_NE(nullptr, gps.Find(tag)) << "GPS tag " << tag;
		}

		int RecordTiffError(TIFF*, void* errors, char const*, char const* format, va_list arguments)
		{
			char text[512];
			std::vsnprintf(text, sizeof text, format, arguments);
			static_cast<std::vector<std::string>*>(errors)->push_back(text);
			return 1;
		}

		int IgnoreTiffWarning(TIFF*, void*, char const*, char const*, va_list)
		{
			return 1;
		}

		// The errors libtiff reports reading the TIFF file's Exif directory (TIFFReadEXIFDirectory),
		// and the directory's absence.
		std::vector<std::string> ExifDirectoryErrors(std::string const& path)
		{
			std::vector<std::string> errors;
			TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
			TIFFOpenOptionsSetErrorHandlerExtR(options, RecordTiffError, &errors);
			TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreTiffWarning, nullptr);
			TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
			TIFFOpenOptionsFree(options);
			if (tiff == nullptr)
				return errors;
			toff_t exif = 0;
			if (TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exif) != 1)
				errors.push_back("no Exif directory");
			else if (TIFFReadEXIFDirectory(tiff, exif) != 1)
				errors.push_back("TIFFReadEXIFDirectory failed");
			TIFFClose(tiff);
			return errors;
		}

		// vips writes a camera's CFAPattern2 into a PNG's EXIF data with no values: no output
		// holds an entry that holds nothing, so that libtiff reads a TIFF output's Exif
		// directory without an error (and leaves out no directory it would find empty).
		TEST(MetadataRun, ExifEntriesHoldingNothingReachNoOutputAndATiffOutputOpensInLibtiff)
		{
			using namespace Wendale::ImageIO::TiffType;
			TemporaryFolder folder;
			Wendale::ImageIO::TiffDirectory ifd0;
			ifd0.entries = {BytesEntry(Wendale::ImageIO::TiffTag::kMake, kAscii, std::string("Testmaker", 10))};
			ifd0.subDirectories[Wendale::ImageIO::TiffTag::kExifIfd].entries = {Entry(33422, kByte, {}),
																				Entry(33437, kRational, {28, 10})};
			ifd0.subDirectories[Wendale::ImageIO::TiffTag::kGpsIfd].entries = {Entry(1, kAscii, {})};
			WritePngWithExifChunk(folder.Path("vips.png"),
								  Wendale::ImageIO::SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian));
			for (char const* output : {"out.jpg", "out.png", "out.tif"})
			{
				SCOPED_TRACE(output);
				std::string const path = folder.Path(output);
				ExpectQuietRun(folder.Path("vips.png"), path);
				Wendale::ImageIO::ParsedExif const kept =
					Wendale::ImageIO::ParseExifBlock(Wendale::ImageIO::ReadImageFile(path).Exif());
				Wendale::ImageIO::TiffDirectory const& photo =
					kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd);
				EXPECT_EQ(nullptr, photo.Find(33422));
				EXPECT_NE(nullptr, photo.Find(33437));
				if (std::string(output) != "out.tif")
					continue;
				EXPECT_EQ(std::vector<std::string>(), ExifDirectoryErrors(path));
				EXPECT_EQ(0u, FirstDirectoryOf(path).subDirectories.count(Wendale::ImageIO::TiffTag::kGpsIfd));
			}
		}

		// The program takes no more than 16 MB of EXIF values together, counting the whole data
		// that holds them: a TIFF's user comment of 16,777,163 bytes, within 16 MB alone, is more
		// with the values before it, and is left out as too large, not as damaged.
		TEST(MetadataRun, AnExifValueTakingTheValuesPastSixteenMegabytesIsTooLarge)
		{
			TemporaryFolder folder;
			TiffWithExif made = TiffWithExifData();
			uint32_t const commentBytes = static_cast<uint32_t>(Wendale::ImageIO::kLargestMetadataBytes - 53);
			uint8_t* comment = TiffFieldOf(made.bytes, made.exif, 0x9286);
			Wendale::ImageIO::WriteU32(comment + 4, commentBytes, ByteOrder::LittleEndian);
			Wendale::ImageIO::WriteU32(comment + 8, static_cast<uint32_t>(made.bytes.size()), ByteOrder::LittleEndian);
			made.bytes.resize(made.bytes.size() + commentBytes, 'c');
			std::string const input = folder.Path("comment.tif");
			WriteBytes(input, made.bytes);
			Wendale::TestSupport::ProgramResult const run =
				RunChild({"run", "test invert", input, folder.Path("out.png")});
			EXPECT_EQ(0, run.status) << run.err;
			EXPECT_EQ(
				"filterhost: warning: " + input +
					": EXIF data too large (more than 16 MB of values); kept the tags that fit, left out 1 part\n",
				run.err);
			Wendale::ImageIO::ParsedExif const kept =
				Wendale::ImageIO::ParseExifBlock(Wendale::ImageIO::ReadImageFile(folder.Path("out.png")).Exif());
			Wendale::ImageIO::TiffDirectory const& photo =
				kept.ifd0.subDirectories.at(Wendale::ImageIO::TiffTag::kExifIfd);
			EXPECT_EQ(nullptr, photo.Find(0x9286));
			EXPECT_NE(nullptr, photo.Find(33437));
		}

	} // namespace
} // namespace Wendale::TestSupport
