#pragma once

#include <cstdint>
#include <string>

// The basic scalar types and status codes the platform services speak in.

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint64_t UInt64;
typedef std::int64_t SInt64;
typedef unsigned char Boolean;
typedef unsigned long ItemCount;

typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef UInt32 FourCharCode;

// A length-prefixed (Pascal) string: the first byte is the length.
typedef unsigned char const* ConstStr255Param;

enum { noErr = 0, paramErr = -50, fnfErr = -43, memFullErr = -108, dirNFErr = -120 };

// Four-character codes written as texts, for example MakeFourCharCode("pref").
constexpr FourCharCode MakeFourCharCode(char const (&code)[5])
{
	return (static_cast<FourCharCode>(static_cast<unsigned char>(code[0])) << 24) |
		   (static_cast<FourCharCode>(static_cast<unsigned char>(code[1])) << 16) |
		   (static_cast<FourCharCode>(static_cast<unsigned char>(code[2])) << 8) |
		   static_cast<FourCharCode>(static_cast<unsigned char>(code[3]));
}

// A reference to an existing file or folder: on Linux its absolute path.
struct FSRef
{
	std::string path;
};
