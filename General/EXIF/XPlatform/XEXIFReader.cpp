/*
 * Reads the TIFF structure of an EXIF block in the constructor. The 8-byte header gives the byte
 * order and IFD0's offset. The directory chain is then walked and IFD0's entries are read, plus
 * the EXIF directory's when IFD0 points to it with a LONG. Every read goes through ReadBytes,
 * which records how far reading has reached; ReadEntries holds the value bytes within that reach.
 */
#include "XEXIFReader.h"

#include <algorithm>

#include "XException.h"

namespace
{
	[[noreturn]] void ThrowDamaged(char const* what)
	{
		throw XExceptionWithString(std::string("The camera data (EXIF) of the image is damaged: ") + what);
	}

	// TIFF offsets are 32-bit: nothing of a block lies beyond.
	std::uint64_t const kLargestBlock = 0xFFFFFFFFull;
}

XEXIFReader::XEXIFReader(boost::shared_ptr<XDataReader> const& reader, std::set<XIFDName> const& wanted)
	: _wanted(wanted), _reader(reader), _byteOrder(1), _offsetOfIFD0(0), _hasEXIF(false), _extent(0), _valueBytes(0)
{
	// Without a reader nothing is read, and HasEXIF stays false.
	if (!_reader)
		return;
	std::vector<unsigned char> const header = ReadBytes(0, 8);
	bool const littleMark = header[0] == 'I';
	bool const bigMark = header[1] == 'M';
	// 'I' first means little-endian and 'M' second means big-endian; both or neither, as in "IM"
	// or "MI", gives no order and is refused.
	if (littleMark == bigMark)
		ThrowDamaged("it has no byte-order mark.");
	_byteOrder = littleMark ? 1 : 0;
	_offsetOfIFD0 = ReadUnsigned(header, 4, 4);

	WalkDirectoryChain();
	// front() exists here, because the walk pushes IFD0's record first or throws.
	ReadEntries(_directories.front(), kIFD0);

	if (_entries.HasTag(kIFD0, kExifIFDPointerTag) && _entries.GetEntryMapSize() > 1 &&
		_entries.GetType(kIFD0, kExifIFDPointerTag) == kTIFFLong)
	{
		IFD const exif = ReadDirectoryRecord(_entries.GetULong(kIFD0, kExifIFDPointerTag));
		ReadEntries(exif, kIFDExif);
		_hasEXIF = true;
	}
}

bool XEXIFReader::HasEXIF() const
{
	return _hasEXIF;
}

bool XEXIFReader::HasEntry(XIFDName ifd, XTIFFTagID tag) const
{
	return _entries.HasTag(ifd, tag);
}

XTIFFTagType XEXIFReader::GetType(XIFDName ifd, XTIFFTagID tag) const
{
	return _entries.GetType(ifd, tag);
}

XTIFFEntries const& XEXIFReader::GetEntries() const
{
	return _entries;
}

std::vector<XEXIFReader::IFD> const& XEXIFReader::GetDirectories() const
{
	return _directories;
}

bool XEXIFReader::IsLittleEndian() const
{
	return _byteOrder == 1;
}

std::vector<unsigned char> XEXIFReader::ReadBytes(std::uint64_t offset, std::uint64_t length) const
{
	// Checked in 64 bits against the 32-bit limit, so offset plus length cannot wrap before the
	// narrowing casts.
	if (offset > kLargestBlock || length > kLargestBlock - offset)
		ThrowDamaged("it points beyond its end.");
	XBuffer<unsigned char> buffer =
		_reader->GetData(static_cast<unsigned long>(offset), static_cast<unsigned long>(length));
	if (buffer.GetSize() != length)
		ThrowDamaged("it ends early.");
	// Records the furthest byte read so far, which ReadEntries uses as the limit for all value
	// bytes together.
	_extent = std::max(_extent, offset + length);
	XBufferLock<unsigned char> const lock(buffer);
	return std::vector<unsigned char>(lock.GetData(), lock.GetData() + length);
}

