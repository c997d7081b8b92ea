#pragma once

#include <string>

#include "CFObject.h"

// A string: its Unicode characters, and the bytes it was made from when they
// can serve as its direct form in that encoding.
struct CFStringObject : CFObject
{
	std::u32string characters;
	CFStringEncoding directEncoding = kCFStringEncodingUTF8;
	std::string directBytes;
	bool hasDirectBytes = false;
};

// The string's characters as UTF-8 (bytes kept from an invalid UTF-8 source
// come back unchanged).
std::string GetUTF8BytesOfString(CFStringRef string);
// A new string from UTF-8 bytes, with the caller owning it.
CFStringRef CreateStringFromUTF8Bytes(std::string const& bytes);
