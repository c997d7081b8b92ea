#pragma once

#include "CoreFoundation.h"
#include "DebugStr.h"
#include "MacTypes.h"

// The Core Services subset the filters use: recognised folders, system facts
// and the user's name.

// Recognised folders.
enum : SInt16 { kOnSystemDisk = -32768 };

constexpr OSType kPreferencesFolderType = MakeFourCharCode("pref");
constexpr OSType kSystemFolderType = MakeFourCharCode("macs");

constexpr Boolean kDontCreateFolder = false;
constexpr Boolean kCreateFolder = true;

// The environment variable that, when set to a non-empty path, names the
// preferences folder in place of the user's configuration folder.
constexpr char const* kPreferencesFolderVariable = "WENDALE_PREFERENCES_DIR";

// Finds a recognised folder. The preferences folder is the path named by
// kPreferencesFolderVariable, else $XDG_CONFIG_HOME (when absolute), else
// ~/.config; it is answered even when it does not exist yet, unless asked to
// create it. The system folder is the root folder. fnfErr when the folder
// cannot be determined; paramErr for another folder type.
OSErr FSFindFolder(SInt16 volume, OSType folderType, Boolean createFolder, FSRef* foundFolder);

// The name of the volume that holds the file or folder: the folder the file
// system holding it is mounted at.
OSErr FSGetVolumeName(FSRef const* reference, CFStringRef* volumeName);

// System facts.
constexpr OSType gestaltSystemVersion = MakeFourCharCode("sysv");
constexpr OSType gestaltPhysicalRAMSize = MakeFourCharCode("ram ");
constexpr OSType gestaltLogicalRAMSize = MakeFourCharCode("lram");

enum { gestaltUnknownErr = -5550, gestaltUndefSelectorErr = -5551 };

// Answers, for
// - gestaltSystemVersion: the kernel version, binary-coded as major in the
//   high byte (two decimal digits), then minor and patch in one nibble each
//   (capped at 15): 6.1.0 gives 0x0610;
// - gestaltPhysicalRAMSize: the bytes of physical memory;
// - gestaltLogicalRAMSize: the bytes of physical memory and swap space.
// The response is left unchanged when the query fails.
OSErr Gestalt(OSType selector, SInt64* response);

// The operating system's name and release, for example "Linux 6.1.0-18-amd64";
// the caller owns the string. Null when the system does not tell.
CFStringRef CSCopySystemNameAndRelease();

// The current user's login name (short form) or full name; the caller owns
// the string.
CFStringRef CSCopyUserName(Boolean useShortName);

// The number of processors this process may run on (at least 1).
ItemCount MPProcessors();
