/*
 * Converts byte texts to and from Unicode code points for Mac Roman and UTF-8. Mac Roman decoding
 * maps bytes 0x80 and above through a table, and encoding searches that table for the character.
 * UTF-8 decoding checks the sequence at each position with DecodeSequence; where no valid sequence
 * starts, the byte becomes U+DC00 plus the byte and decoding moves on by one byte.
 * EncodeUTF8Character recognises those characters and writes the original byte back, so decoding
 * then encoding gives the input bytes unchanged.
 */
#include "TextEncodings.h"

namespace
{
	// The characters of the Mac Roman bytes 0x80 to 0xFF; the lower half is ASCII.
	char16_t const kMacRomanUpperHalf[128] = {
		0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
		0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
		0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
		0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
		0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
		0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
		0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
		0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
		0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
		0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

	// Only bytes 0x80 to 0xFF can fail to decode, so escapes fall in U+DC80 to U+DCFF, surrogates
	// that DecodeSequence never yields from valid text.
	char32_t const kEscapedByteBase = 0xDC00;

	bool IsContinuation(unsigned char byte)
	{
		// Continuation bytes have the bit pattern 10xxxxxx.
		return (byte & 0xC0) == 0x80;
	}

	// The length of the valid UTF-8 sequence at the position, or 0.
	std::size_t DecodeSequence(std::string const& bytes, std::size_t at, char32_t& character)
	{
		unsigned char const lead = static_cast<unsigned char>(bytes[at]);
		std::size_t length;
		char32_t minimum;
		// The lead byte picks the sequence length and the smallest code point that length may
		// carry; the minimum rejects overlong forms, such as C0 80 decoding to 0, which is below
		// 0x80.
		if (lead < 0x80)
		{
			character = lead;
			return 1;
		}
		else if ((lead & 0xE0) == 0xC0)
		{
			length = 2;
			minimum = 0x80;
			character = lead & 0x1F;
		}
		else if ((lead & 0xF0) == 0xE0)
		{
			length = 3;
			minimum = 0x800;
			character = lead & 0x0F;
		}
		else if ((lead & 0xF8) == 0xF0)
		{
			length = 4;
			minimum = 0x10000;
			character = lead & 0x07;
		}
		else
			return 0;
		// A sequence cut off by the end of the text is invalid, so only its lead byte is escaped.
		if (at + length > bytes.size())
			return 0;
		for (std::size_t i = 1; i < length; ++i)
		{
			unsigned char const byte = static_cast<unsigned char>(bytes[at + i]);
			if (!IsContinuation(byte))
				return 0;
			// Each continuation byte adds six bits: E2 82 AC gives 0x2 << 12 | 0x02 << 6 | 0x2C =
			// 0x20AC.
			character = (character << 6) | (byte & 0x3F);
		}
		// Rejecting surrogates keeps decoded characters apart from the escape range.
		bool const isSurrogate = character >= 0xD800 && character <= 0xDFFF;
		if (character < minimum || character > 0x10FFFF || isSurrogate)
			return 0;
		return length;
	}
}

std::u32string DecodeMacRoman(std::string const& bytes)
{
	std::u32string characters;
	characters.reserve(bytes.size());
	for (char c : bytes)
	{
		unsigned char const byte = static_cast<unsigned char>(c);
		// The byte 0x80 maps to index 0 of the table.
		characters.push_back(byte < 0x80 ? char32_t(byte) : char32_t(kMacRomanUpperHalf[byte - 0x80]));
	}
	return characters;
}

bool EncodeMacRomanCharacter(char32_t character, unsigned char& byte)
{
	if (character < 0x80)
	{
		byte = static_cast<unsigned char>(character);
		return true;
	}
	// A linear search of the 128 upper characters; the first match gives the byte.
	for (unsigned i = 0; i < 128; ++i)
	{
		if (kMacRomanUpperHalf[i] == character)
		{
			byte = static_cast<unsigned char>(0x80 + i);
			return true;
		}
	}
	return false;
}

std::u32string DecodeUTF8(std::string const& bytes)
{
	std::u32string characters;
	characters.reserve(bytes.size());
	std::size_t at = 0;
	while (at < bytes.size())
	{
		char32_t character = 0;
		std::size_t const length = DecodeSequence(bytes, at, character);
		if (length == 0)
		{
			characters.push_back(kEscapedByteBase + static_cast<unsigned char>(bytes[at]));
			++at;
		}
		else
		{
			characters.push_back(character);
			at += length;
		}
	}
	return characters;
}

void EncodeUTF8Character(char32_t character, std::string& out)
{
	// The escape test comes first, so U+DC80 to U+DCFF write one raw byte, not a three-byte
	// sequence.
	if (character >= kEscapedByteBase + 0x80 && character <= kEscapedByteBase + 0xFF)
		out.push_back(static_cast<char>(character - kEscapedByteBase));
	else if (character < 0x80)
		out.push_back(static_cast<char>(character));
	else if (character < 0x800)
	{
		// Two bytes carry 11 bits: U+00E9 gives C3 A9.
		out.push_back(static_cast<char>(0xC0 | (character >> 6)));
		out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
	}
	else if (character < 0x10000)
	{
		out.push_back(static_cast<char>(0xE0 | (character >> 12)));
		out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
	}
	else
	{
		// Four bytes carry 21 bits: U+1F600 gives F0 9F 98 80.
		out.push_back(static_cast<char>(0xF0 | (character >> 18)));
		out.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
		out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
	}
}
