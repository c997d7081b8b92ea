#pragma once

#include "MacTypes.h"

// The Core Foundation subset the filters use: reference counting, strings,
// file URLs and bundles. Objects follow the usual ownership rule: functions
// with Create or Copy in their name hand a reference to the caller, who
// releases it with CFRelease; Get functions lend a reference.

typedef long CFIndex;
typedef void const* CFTypeRef;

struct CFAllocatorObject;
typedef CFAllocatorObject const* CFAllocatorRef;
// Every allocation uses the process heap; the allocator argument is accepted
// for the calling convention only.
extern CFAllocatorRef const kCFAllocatorDefault;

struct CFStringObject;
typedef CFStringObject const* CFStringRef;
struct CFURLObject;
typedef CFURLObject const* CFURLRef;
struct CFBundleObject;
typedef CFBundleObject* CFBundleRef;

struct CFRange
{
	CFIndex location;
	CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
	CFRange range = {location, length};
	return range;
}

// Reference counting. Null is accepted and ignored.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

// Strings: sequences of Unicode characters.
typedef UInt32 CFStringEncoding;
enum : CFStringEncoding {
	kCFStringEncodingMacRoman = 0,
	kCFStringEncodingASCII = 0x0600,
	kCFStringEncodingUTF8 = 0x08000100
};

// Bytes that are not valid UTF-8 are kept as they are: converting the string
// back to UTF-8 gives the same bytes, so Linux file names of any bytes pass
// through unchanged. Answers null for an unknown encoding.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, UInt8 const* bytes, CFIndex length,
									CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, char const* text, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
// The string's characters in the encoding without conversion, when the string
// keeps them in that form (a string made from bytes in that encoding, without
// a zero byte); null otherwise.
char const* CFStringGetCStringPtr(CFStringRef string, CFStringEncoding encoding);
// Converts into the buffer with a terminating zero byte; false when the buffer
// is too small or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Converts the characters of the range; a character without a form in the
// encoding becomes lossByte, or ends the conversion when lossByte is 0. With a
// null buffer only the needed length is computed. Answers the number of
// characters converted and, in usedBufferLength, the bytes written.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
						 Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufferLength,
						 CFIndex* usedBufferLength);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);

// File URLs. A URL holds an absolute file system path (relative paths are
// taken from the working folder when the URL is made) and whether it names a
// folder.
enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, UInt8 const* path, CFIndex length,
												 Boolean isDirectory);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, FSRef const* reference);
// Copies the path's bytes with a terminating zero byte; false when they do not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
										 CFIndex maxBufferLength);
// The path without a final separator (the root folder stays "/"). The HFS
// style separates the components with colons.
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef component,
											   Boolean isDirectory);
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
// The URL as text: "file://" and the percent-encoded path, with a final "/"
// for a folder.
CFStringRef CFURLGetString(CFURLRef url);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// True, with the reference filled in, exactly when the file or folder exists.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* reference);

// Bundles: a folder with a Contents folder that holds the binary's folder and
// a Resources folder.
// Null when the URL does not name an existing folder.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// The running program's bundle: the folder that holds its executable.
CFBundleRef CFBundleGetMainBundle();
