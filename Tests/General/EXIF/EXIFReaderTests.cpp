// The EXIF block reader: byte orders, entry decoding, and damaged blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "EXIFBlockBuilder.h"
#include "XBytesDataReader.h"
#include "XEXIFReader.h"
#include "XException.h"

using namespace Wendale::TestSupport;

namespace
{
	boost::shared_ptr<XDataReader> Reader(std::vector<std::uint8_t> const& block)
	{
		return boost::shared_ptr<XDataReader>(new XBytesDataReader(block));
	}

	// Asks the reader for both IFD0 and the Exif directory.
	XEXIFReader Read(std::vector<std::uint8_t> const& block)
	{
		return XEXIFReader(Reader(block), std::set<XIFDName>{kIFD0, kIFDExif});
	}
}

TEST(EXIFReader, TheByteOrderMarkDecidesTheOrderOrFails)
{
	struct Case
	{
		char first, second;
		bool readable, little;
	};
	// A single recognised mark with an unknown partner is accepted and decides the order ("IX" is
	// little, "XM" is big). Two conflicting marks, or no mark at all, throw.
	Case const cases[] = {{'I', 'I', true, true},  {'M', 'M', true, false},  {'I', 'X', true, true},
						  {'X', 'M', true, false}, {'I', 'M', false, false}, {'M', 'I', false, false},
						  {'X', 'Y', false, false}};
	for (Case const& c : cases)
	{
		// The magic number is not looked at.
		std::vector<std::uint8_t> block = EXIFBlockBuilder::Camera(!c.little).Build();
		block[0] = static_cast<std::uint8_t>(c.first);
		block[1] = static_cast<std::uint8_t>(c.second);
		block[2] = block[3] = 0;
		SCOPED_TRACE(std::string() + c.first + c.second);
		if (!c.readable)
		{
			EXPECT_THROW(Read(block), XException);
			continue;
		}
		XEXIFReader const reader = Read(block);
		EXPECT_EQ(c.little, reader.IsLittleEndian());
		EXPECT_TRUE(reader.HasEXIF());
		EXPECT_EQ("Testmaker", reader.GetEntries().GetXString(kIFD0, 271));
	}
}

TEST(EXIFReader, EntriesDecodeAlikeFromBothByteOrders)
{
	for (bool const big : {false, true})
	{
		SCOPED_TRACE(big ? "big-endian" : "little-endian");
		EXIFBlockBuilder block = EXIFBlockBuilder::Camera(big);
		block.AddText(kIFD0, 305, "abc"); // 4 bytes: inline
		block.AddText(kIFD0, 306, "abcd"); // 5 bytes: through its offset
		block.Add(kIFD0, 274, kTIFFShort, {6});
		// Only the first entry for a directory and tag is kept: the read below expects 6, not 8.
		block.Add(kIFD0, 274, kTIFFShort, {8}); // a second entry for the pair is dropped
		// The same tag in the Exif directory is kept apart from IFD0's make.
		block.Add(kIFDExif, 271, kTIFFASCII, {'E', 0});
		// SSHORT 0xFFFE and SLONG 0xFFFFFFFD are sign-extended by GetInt to -2 and -3, while BYTE
		// 200 stays 200.
		block.Add(kIFDExif, 37380, kTIFFSShort, {0xFFFE});
		block.Add(kIFDExif, 37381, kTIFFSLong, {0xFFFFFFFD});
		block.Add(kIFDExif, 41495, kTIFFByte, {200});
		XEXIFReader const reader = Read(block.Build());
		XTIFFEntries const& entries = reader.GetEntries();

		ASSERT_TRUE(reader.HasEXIF());
		XTIFFEntries::XEntry const& fNumber = entries.GetEntry(kIFDExif, 33437)->second;
		EXPECT_EQ(2u, fNumber.count);
		// The raw data is little-endian in both byte orders, so the reader stores values converted
		// rather than as the file laid them out.
		EXPECT_EQ((std::vector<unsigned char>{28, 0, 0, 0, 10, 0, 0, 0}), fNumber.data);
		// The rational 28/10 comes back reduced to 14/5.
		EXPECT_EQ(boost::rational<unsigned int>(14, 5), entries.GetURational(kIFDExif, 33437));
		EXPECT_EQ(3, entries.GetUShort(kIFDExif, 41488));
		EXPECT_EQ("abc", entries.GetXString(kIFD0, 305));
		EXPECT_EQ("abcd", entries.GetXString(kIFD0, 306));
		EXPECT_EQ(6, entries.GetUShort(kIFD0, 274));
		EXPECT_EQ("Testmaker", entries.GetXString(kIFD0, 271));
		EXPECT_EQ("E", entries.GetXString(kIFDExif, 271));
		EXPECT_EQ(-2, entries.GetInt(kIFDExif, 37380));
		EXPECT_EQ(-3, entries.GetInt(kIFDExif, 37381));
		EXPECT_EQ(200, entries.GetInt(kIFDExif, 41495));
		// A getter of another type, or on a non-integer, is the data's fault.
		EXPECT_THROW(entries.GetULong(kIFDExif, 41488), XExceptionWithString);
		EXPECT_THROW(entries.GetInt(kIFDExif, 33437), XExceptionWithString);
		// Asking for a tag that is absent is an assertion failure instead, so callers must check
		// for the entry first.
		EXPECT_THROW(entries.GetUShort(kIFDExif, 1), XAssertionFailedException);
	}
}

