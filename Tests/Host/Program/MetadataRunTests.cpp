// The program on files whose metadata is damaged or built to attack it: the picture still
// runs, what is left out is one warning line (none under --quiet), and the memory the run
// takes follows the file's size, not what its EXIF block claims.
#include "ChildProcess.h"
#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace Wendale::HostProgramTests
{
	namespace
	{

		using Wendale::ImageIO::ByteOrder;
		using Wendale::ImageIOTests::ReadBytes;
		using Wendale::ImageIOTests::TemporaryFolder;
		using Wendale::ImageIOTests::WriteBytes;

		// A PNG holding `block` in an eXIf chunk just after its header, whatever the block is.
		void WritePngWithExifChunk(std::string const& path, std::vector<uint8_t> const& block)
		{
			Wendale::ImageIO::WriteImageFile(Wendale::ImageIOTests::PatternImage(16, 16, 3, 8), path);
			std::vector<uint8_t> bytes = ReadBytes(path);
			std::vector<uint8_t> chunk(4);
			Wendale::ImageIO::WriteU32(chunk.data(), static_cast<uint32_t>(block.size()), ByteOrder::BigEndian);
			chunk.insert(chunk.end(), {'e', 'X', 'I', 'f'});
			chunk.insert(chunk.end(), block.begin(), block.end());
			uLong const crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
			chunk.resize(chunk.size() + 4);
			Wendale::ImageIO::WriteU32(&chunk[chunk.size() - 4], static_cast<uint32_t>(crc), ByteOrder::BigEndian);
			std::size_t const afterHeader = 8 + 8 + 13 + 4;
			bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(afterHeader), chunk.begin(), chunk.end());
			WriteBytes(path, bytes);
		}

		// A TIFF whose Exif directory has `entries` entries of distinct tags all naming one
		// value of `valueBytes` bytes at the end of the file.
		void WriteTiffWithSharedExifValue(std::string const& path, uint32_t valueBytes, uint32_t entries)
		{
			Wendale::ImageIO::HostImage image = Wendale::ImageIOTests::PatternImage(16, 16, 3, 8);
			image.SetExif(Wendale::ImageIOTests::CameraExifBlock(ByteOrder::LittleEndian));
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

		// filterhost as a process with the test bundles: its exit status, standard error and
		// peak resident memory (the kernel's account of the child).
		Wendale::TestSupport::ProgramResult RunChild(std::vector<std::string> arguments)
		{
			arguments.insert(arguments.begin(), FILTERHOST_PATH);
			Wendale::TestSupport::ProgramStart start{arguments,
													 {std::string("WENDALE_PLUGIN_PATH=") + INVERT_BUNDLES_DIR,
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
			std::vector<uint8_t> beyond = Wendale::ImageIOTests::CameraExifBlock(ByteOrder::BigEndian);
			beyond[7] = 0xF0; // IFD0 beyond the end
			WritePngWithExifChunk(folder.Path("beyond.png"), beyond);
			std::vector<uint8_t> unmarked = Wendale::ImageIOTests::CameraExifBlock(ByteOrder::LittleEndian);
			unmarked[0] = unmarked[1] = 'X'; // no byte-order mark
			WritePngWithExifChunk(folder.Path("unmarked.png"), unmarked);
			Wendale::ImageIO::WriteImageFile(Wendale::ImageIOTests::PatternImage(16, 16, 3, 8),
											 folder.Path("unmarked.jpg"));
			Wendale::ImageIOTests::AddExifToFile(folder.Path("unmarked.jpg"), unmarked);
			Wendale::ImageIO::HostImage profiled = Wendale::ImageIOTests::PatternImage(16, 16, 3, 8);
			profiled.SetIccProfile(Wendale::ImageIOTests::MinimalIccProfile("RGB "));
			Wendale::ImageIO::WriteImageFile(profiled, folder.Path("profile.tif"));
			std::vector<uint8_t> bytes = ReadBytes(folder.Path("profile.tif"));
			Wendale::ImageIOTests::MoveTiffValuePastTheEnd(bytes, Wendale::ImageIO::TiffTag::kIccProfile);
			WriteBytes(folder.Path("profile.tif"), bytes);
			Wendale::ImageIOTests::WriteMultiPageTiff(folder.Path("pages.tif"), 3);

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
					Wendale::ImageIOTests::SamePixels(Wendale::ImageIO::ReadImageFile(folder.Path("out.png")),
													  Wendale::ImageIO::ReadImageFile(folder.Path("quiet.png"))));
			}
		}

		// A camera's JPEG: the preview its maker note holds of the unfiltered picture reaches
		// no output (its bytes are zeros, every other byte of the block as it was).
		TEST(MetadataRun, ACamerasPreviewReachesNoOutput)
		{
			TemporaryFolder folder;
			Wendale::ImageIOTests::BlockWithPreview const camera = Wendale::ImageIOTests::CameraBlockWithPreview(
				Wendale::ImageIOTests::PreviewLayout::ValueAfterTheNote, Wendale::ImageIOTests::SmallJpeg(320, 240));
			Wendale::ImageIO::WriteImageFile(Wendale::ImageIOTests::PatternImage(64, 48, 3, 8),
											 folder.Path("camera.jpg"));
			Wendale::ImageIOTests::AddExifToFile(folder.Path("camera.jpg"), camera.block);
			std::vector<uint8_t> expected = camera.block;
			std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(camera.previewOffset), camera.previewBytes, 0);
			for (char const* output : {"out.jpg", "out.png"})
			{
				SCOPED_TRACE(output);
				Wendale::TestSupport::ProgramResult const run =
					RunChild({"run", "test invert", folder.Path("camera.jpg"), folder.Path(output)});
				EXPECT_EQ(0, run.status) << run.err;
				EXPECT_EQ("", run.err);
				EXPECT_TRUE(Wendale::ImageIO::ReadImageFile(folder.Path(output)).Exif() == expected)
					<< "the block changed beyond its preview";
			}
		}

		// A camera's JPEG whose IFD0 holds texts people type and Exif tags: a TIFF output holds
		// them too, as JPEG and PNG outputs do.
		TEST(MetadataRun, ATiffOutputKeepsTheTagsOfTheInputsIfd0)
		{
			TemporaryFolder folder;
			Wendale::ImageIO::ParsedExif camera =
				Wendale::ImageIO::ParseExifBlock(Wendale::ImageIOTests::CameraExifBlock(ByteOrder::LittleEndian));
			std::vector<Wendale::ImageIO::TiffEntry> const tags =
				Wendale::ImageIOTests::CameraIfd0Tags(ByteOrder::LittleEndian);
			camera.ifd0.entries.insert(camera.ifd0.entries.end(), tags.begin(), tags.end());
			Wendale::ImageIO::WriteImageFile(Wendale::ImageIOTests::PatternImage(64, 48, 3, 8),
											 folder.Path("camera.jpg"));
			Wendale::ImageIOTests::AddExifToFile(folder.Path("camera.jpg"),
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
								  Wendale::ImageIOTests::SharedValueExifBlock(300 * 1024, 60000));
			Wendale::ImageIO::WriteImageFile(Wendale::ImageIOTests::PatternImage(16, 16, 3, 8),
											 folder.Path("amplify.jpg"));
			Wendale::ImageIOTests::AddExifToFile(folder.Path("amplify.jpg"),
												 Wendale::ImageIOTests::SharedValueExifBlock(30000, 2900));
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

	} // namespace
} // namespace Wendale::HostProgramTests
