/*
 * Strings keep their text as Unicode characters decoded from UTF-8, ASCII or Mac Roman bytes,
 * together with those source bytes. The bytes serve as a direct C string in the same encoding, or
 * in any encoding when the source was ASCII. Conversion out encodes one character at a time,
 * stopping at the first character the target lacks or that would overflow the buffer.
 */
#include <cstring>

#include "CFStringObject.h"
#include "TextEncodings.h"

namespace
{
	bool IsSupported(CFStringEncoding encoding)
	{
		// Any other encoding is refused by creation and by conversion, so the default cases below
		// serve Mac Roman.
		return encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingASCII ||
			   encoding == kCFStringEncodingUTF8;
	}

	// Appends the character's form in the encoding; false when it has none.
	bool EncodeCharacter(char32_t character, CFStringEncoding encoding, std::string& out)
	{
		switch (encoding)
		{
			case kCFStringEncodingUTF8:
				EncodeUTF8Character(character, out);
				return true;
			case kCFStringEncodingASCII:
				if (character >= 0x80)
					return false;
				out.push_back(static_cast<char>(character));
				return true;
			default:
			{
				unsigned char byte = 0;
				if (!EncodeMacRomanCharacter(character, byte))
					return false;
				out.push_back(static_cast<char>(byte));
				return true;
			}
		}
	}
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, UInt8 const* bytes, CFIndex length, CFStringEncoding encoding,
									Boolean)
{
	if (!IsSupported(encoding) || length < 0 || (bytes == nullptr && length > 0))
		return nullptr;
	std::string const source(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(length));
	CFStringObject* string = new CFStringObject;
	switch (encoding)
	{
		case kCFStringEncodingUTF8:
			string->characters = DecodeUTF8(source);
			break;
		case kCFStringEncodingASCII:
			// Any byte of 0x80 or above rejects the whole string, and the half-built object is
			// deleted before null is returned.
			for (char c : source)
			{
				if (static_cast<unsigned char>(c) >= 0x80)
				{
					delete string;
					return nullptr;
				}
			}
			string->characters.assign(source.begin(), source.end());
			break;
		default:
			string->characters = DecodeMacRoman(source);
			break;
	}
	string->directEncoding = encoding;
	string->directBytes = source;
	// A zero byte would cut the C string short, so such bytes are not offered as a direct form.
	string->hasDirectBytes = source.find('\0') == std::string::npos;
	return string;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, char const* text, CFStringEncoding encoding)
{
	if (text == nullptr)
		return nullptr;
	return CFStringCreateWithBytes(allocator, reinterpret_cast<UInt8 const*>(text),
								   static_cast<CFIndex>(std::strlen(text)), encoding, false);
}

CFIndex CFStringGetLength(CFStringRef string)
{
	return string == nullptr ? 0 : static_cast<CFIndex>(string->characters.size());
}

char const* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding)
{
	if (string == nullptr || !string->hasDirectBytes)
		return nullptr;
	bool const sameEncoding = string->directEncoding == encoding;
	// ASCII text is also valid Mac Roman and UTF-8.
	bool const asciiSource = string->directEncoding == kCFStringEncodingASCII;
	return sameEncoding || asciiSource ? string->directBytes.c_str() : nullptr;
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte, Boolean,
						 UInt8* buffer, CFIndex maxBufferLength, CFIndex* usedBufferLength)
{
	CFIndex converted = 0;
	std::string out;
	// The range must lie inside the string; otherwise nothing is converted, zero is returned and
	// the used length is zero.
	if (string != nullptr && IsSupported(encoding) && range.location >= 0 && range.length >= 0 &&
		range.location + range.length <= CFStringGetLength(string))
	{
		for (CFIndex i = range.location; i < range.location + range.length; ++i)
		{
			std::string::size_type const before = out.size();
			if (!EncodeCharacter(string->characters[static_cast<std::size_t>(i)], encoding, out))
			{
				// A loss byte of 0 means no substitute, so the first unencodable character ends
				// the conversion.
				if (lossByte == 0)
					break;
				out.push_back(static_cast<char>(lossByte));
			}
			// A character that would overflow the buffer has its partial bytes dropped, so only
			// whole characters are counted and copied; with no buffer the loop only measures.
			if (buffer != nullptr && static_cast<CFIndex>(out.size()) > maxBufferLength)
			{
				out.resize(before);
				break;
			}
			++converted;
		}
	}
	if (buffer != nullptr)
		std::memcpy(buffer, out.data(), out.size());
	if (usedBufferLength != nullptr)
		*usedBufferLength = static_cast<CFIndex>(out.size());
	return converted;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding)
{
	if (string == nullptr || buffer == nullptr || bufferSize < 1)
		return false;
	CFIndex const length = CFStringGetLength(string);
	CFIndex used = 0;
	CFIndex const converted = CFStringGetBytes(string, CFRangeMake(0, length), encoding, 0, false,
											   reinterpret_cast<UInt8*>(buffer), bufferSize - 1, &used);
	if (converted != length)
		return false;
	buffer[used] = '\0';
	return true;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding)
{
	// Four bytes per character for UTF-8 and one for the single-byte encodings, with no room for a
	// terminator.
	return encoding == kCFStringEncodingUTF8 ? length * 4 : length;
}

std::string GetUTF8BytesOfString(CFStringRef string)
{
	std::string out;
	if (string != nullptr)
	{
		for (char32_t character : string->characters)
			EncodeUTF8Character(character, out);
	}
	return out;
}

CFStringRef CreateStringFromUTF8Bytes(std::string const& bytes)
{
	return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
								   static_cast<CFIndex>(bytes.size()), kCFStringEncodingUTF8, false);
}
