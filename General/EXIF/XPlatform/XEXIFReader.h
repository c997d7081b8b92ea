#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "XDataReader.h"
#include "XTIFFEntries.h"

// Reads an EXIF block (a TIFF structure: an 8-byte header, a chain of image
// file directories of 12-byte entries) into a table of the entries of the
// primary directory (IFD0) and of the Exif sub-directory.
//
// The block comes from outside: every read is checked against the block
// before it is made (offset + count × unit size in 64-bit arithmetic), counts
// are unsigned, and the directory chain is walked with a record of the
// directories seen, so a chain that returns to one ends the walk. The values
// read together never take more bytes than the block: entries that share one
// value make the block unreadable, not a copy of the value per entry. A block
// that cannot be read this way makes the constructor raise an XException that
// is not a bug, never anything else. Entries of a type TIFF does not define
// are passed over, as TIFF readers do.
class XEXIFReader
{
public:
	// One directory of the chain.
	struct IFD
	{
		std::uint32_t entryCount;
		// The directory's offset plus 2.
		std::uint32_t firstEntryOffset;
	};

	// Parses the whole block. IFD0 and the Exif directory are read whatever
	// the set holds; an empty reader gives an empty table.
	XEXIFReader(boost::shared_ptr<XDataReader> const& reader, std::set<XIFDName> const& wanted);

	// Whether IFD0 pointed to an Exif sub-directory and its entries were read.
	bool HasEXIF() const;
	bool HasEntry(XIFDName ifd, XTIFFTagID tag) const;
	XTIFFTagType GetType(XIFDName ifd, XTIFFTagID tag) const;
	XTIFFEntries const& GetEntries() const;
	// The chain as walked: IFD0 first.
	std::vector<IFD> const& GetDirectories() const;
	bool IsLittleEndian() const;

	static XTIFFTagID const kExifIFDPointerTag = 34665;

private:
	std::vector<unsigned char> ReadBytes(std::uint64_t offset, std::uint64_t length) const;
	std::uint32_t ReadUnsigned(std::vector<unsigned char> const& bytes, std::size_t at, unsigned size) const;
	IFD ReadDirectoryRecord(std::uint32_t offset) const;
	std::uint32_t ReadNextDirectoryOffset(IFD const& directory) const;
	void WalkDirectoryChain();
	void ReadEntries(IFD const& directory, XIFDName name);

	std::vector<IFD> _directories;
	std::set<XIFDName> _wanted;
	XTIFFEntries _entries;
	boost::shared_ptr<XDataReader> _reader;
	int _byteOrder; // 1 little-endian, 0 big-endian
	std::uint32_t _offsetOfIFD0;
	bool _hasEXIF;
	// The end of the furthest bytes read, and the bytes of all values read.
	mutable std::uint64_t _extent;
	std::uint64_t _valueBytes;
};
