#pragma once

#include <string>

// Conversions between byte texts and Unicode characters for the encodings the
// string functions support.

// Every byte has a character in Mac Roman.
std::u32string DecodeMacRoman(std::string const& bytes);
// False when a character has no Mac Roman form.
bool EncodeMacRomanCharacter(char32_t character, unsigned char& byte);

// Bytes that are not part of a valid UTF-8 sequence become the characters
// U+DC80 to U+DCFF, which EncodeUTF8Character turns back into the same bytes.
std::u32string DecodeUTF8(std::string const& bytes);
void EncodeUTF8Character(char32_t character, std::string& out);
