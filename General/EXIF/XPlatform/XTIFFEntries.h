#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/rational.hpp>

// The entries of an EXIF block, by directory and tag.
//
// Every value is stored as the block gave it, unit by unit, with the bytes of
// each unit in little-endian order whatever the block's byte order. The typed
// getters read the first unit of an entry. Asking for an entry that is not
// there is the caller's fault (a failed assertion: ask HasTag first); an
// entry of another type than the getter's, or one too short to hold a unit,
// is the data's fault and raises an XException that is not a bug.
enum XIFDName {
	kIFD0 = 0, // the primary image directory
	kIFDExif = 2 // the Exif sub-directory
};

typedef std::uint16_t XTIFFTagID;

// TIFF 6.0 field types.
enum XTIFFTagType {
	kTIFFByte = 1,
	kTIFFASCII = 2,
	kTIFFShort = 3,
	kTIFFLong = 4,
	kTIFFRational = 5, // two LONG units: numerator, denominator
	kTIFFSByte = 6,
	kTIFFUndefined = 7,
	kTIFFSShort = 8,
	kTIFFSLong = 9,
	kTIFFSRational = 10, // two SLONG units
	kTIFFFloat = 11,
	kTIFFDouble = 12
};

// Bytes in one unit of the type (4 for the rationals, whose count is doubled);
// 0 for a code that is no type.
unsigned GetUnitSizeOfTIFFType(unsigned typeCode);

class XTIFFEntries
{
public:
	struct XEntry
	{
		XTIFFTagType type;
		// Units of data: the stored count, doubled for the rationals.
		std::uint32_t count;
		std::vector<unsigned char> data;
	};
	typedef std::pair<int, XTIFFTagID> XKey;
	typedef std::map<XKey, XEntry> XEntryMap;

	// Ignored when the pair is present: the first entry for a pair stays.
	void AddEntry(int ifd, XTIFFTagID tag, XTIFFTagType type, std::uint32_t count,
				  std::vector<unsigned char> const& data);

	// The end when absent.
	XEntryMap::const_iterator GetEntry(int ifd, XTIFFTagID tag) const;
	// Asserts that the entry is present.
	XEntryMap::const_iterator GetGuaranteedEntry(int ifd, XTIFFTagID tag) const;
	bool HasTag(int ifd, XTIFFTagID tag) const;
	// True when every pair is present (and for none).
	bool HasTags(std::vector<XKey> const& keys) const;
	XTIFFTagType GetType(int ifd, XTIFFTagID tag) const;
	// Entries of all directories together.
	std::size_t GetEntryMapSize() const;
	XEntryMap const& GetEntryMap() const;

	std::uint8_t GetUByte(int ifd, XTIFFTagID tag) const;
	std::int8_t GetSByte(int ifd, XTIFFTagID tag) const;
	std::uint16_t GetUShort(int ifd, XTIFFTagID tag) const;
	std::int16_t GetSShort(int ifd, XTIFFTagID tag) const;
	std::uint32_t GetULong(int ifd, XTIFFTagID tag) const;
	std::int32_t GetSLong(int ifd, XTIFFTagID tag) const;
	float GetFloat(int ifd, XTIFFTagID tag) const;
	// Reduced; a zero denominator raises the data error.
	boost::rational<unsigned int> GetURational(int ifd, XTIFFTagID tag) const;
	// The bytes up to the first NUL or the end of the data.
	std::string GetXString(int ifd, XTIFFTagID tag) const;
	// Any integer entry: unsigned types zero-extended, signed ones
	// sign-extended (a LONG above 2^31 - 1 wraps).
	std::int32_t GetInt(int ifd, XTIFFTagID tag) const;

private:
	// The entry's data, checked to be of the type and to hold a whole unit.
	std::vector<unsigned char> const& GetDataOfType(int ifd, XTIFFTagID tag, XTIFFTagType type) const;

	XEntryMap _entries;
};
