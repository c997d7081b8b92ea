/*
 * Checks the CoreFoundation functions the program relies on: reference counts, string creation and
 * conversion between Mac Roman, UTF-8 and ASCII, file system URLs and their paths, FSRef round
 * trips, and bundles made from folders. The helpers follow the create and copy rules. Each test
 * releases what MakeString, MakeURL and the Create or Copy calls return, while GetPath releases
 * its own copy. GetBytes reads strings back and sizes its buffer with a first call before
 * converting.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFoundation.h"
#include "ScopedTemporaryFolder.h"

using namespace Wendale::TestSupport;

namespace
{
	CFStringRef MakeString(std::string const& bytes, CFStringEncoding encoding)
	{
		// Returns null when the bytes are not valid in the encoding; false means the bytes are not
		// an external representation, so no byte order mark is read.
		return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
									   static_cast<CFIndex>(bytes.size()), encoding, false);
	}

	// The string converted with a loss byte of '?'.
	std::string GetBytes(CFStringRef string, CFStringEncoding encoding)
	{
		CFIndex used = 0;
		CFIndex const length = CFStringGetLength(string);
		// This first pass has no buffer and only measures: used receives the byte count, with '?'
		// standing in for each character the encoding lacks.
		CFStringGetBytes(string, CFRangeMake(0, length), encoding, '?', false, nullptr, 0, &used);
		std::vector<UInt8> buffer(static_cast<std::size_t>(used));
		// The second pass fills a buffer of exactly that size; an empty string gives an empty
		// result.
		CFStringGetBytes(string, CFRangeMake(0, length), encoding, '?', false, buffer.data(), used, &used);
		return std::string(buffer.begin(), buffer.end());
	}

	std::string GetPath(CFURLRef url, CFURLPathStyle style = kCFURLPOSIXPathStyle)
	{
		// By the copy rule the caller owns path, so it is released below.
		CFStringRef const path = CFURLCopyFileSystemPath(url, style);
		std::string const bytes = GetBytes(path, kCFStringEncodingUTF8);
		CFRelease(path);
		return bytes;
	}

	CFURLRef MakeURL(std::string const& path, bool isDirectory)
	{
		// isDirectory decides whether the URL counts as a folder, which CFURLHasDirectoryPath
		// reports.
		return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(path.data()),
													   static_cast<CFIndex>(path.size()), isDirectory);
	}
}

TEST(CoreFoundationReferences, RetainAndReleaseCountReferences)
{
	CFStringRef const string = MakeString("abc", kCFStringEncodingASCII);
	EXPECT_EQ(1, CFGetRetainCount(string));
	// CFRetain returns its argument, so retains can be chained.
	EXPECT_EQ(string, CFRetain(string));
	EXPECT_EQ(2, CFGetRetainCount(string));
	CFRelease(string);
	EXPECT_EQ(1, CFGetRetainCount(string));
	// The count reaches zero here and the string is freed.
	CFRelease(string);
	// Releasing null must be accepted without a crash.
	CFRelease(nullptr);
}

TEST(CoreFoundationStrings, EveryMacRomanByteComesBackUnchanged)
{
	std::string allBytes;
	// Byte 0 is left out because the C string calls below stop at it.
	for (int byte = 1; byte < 256; ++byte)
		allBytes.push_back(static_cast<char>(byte));
	CFStringRef const string = MakeString(allBytes, kCFStringEncodingMacRoman);
	// One character per byte, 255 in all.
	EXPECT_EQ(255, CFStringGetLength(string));
	EXPECT_EQ(allBytes, std::string(CFStringGetCStringPtr(string, kCFStringEncodingMacRoman)));
	std::vector<char> buffer(256);
	// 256 bytes hold the 255 characters plus the terminator; the 255 bytes in the next check are
	// one short, so that conversion fails.
	ASSERT_TRUE(CFStringGetCString(string, buffer.data(), 256, kCFStringEncodingMacRoman));
	EXPECT_EQ(allBytes, std::string(buffer.data()));
	EXPECT_FALSE(CFStringGetCString(string, buffer.data(), 255, kCFStringEncodingMacRoman));
	CFRelease(string);
}

TEST(CoreFoundationStrings, MacRomanLettersConvertToAndFromUnicode)
{
	// e acute, the euro sign and the ligature fi.
	CFStringRef const fromMacRoman = MakeString("\x8E\xDB\xDE", kCFStringEncodingMacRoman);
	EXPECT_EQ("\xC3\xA9\xE2\x82\xAC\xEF\xAC\x81", GetBytes(fromMacRoman, kCFStringEncodingUTF8));
	// The test requires no direct UTF-8 pointer here, so callers must copy the text out through
	// GetBytes or CFStringGetCString.
	EXPECT_EQ(nullptr, CFStringGetCStringPtr(fromMacRoman, kCFStringEncodingUTF8));
	CFRelease(fromMacRoman);

	// A CJK character has no Mac Roman form: a strict conversion fails, a lossy one marks it.
	CFStringRef const fromUTF8 = MakeString("a\xC3\xA9\xE4\xB8\xAD", kCFStringEncodingUTF8);
	// Six bytes make three characters.
	EXPECT_EQ(3, CFStringGetLength(fromUTF8));
	// Each character the lossy conversion cannot encode becomes the loss byte '?'.
	EXPECT_EQ("a\x8E?", GetBytes(fromUTF8, kCFStringEncodingMacRoman));
	char buffer[16];
	// The strict conversion fails on that same character.
	EXPECT_FALSE(CFStringGetCString(fromUTF8, buffer, sizeof(buffer), kCFStringEncodingMacRoman));
	CFRelease(fromUTF8);
}

TEST(CoreFoundationStrings, BytesThatAreNotUTF8SurviveAUTF8RoundTrip)
{
	std::string const bytes = "name-\xFF\xC3-\xE9t\xC3\xA9";
	// Bytes that do not form valid UTF-8 still make a string, and converting it back yields the
	// same bytes, so no file name is altered.
	CFStringRef const string = MakeString(bytes, kCFStringEncodingUTF8);
	EXPECT_EQ(bytes, GetBytes(string, kCFStringEncodingUTF8));
	CFRelease(string);
}

TEST(CoreFoundationStrings, EmptyAndRefusedStrings)
{
	// An empty C string gives an empty string, not null.
	CFStringRef const empty = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
	ASSERT_NE(nullptr, empty);
	EXPECT_EQ(0, CFStringGetLength(empty));
	CFRelease(empty);
	// A byte outside ASCII gives null, and so does an encoding value that is not accepted here.
	EXPECT_EQ(nullptr, MakeString("\xE9", kCFStringEncodingASCII));
	EXPECT_EQ(nullptr, MakeString("abc", 0x0201));
}

TEST(CoreFoundationURLs, PathsAreNormalisedAndExtended)
{
	CFURLRef const folder = MakeURL("/a//b/./c/", true);
	// The doubled slashes, the "." and the trailing slash are removed.
	EXPECT_EQ("/a/b/c", GetPath(folder));
	// The HFS style separates with colons and has no leading separator.
	EXPECT_EQ("a:b:c", GetPath(folder, kCFURLHFSPathStyle));
	EXPECT_TRUE(CFURLHasDirectoryPath(folder));

	CFStringRef const name = CFStringCreateWithCString(kCFAllocatorDefault, "Kestrane V2", kCFStringEncodingUTF8);
	CFURLRef const file = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, name, false);
	EXPECT_EQ("/a/b/c/Kestrane V2", GetPath(file));
	EXPECT_FALSE(CFURLHasDirectoryPath(file));
	// The URL string percent-encodes the space, while the path form keeps it.
	EXPECT_EQ("file:///a/b/c/Kestrane%20V2", GetBytes(CFURLGetString(file), kCFStringEncodingUTF8));
	EXPECT_EQ("file:///a/b/c/", GetBytes(CFURLGetString(folder), kCFStringEncodingUTF8));

	CFURLRef const parent = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, file);
	EXPECT_EQ("/a/b/c", GetPath(parent));
	CFURLRef const root = MakeURL("/", true);
	CFURLRef const aboveRoot = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, root);
	// Deleting the last component of the root leaves the root.
	EXPECT_EQ("/", GetPath(aboveRoot));

	// Each of these objects came from a Create or Copy call.
	for (CFTypeRef object : {CFTypeRef(folder), CFTypeRef(name), CFTypeRef(file), CFTypeRef(parent), CFTypeRef(root),
							 CFTypeRef(aboveRoot)})
		CFRelease(object);
}

TEST(CoreFoundationURLs, FileNamesOfAnyBytesPassThroughUnchanged)
{
	std::string const folderPath = "/tmp/caf\xC3\xA9/\xFF";
	CFURLRef const folder = MakeURL(folderPath, true);
	CFStringRef const component = MakeString("na\xE9me", kCFStringEncodingUTF8);
	CFURLRef const file = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, component, false);
	// Path bytes come back byte for byte, whether they are valid UTF-8 or not.
	EXPECT_EQ(folderPath + "/na\xE9me", GetPath(file));
	std::vector<UInt8> buffer(64);
	ASSERT_TRUE(CFURLGetFileSystemRepresentation(file, true, buffer.data(), 64));
	EXPECT_EQ(folderPath + "/na\xE9me", std::string(reinterpret_cast<char const*>(buffer.data())));
	// An 8-byte buffer cannot hold the path and its terminator, so the call fails.
	EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, buffer.data(), 8));
	CFRelease(file);
	CFRelease(component);
	CFRelease(folder);
}

TEST(CoreFoundationURLs, FileSystemReferencesExistExactlyWhenTheFileDoes)
{
	ScopedTemporaryFolder temporary;
	CFURLRef const existing = MakeURL(temporary.GetPath(), true);
	CFURLRef const missing = MakeURL(temporary.GetPath() + "/missing", true);
	FSRef reference;
	// An FSRef can only be made for a path that exists, and its path field holds that path.
	ASSERT_TRUE(CFURLGetFSRef(existing, &reference));
	EXPECT_EQ(temporary.GetPath(), reference.path);
	EXPECT_FALSE(CFURLGetFSRef(missing, &reference));

	// A URL made from an FSRef of a folder is a directory URL.
	CFURLRef const fromReference = CFURLCreateFromFSRef(kCFAllocatorDefault, &reference);
	EXPECT_EQ(temporary.GetPath(), GetPath(fromReference));
	EXPECT_TRUE(CFURLHasDirectoryPath(fromReference));
	CFRelease(fromReference);
	CFRelease(missing);
	CFRelease(existing);
}

TEST(CoreFoundationBundles, ABundleIsAnExistingFolder)
{
	ScopedTemporaryFolder temporary;
	CFURLRef const folder = MakeURL(temporary.GetPath(), true);
	CFBundleRef const bundle = CFBundleCreate(kCFAllocatorDefault, folder);
	ASSERT_NE(nullptr, bundle);
	CFURLRef const bundleURL = CFBundleCopyBundleURL(bundle);
	EXPECT_EQ(temporary.GetPath(), GetPath(bundleURL));
	CFURLRef const resources = CFBundleCopyResourcesDirectoryURL(bundle);
	// The resources folder is Contents/Resources under the bundle, even though the temporary
	// folder has none.
	EXPECT_EQ(temporary.GetPath() + "/Contents/Resources", GetPath(resources));

	CFURLRef const missing = MakeURL(temporary.GetPath() + "/missing.plugin", true);
	// No bundle is made for a folder that does not exist.
	EXPECT_EQ(nullptr, CFBundleCreate(kCFAllocatorDefault, missing));
	for (CFTypeRef object :
		 {CFTypeRef(folder), CFTypeRef(bundle), CFTypeRef(bundleURL), CFTypeRef(resources), CFTypeRef(missing)})
		CFRelease(object);

	// By the get rule the main bundle is not owned here and is not released.
	EXPECT_NE(nullptr, CFBundleGetMainBundle());
}
