// The readers over a source of a file's bytes: bytes in memory and a source that is read
// only once, in order (a stream), give what the file on disc gives; errors name the source,
// and what a stream's read throws comes out of the reader as it was thrown.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CraftedImageFiles.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "ImageSource.h"
#include "TiffStructure.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	// What a stream that stops throws.
	struct StreamEnded : std::runtime_error
	{
		StreamEnded() : std::runtime_error("stopped") {}
	};

	// A stream over bytes in memory: read once, in order; the whole file only when asked
	// before any read. Throws StreamEnded once `stopAt` bytes have been taken.
	class OnceSource : public ImageSource
	{
	public:
		OnceSource(std::vector<std::uint8_t> bytes, std::size_t stopAt = SIZE_MAX)
			: ImageSource("the stream"), _bytes(std::move(bytes)), _stopAt(stopAt)
		{
		}

		std::vector<std::uint8_t> Start(std::size_t length) override
		{
			EXPECT_EQ(_taken, 0u) << "Start after a read";
			return std::vector<std::uint8_t>(_bytes.begin(), _bytes.begin() + std::min(length, _bytes.size()));
		}
		std::size_t Read(std::uint8_t* out, std::size_t length) override
		{
			EXPECT_FALSE(_whole) << "Read after Whole";
			std::size_t const got = std::min(length, _bytes.size() - _taken);
			if (_taken + got > _stopAt)
				throw StreamEnded();
			std::copy_n(_bytes.data() + _taken, got, out);
			_taken += got;
			++_reads;
			return got;
		}
		ByteSource const& Whole() override
		{
			EXPECT_EQ(_taken, 0u) << "Whole after a read";
			if (_bytes.size() > _stopAt)
				throw StreamEnded();
			_whole.emplace(_bytes);
			return *_whole;
		}

		bool AskedWhole() const { return _whole.has_value(); }
		std::size_t Reads() const { return _reads; }

	private:
		std::vector<std::uint8_t> _bytes;
		std::size_t _stopAt;
		std::size_t _taken = 0;
		std::size_t _reads = 0;
		std::optional<MemoryByteSource> _whole;
	};

	struct Case
	{
		char const* name;
		int channels;
		int bitDepth;
		bool readWhole; // the format is read at any offset
	};

	Case const kCases[] = {
		{"rgba16.tif", 4, 16, true}, {"grey8.tif", 1, 8, true}, {"rgb16.png", 3, 16, false},
		{"grey8.png", 1, 8, false},  {"rgb8.jpg", 3, 8, false},
	};

	// A file with an EXIF block and an ICC profile, and its bytes.
	std::vector<std::uint8_t> WrittenFile(TemporaryFolder const& folder, Case const& c)
	{
		HostImage image = PatternImage(61, 37, c.channels, c.bitDepth);
		image.SetExif(CameraExifBlock(ByteOrder::BigEndian));
		image.SetIccProfile(MinimalIccProfile(c.channels < 3 ? "GRAY" : "RGB "));
		WriteImageFile(image, folder.Path(c.name));
		return ReadBytes(folder.Path(c.name));
	}

	void ExpectSameImage(HostImage const& read, HostImage const& expected)
	{
		EXPECT_TRUE(SamePixels(read, expected));
		EXPECT_EQ(read.Exif(), expected.Exif());
		EXPECT_EQ(read.IccProfile(), expected.IccProfile());
	}

	TEST(ImageSources, MemoryAndStreamReadAsTheFile)
	{
		TemporaryFolder folder;
		for (Case const& c : kCases)
		{
			SCOPED_TRACE(c.name);
			std::vector<std::uint8_t> const bytes = WrittenFile(folder, c);
			HostImage const fromFile = ReadImageFile(folder.Path(c.name));
			ASSERT_FALSE(fromFile.Exif().empty());

			SeekableImageSource memory(bytes.data(), bytes.size(), "memory");
			ExpectSameImage(ReadImage(memory), fromFile);

			OnceSource stream(bytes);
			ExpectSameImage(ReadImage(stream), fromFile);
			EXPECT_EQ(stream.AskedWhole(), c.readWhole) << "PNG and JPEG are read as they come";
		}
	}

	// A PNG's eXIf chunk is taken from the source as a whole, not a byte at a time (a read, a
	// call into the file, for each): a megabyte of EXIF data costs the reads of a chunk of any
	// other size, and comes through whole.
	TEST(ImageSources, APngsExifChunkIsReadWhole)
	{
		TemporaryFolder folder;
		std::string const path = folder.Path("exif.png");
		WriteImageFile(PatternImage(61, 37, 3, 8), path);
		std::vector<std::uint8_t> const plain = ReadBytes(path);
		TiffDirectory ifd0;
		ifd0.subDirectories[TiffTag::kExifIfd].entries = {
			TiffEntry{0x9286, TiffType::kUndefined, 1000000, std::vector<std::uint8_t>(1000000, 'c')}};
		std::vector<std::uint8_t> const block = SerialiseTiffBlock(ifd0, ByteOrder::LittleEndian);
		InsertPngChunk(path, "eXIf", block);

		OnceSource withoutExif(plain), withExif(ReadBytes(path));
		ReadImage(withoutExif);
		EXPECT_EQ(ReadImage(withExif).Exif(), block);
		EXPECT_LE(withExif.Reads(), withoutExif.Reads() + 3) << "its length and type, its data, its checksum";
	}

	// The problem a reader reports for the source, its message checked to name the source.
	std::string ProblemOf(ImageSource& source)
	{
		try
		{
			ReadImage(source);
		}
		catch (ImageFileError const& error)
		{
			EXPECT_EQ(std::string(error.what()).rfind(source.Name() + ": ", 0), 0u) << error.what();
			return error.Problem();
		}
		ADD_FAILURE() << "read";
		return {};
	}

	TEST(ImageSources, ErrorsNameTheSourceAndAreTheFilesErrors)
	{
		SeekableImageSource empty(nullptr, 0, "nothing");
		EXPECT_EQ(ProblemOf(empty), "empty file");
		OnceSource foreign({'h', 'e', 'l', 'l', 'o', '\n'});
		EXPECT_EQ(ProblemOf(foreign), "not a TIFF, PNG or JPEG image");

		TemporaryFolder folder;
		for (Case const& c : kCases)
		{
			SCOPED_TRACE(c.name);
			std::vector<std::uint8_t> bytes = WrittenFile(folder, c);
			bytes.resize(bytes.size() / 2);
			WriteBytes(folder.Path(c.name), bytes);
			std::string expected;
			try
			{
				ReadImageFile(folder.Path(c.name));
			}
			catch (ImageFileError const& error)
			{
				expected = error.Problem();
			}
			ASSERT_NE(expected, "");
			SeekableImageSource memory(bytes.data(), bytes.size(), "memory");
			EXPECT_EQ(ProblemOf(memory), expected);
			OnceSource stream(bytes);
			EXPECT_EQ(ProblemOf(stream), expected);
		}
	}

	// A stream that stops in its header, in its metadata or in its pixels: the reader gives up
	// and passes on what stopped it (the host's stop request, a limit), not a read error.
	TEST(ImageSources, WhatAStreamThrowsPassesThrough)
	{
		TemporaryFolder folder;
		for (Case const& c : kCases)
		{
			SCOPED_TRACE(c.name);
			std::vector<std::uint8_t> const bytes = WrittenFile(folder, c);
			for (std::size_t stopAt : {std::size_t{0}, std::size_t{12}, std::size_t{200}, bytes.size() - 1})
			{
				SCOPED_TRACE(stopAt);
				OnceSource stream(bytes, stopAt);
				EXPECT_THROW(ReadImage(stream), StreamEnded);
			}
		}
	}

} // namespace