std::uint32_t XEXIFReader::ReadUnsigned(std::vector<unsigned char> const& bytes, std::size_t at, unsigned size) const
{
	std::uint32_t value = 0;
	for (unsigned i = 0; i < size; ++i)
	{
		// Little-endian takes the last byte first: the bytes 0x12 0x34 read as 0x3412, and
		// big-endian as 0x1234.
		unsigned const byte = IsLittleEndian() ? size - 1 - i : i;
		value = (value << 8) | bytes[at + byte];
	}
	return value;
}

XEXIFReader::IFD XEXIFReader::ReadDirectoryRecord(std::uint32_t offset) const
{
	std::uint32_t const count = ReadUnsigned(ReadBytes(offset, 2), 0, 2);
	// The entries begin after the two-byte count; the sum cannot wrap, because ReadBytes has
	// already accepted offset plus 2.
	return IFD{count, static_cast<std::uint32_t>(std::uint64_t(offset) + 2)};
}

std::uint32_t XEXIFReader::ReadNextDirectoryOffset(IFD const& directory) const
{
	// Each entry takes 12 bytes, so with 3 entries starting at 10 the next offset is read at 46.
	return ReadUnsigned(ReadBytes(directory.firstEntryOffset + 12 * std::uint64_t(directory.entryCount), 4), 0, 4);
}

void XEXIFReader::WalkDirectoryChain()
{
	_directories.push_back(ReadDirectoryRecord(_offsetOfIFD0));
	// Only IFD0's record is used: a damaged or looping chain beyond it ends
	// the walk and keeps what was read.
	std::set<std::uint32_t> visited;
	visited.insert(_offsetOfIFD0);
	try
	{
		// A zero offset ends the chain, and so does an offset seen before, so a looping chain
		// cannot run forever.
		for (std::uint32_t next = ReadNextDirectoryOffset(_directories.back());
			 next != 0 && visited.insert(next).second; next = ReadNextDirectoryOffset(_directories.back()))
			_directories.push_back(ReadDirectoryRecord(next));
	}
	catch (XException const&)
	{
	}
}

void XEXIFReader::ReadEntries(IFD const& directory, XIFDName name)
{
	std::vector<unsigned char> const table =
		ReadBytes(directory.firstEntryOffset, 12 * std::uint64_t(directory.entryCount));
	// Each 12-byte entry holds the tag, the type, the count and four bytes that are either the
	// value or an offset to it.
	for (std::size_t at = 0; at < table.size(); at += 12)
	{
		XTIFFTagID const tag = static_cast<XTIFFTagID>(ReadUnsigned(table, at, 2));
		unsigned const typeCode = ReadUnsigned(table, at + 2, 2);
		std::uint64_t count = ReadUnsigned(table, at + 4, 4);
		unsigned const unit = GetUnitSizeOfTIFFType(typeCode);
		if (unit == 0)
			continue;
		// Rationals hold a numerator and a denominator, so their count of units is doubled, and it
		// is passed on doubled.
		if (typeCode == kTIFFRational || typeCode == kTIFFSRational)
			count *= 2;
		std::uint64_t const length = count * unit;
		std::vector<unsigned char> data;
		// Values of up to four bytes lie inside the entry itself, within the table already read.
		if (length <= 4)
			data.assign(table.begin() + static_cast<std::ptrdiff_t>(at + 8),
						table.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
		else
			data = ReadBytes(ReadUnsigned(table, at + 8, 4), length);
		// The values of a block lie side by side within it: together they cannot outgrow the
		// part of it read so far, unless entries share one value to multiply it in memory.
		_valueBytes += length;
		if (_valueBytes > _extent)
			ThrowDamaged("its entries share their values.");
		// Each unit's bytes are reversed in a big-endian block, so a SHORT read as 0x01 0x02 is
		// kept as 0x02 0x01 and entries hold little-endian data.
		if (!IsLittleEndian())
			for (std::size_t unitStart = 0; unitStart + unit <= data.size(); unitStart += unit)
				std::reverse(data.begin() + static_cast<std::ptrdiff_t>(unitStart),
							 data.begin() + static_cast<std::ptrdiff_t>(unitStart + unit));
		_entries.AddEntry(name, tag, static_cast<XTIFFTagType>(typeCode), static_cast<std::uint32_t>(count), data);
	}
}
