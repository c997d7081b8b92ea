#pragma once

#include <string>

#include "MSharedCFRef.h"

// User texts to and from platform strings, in the Mac Roman encoding.

// A new platform string from the text's bytes read as Mac Roman.
MSharedCFRef<CFStringRef> MakeCFStringFromXString(std::string const& text);
// The string's Mac Roman bytes; a character without a Mac Roman form becomes
// "?". The reference must hold a string.
std::string MakeXStringFromCFString(MSharedCFRef<CFStringRef> const& string);

// File system paths: their bytes pass through unchanged, whatever they hold.
MSharedCFRef<CFStringRef> MakeCFStringFromFileSystemPath(std::string const& path);
std::string MakeFileSystemPathFromCFString(MSharedCFRef<CFStringRef> const& string);
