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
#include "ProgramTestSupport.h"
#include "XmpPacket.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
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

		// A PNG holding `block` in an eXIf chunk just after its header, whatever the block is.
		void WritePngWithExifChunk(std::string const& path, std::vector<uint8_t> const& block)
		{
			Wendale::ImageIO::WriteImageFile(Wendale::TestSupport::PatternImage(16, 16, 3, 8), path);
			Wendale::TestSupport::InsertPngChunk(path, "eXIf", block);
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
			{
				static char const kSignature[] = "Photoshop 3.0";
				std::vector<uint8_t> payload(kSignature, kSignature + sizeof kSignature);
				payload.insert(payload.end(), resources.begin(), resources.end());
				Wendale::TestSupport::InsertJpegSegments(path, 0xED, {payload});
			}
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

		// What an output cannot hold (an XMP packet beyond what PNG readers take, an alpha
		// channel in a JPEG file) is one warning line naming it, none under --quiet; the rest of
		// the metadata stays.
		TEST(MetadataRun, WhatAnOutputCannotHoldIsOneWarningLineAndNoneUnderQuiet)
		{
			TemporaryFolder folder;
			std::vector<uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
			Wendale::TestSupport::WriteTiffWithMetadata(folder.Path("huge-xmp.tif"),
														Wendale::TestSupport::PatternImage(16, 16, 3, 8),
														Wendale::TestSupport::HistoryXmp(8100000), iptc, {});
			Wendale::ImageIO::HostImage alpha = Wendale::TestSupport::PatternImage(16, 16, 4, 8);
			alpha.SetIptc(iptc);
			Wendale::ImageIO::WriteImageFile(alpha, folder.Path("alpha.png"));
			struct Case
			{
				char const* input;
				char const* output;
				char const* warning;
			};
			Case const cases[] = {
				{"huge-xmp.tif", "out.png", "XMP data too large for this file type: left out"},
				{"alpha.png", "out.jpg", "alpha channel left out: a JPEG file holds none"},
			};
			for (Case const& c : cases)
			{
				SCOPED_TRACE(c.input);
				std::string const output = folder.Path(c.output);
				Wendale::TestSupport::ProgramResult const warned =
					RunChild({"run", "test invert", folder.Path(c.input), output, "tiN1=0"});
				EXPECT_EQ(0, warned.status) << warned.err;
				EXPECT_EQ("filterhost: warning: " + output + ": " + c.warning + "\n", warned.err);
				auto written = Exiv2::ImageFactory::open(output);
				written->readMetadata();
				EXPECT_EQ("", RawXmpPacket(*written).substr(0, 100));
				EXPECT_EQ(6u, written->iptcData().count()); // caption, three keywords, by-line, copyright

				Wendale::TestSupport::ProgramResult const quiet =
					RunChild({"run", "-q", "test invert", folder.Path(c.input), output, "tiN1=0"});
				EXPECT_EQ(0, quiet.status) << quiet.err;
				EXPECT_EQ("", quiet.err);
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

	} // namespace
} // namespace Wendale::TestSupport
