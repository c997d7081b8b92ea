/*
 * Stores the entries of an EXIF block in a map keyed by directory and tag and reads them back as
 * typed values. Each typed getter goes through GetDataOfType, which asserts the entry exists, then
 * raises a damaged-data XException when the type differs or the data is shorter than one unit. The
 * value is then assembled from little-endian bytes by ReadLittleEndian. GetInt dispatches on the
 * stored type to the matching getter.
 */
#include "XTIFFEntries.h"

#include <cstring>

#include "XException.h"

namespace
{
	// Builds the value from the highest byte down, so bytes 0x34 0x12 with size 2 give 0x1234; the
	// caller must make sure at + size bytes exist.
	std::uint32_t ReadLittleEndian(std::vector<unsigned char> const& data, std::size_t at, unsigned size)
	{
		std::uint32_t value = 0;
		for (unsigned i = size; i > 0; --i)
			value = (value << 8) | data[at + i - 1];
		return value;
	}

	// Marked noreturn so the default branch of GetInt needs no return after it.
	[[noreturn]] void ThrowDamaged(char const* what)
	{
		throw XExceptionWithString(std::string("The camera data (EXIF) of the image is damaged: ") + what);
	}
}

unsigned GetUnitSizeOfTIFFType(unsigned typeCode)
{
	static unsigned const sizes[] = {0, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8};
	// A code past the table's end gives 0 rather than reading outside it.
	return typeCode < sizeof(sizes) / sizeof(sizes[0]) ? sizes[typeCode] : 0;
}

void XTIFFEntries::AddEntry(int ifd, XTIFFTagID tag, XTIFFTagType type, std::uint32_t count,
							std::vector<unsigned char> const& data)
{
	_entries.insert(XEntryMap::value_type(XKey(ifd, tag), XEntry{type, count, data}));
}

XTIFFEntries::XEntryMap::const_iterator XTIFFEntries::GetEntry(int ifd, XTIFFTagID tag) const
{
	return _entries.find(XKey(ifd, tag));
}

XTIFFEntries::XEntryMap::const_iterator XTIFFEntries::GetGuaranteedEntry(int ifd, XTIFFTagID tag) const
{
	XEntryMap::const_iterator const entry = GetEntry(ifd, tag);
	XASSERT(entry != _entries.end());
	return entry;
}

bool XTIFFEntries::HasTag(int ifd, XTIFFTagID tag) const
{
	return GetEntry(ifd, tag) != _entries.end();
}

bool XTIFFEntries::HasTags(std::vector<XKey> const& keys) const
{
	for (XKey const& key : keys)
		if (!HasTag(key.first, key.second))
			return false;
	return true;
}

XTIFFTagType XTIFFEntries::GetType(int ifd, XTIFFTagID tag) const
{
	return GetGuaranteedEntry(ifd, tag)->second.type;
}

std::size_t XTIFFEntries::GetEntryMapSize() const
{
	return _entries.size();
}

XTIFFEntries::XEntryMap const& XTIFFEntries::GetEntryMap() const
{
	return _entries;
}

std::vector<unsigned char> const& XTIFFEntries::GetDataOfType(int ifd, XTIFFTagID tag, XTIFFTagType type) const
{
	XEntry const& entry = GetGuaranteedEntry(ifd, tag)->second;
	if (entry.type != type)
		ThrowDamaged("a value has an unexpected type.");
	// For the rationals the unit size is 4, so this check alone lets a 4-byte entry through;
	// GetURational checks for the full 8.
	if (entry.data.size() < GetUnitSizeOfTIFFType(type))
		ThrowDamaged("a value is empty.");
	return entry.data;
}

std::uint8_t XTIFFEntries::GetUByte(int ifd, XTIFFTagID tag) const
{
	// Index 0 exists because GetDataOfType demanded at least one unit.
	return GetDataOfType(ifd, tag, kTIFFByte)[0];
}

std::int8_t XTIFFEntries::GetSByte(int ifd, XTIFFTagID tag) const
{
	return static_cast<std::int8_t>(GetDataOfType(ifd, tag, kTIFFSByte)[0]);
}

std::uint16_t XTIFFEntries::GetUShort(int ifd, XTIFFTagID tag) const
{
	return static_cast<std::uint16_t>(ReadLittleEndian(GetDataOfType(ifd, tag, kTIFFShort), 0, 2));
}

std::int16_t XTIFFEntries::GetSShort(int ifd, XTIFFTagID tag) const
{
	return static_cast<std::int16_t>(ReadLittleEndian(GetDataOfType(ifd, tag, kTIFFSShort), 0, 2));
}

std::uint32_t XTIFFEntries::GetULong(int ifd, XTIFFTagID tag) const
{
	return ReadLittleEndian(GetDataOfType(ifd, tag, kTIFFLong), 0, 4);
}

std::int32_t XTIFFEntries::GetSLong(int ifd, XTIFFTagID tag) const
{
	return static_cast<std::int32_t>(ReadLittleEndian(GetDataOfType(ifd, tag, kTIFFSLong), 0, 4));
}

float XTIFFEntries::GetFloat(int ifd, XTIFFTagID tag) const
{
	std::uint32_t const bits = ReadLittleEndian(GetDataOfType(ifd, tag, kTIFFFloat), 0, 4);
	float value = 0.0f;
	// The bits are copied into the float's bytes, so they are read in the platform's float layout
	// without breaking aliasing rules.
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

boost::rational<unsigned int> XTIFFEntries::GetURational(int ifd, XTIFFTagID tag) const
{
	std::vector<unsigned char> const& data = GetDataOfType(ifd, tag, kTIFFRational);
	if (data.size() < 8)
		ThrowDamaged("a fraction has no denominator.");
	unsigned int const numerator = ReadLittleEndian(data, 0, 4);
	unsigned int const denominator = ReadLittleEndian(data, 4, 4);
	if (denominator == 0)
		ThrowDamaged("a fraction has a zero denominator.");
	// boost::rational reduces the fraction, so 28/10 comes back as 14/5.
	return boost::rational<unsigned int>(numerator, denominator);
}

std::string XTIFFEntries::GetXString(int ifd, XTIFFTagID tag) const
{
	std::vector<unsigned char> const& data = GetDataOfType(ifd, tag, kTIFFASCII);
	std::size_t length = 0;
	// Data with no NUL gives all its bytes.
	while (length < data.size() && data[length] != 0)
		++length;
	return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

std::int32_t XTIFFEntries::GetInt(int ifd, XTIFFTagID tag) const
{
	// Rationals, floats, text and undefined data fall to the default branch and raise the data
	// error.
	switch (GetType(ifd, tag))
	{
		case kTIFFByte:
			return GetUByte(ifd, tag);
		case kTIFFShort:
			return GetUShort(ifd, tag);
		case kTIFFLong:
			return static_cast<std::int32_t>(GetULong(ifd, tag));
		case kTIFFSByte:
			return GetSByte(ifd, tag);
		case kTIFFSShort:
			return GetSShort(ifd, tag);
		case kTIFFSLong:
			return GetSLong(ifd, tag);
		default:
			ThrowDamaged("a whole number has another type.");
	}
}