TEST(EXIFReader, TheExifDirectoryIsReadOnlyThroughALongPointerBesideOtherEntries)
{
	// IFD0 holding the pointer alone: the Exif directory is not read.
	EXIFBlockBuilder alone(false);
	alone.Add(kIFDExif, 33437, kTIFFRational, {28, 10});
	XEXIFReader const pointerOnly = Read(alone.Build());
	EXPECT_FALSE(pointerOnly.HasEXIF());
	// The table keeps only the pointer entry itself.
	EXPECT_EQ(1u, pointerOnly.GetEntries().GetEntryMapSize());

	// A pointer typed SHORT.
	std::vector<std::uint8_t> block = EXIFBlockBuilder::Camera(false).Build();
	// The pointer is entry 0 and the block is little-endian, so its type's low byte sits at offset
	// +2.
	block[EXIFBlockBuilder::IFD0Entry(0) + 2] = kTIFFShort;
	XEXIFReader const shortPointer = Read(block);
	EXPECT_FALSE(shortPointer.HasEXIF());
	// The rest of IFD0 is still read when the pointer is rejected.
	EXPECT_EQ("Model 7", shortPointer.GetEntries().GetXString(kIFD0, 272));

	// No Exif directory at all.
	EXIFBlockBuilder plain(false);
	plain.AddText(kIFD0, 271, "Testmaker");
	EXPECT_FALSE(Read(plain.Build()).HasEXIF());
}

