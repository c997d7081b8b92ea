/*
 * Converts between std::string and Core Foundation strings: MacRoman for ordinary program text and
 * UTF-8 for file system paths. Strings going out are created with CFStringCreateWithBytes and
 * owned by the returned wrapper. Strings coming back are read in two passes: first to measure the
 * bytes, then to copy them.
 */
#include "MStringConversions.h"

#include <vector>

namespace
{
	MSharedCFRef<CFStringRef> MakeCFString(std::string const& bytes, CFStringEncoding encoding)
	{
		return MakeCFRefTakingOwnership(CFStringCreateWithBytes(kCFAllocatorDefault,
																reinterpret_cast<UInt8 const*>(bytes.data()),
																static_cast<CFIndex>(bytes.size()), encoding, false));
	}

	// The string in the encoding, "?" for a character without a form in it;
	// sized for the string rather than a fixed buffer, so long texts come back whole.
	std::string GetBytes(CFStringRef string, CFStringEncoding encoding)
	{
		CFRange const whole = CFRangeMake(0, CFStringGetLength(string));
		CFIndex used = 0;
		// The first call passes no buffer and only reports how many bytes the whole string needs.
		CFStringGetBytes(string, whole, encoding, '?', false, nullptr, 0, &used);
		std::vector<UInt8> buffer(static_cast<std::size_t>(used));
		CFStringGetBytes(string, whole, encoding, '?', false, buffer.data(), used, &used);
		// The count from the second call is used, so only the bytes actually written are kept.
		return std::string(buffer.begin(), buffer.begin() + used);
	}
}

MSharedCFRef<CFStringRef> MakeCFStringFromXString(std::string const& text)
{
	return MakeCFString(text, kCFStringEncodingMacRoman);
}

std::string MakeXStringFromCFString(MSharedCFRef<CFStringRef> const& string)
{
	CFStringRef const reference = string.Get();
	// An empty string returns at once, before either the direct-pointer or the copying path is
	// tried.
	if (CFStringGetLength(reference) <= 0)
		return std::string();
	// CFStringGetCStringPtr may answer null when no direct pointer is available, and the copying
	// path is then used.
	if (char const* direct = CFStringGetCStringPtr(reference, kCFStringEncodingMacRoman))
		return direct;
	return GetBytes(reference, kCFStringEncodingMacRoman);
}

MSharedCFRef<CFStringRef> MakeCFStringFromFileSystemPath(std::string const& path)
{
	return MakeCFString(path, kCFStringEncodingUTF8);
}

std::string MakeFileSystemPathFromCFString(MSharedCFRef<CFStringRef> const& string)
{
	return GetBytes(string.Get(), kCFStringEncodingUTF8);
}