// Each damage gives either a table or an XException: never a read beyond the
// block, a huge allocation, an endless walk or another kind of error.
TEST(EXIFReader, DamagedBlocksFailCleanlyOrKeepWhatCanBeRead)
{
	EXIFBlockBuilder const camera = EXIFBlockBuilder::Camera(false);
	std::vector<std::uint8_t> const good = camera.Build();
	// Entry 1 is the make, because the Exif pointer is inserted in front of it.
	std::size_t const makeEntry = EXIFBlockBuilder::IFD0Entry(1);
	auto patch32 = [&](std::size_t at, std::uint32_t value) {
		std::vector<std::uint8_t> block = good;
		camera.Put(block, at, value, 4);
		return block;
	};
	auto patch16 = [&](std::size_t at, std::uint32_t value) {
		std::vector<std::uint8_t> block = good;
		camera.Put(block, at, value, 2);
		return block;
	};
	// IFD0 holds the pointer, make and model, so its next-directory link follows at 8 + 2 + 36 =
	// 46.
	std::size_t const nextOfIFD0 = 8 + 2 + 12 * 3;

	struct Case
	{
		char const* what;
		std::vector<std::uint8_t> block;
		bool readable;
	};
	// Offsets or counts reaching past the block throw. A next-directory link that loops or points
	// nowhere, and an unknown field type, leave the block readable with its Exif directory intact.
	Case const cases[] = {
		{"IFD0 beyond the end", patch32(4, 0xFFFFFFF0u), false},
		{"entry count beyond the end", patch16(8, 0xFFFF), false},
		{"value offset beyond the end", patch32(makeEntry + 8, 0x7FFFFFFF), false},
		{"count 0xFFFFFFFF", patch32(makeEntry + 4, 0xFFFFFFFFu), false},
		{"rational count 0x40000000", patch32(makeEntry + 4, 0x40000000u), false},
		{"Exif pointer beyond the end", patch32(EXIFBlockBuilder::IFD0Entry(0) + 8, 0xFFFFFFF0u), false},
		{"chain looping back to IFD0", patch32(nextOfIFD0, 8), true},
		{"chain into nowhere", patch32(nextOfIFD0, 0xFFFFFF00u), true},
		{"unknown field type", patch16(makeEntry + 2, 13), true},
		{"field type 0", patch16(makeEntry + 2, 0), true},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		if (c.readable)
		{
			XEXIFReader const reader = Read(c.block);
			EXPECT_TRUE(reader.HasEXIF());
			EXPECT_TRUE(reader.HasEntry(kIFDExif, 33437));
		}
		else
			EXPECT_THROW(Read(c.block), XException);
	}

	// The out-of-line values sit at the very end of the block, so every shorter prefix, including
	// the empty one, cuts something an entry names and must throw.
	for (std::size_t size = 0; size < good.size(); ++size)
		EXPECT_THROW(Read(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))),
					 XException)
			<< "cut at " << size;
}

// Entries naming one shared value would hold a copy of it each: a block of a megabyte
// could become gigabytes. Values together never take more than the block.
TEST(EXIFReader, EntriesSharingOneValueMakeTheBlockUnreadable)
{
	std::string const text(1000, 't');
	EXIFBlockBuilder builder(false);
	// Five 1001-byte texts, each too long to fit in its entry, so each is stored after the
	// directories.
	for (std::uint16_t tag : {271, 50001, 50002, 50003, 50004})
		builder.AddText(kIFD0, tag, text);
	std::vector<std::uint8_t> block = builder.Build();
	EXPECT_NO_THROW(Read(block));
	// Points entries 1 to 4 at entry 0's text; with no Exif directory, entry 0 is the first text.
	for (std::size_t i = 1; i < 5; ++i)
		std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(EXIFBlockBuilder::IFD0Entry(0) + 8), 4,
					block.begin() + static_cast<std::ptrdiff_t>(EXIFBlockBuilder::IFD0Entry(i) + 8));
	// Leaves 1001 bytes of values while five entries name 5005 bytes, so the total of the values
	// exceeds the block.
	block.resize(block.size() - 4 * 1001); // the values no entry names any more
	EXPECT_THROW(Read(block), XException);
}

TEST(EXIFReader, TextsAndValuesEndWithTheirData)
{
	EXIFBlockBuilder block(false);
	// Six bytes without a NUL are read whole.
	block.Add(kIFD0, 271, kTIFFASCII, {'A', 'B', 'C', 'D', 'E', 'F'}); // no NUL
	// Empty entries are read without error; only their getters throw.
	block.Add(kIFD0, 272, kTIFFASCII, {});
	block.Add(kIFD0, 274, kTIFFShort, {});
	XEXIFReader const reader = Read(block.Build());
	EXPECT_EQ("ABCDEF", reader.GetEntries().GetXString(kIFD0, 271));
	EXPECT_THROW(reader.GetEntries().GetXString(kIFD0, 272), XExceptionWithString);
	EXPECT_THROW(reader.GetEntries().GetUShort(kIFD0, 274), XExceptionWithString);

	EXIFBlockBuilder zero(false);
	zero.Add(kIFD0, 282, kTIFFRational, {72, 0});
	// The zero denominator is accepted when reading and fails only in the getter.
	EXPECT_THROW(Read(zero.Build()).GetEntries().GetURational(kIFD0, 282), XExceptionWithString);
}
