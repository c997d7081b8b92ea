/*
 * Answers system facts for the Mac build: processor count, operating system version and its flag
 * value, memory sizes, user and volume names, and host bundle and resource paths. Strings from
 * Copy-style toolbox calls go through TakeText, so a query that answers nothing gives an empty
 * text rather than a failure.
 */
#include "XSystemInformation.h"

#include <cstdio>

#include "CoreServices.h"
#include "MStringConversions.h"
#include "XStringConversions.h"

namespace
{
	long long const kBytesInAMegabyte = 1048576;

	// Takes ownership of a string from a Copy-style call, so it is released after conversion; null
	// gives an empty string.
	std::string TakeText(CFStringRef string)
	{
		return string == nullptr ? std::string() : MakeXStringFromCFString(MakeCFRefTakingOwnership(string));
	}
}

unsigned int XSystemInformationProvider::GetNumberOfProcessors()
{
	return static_cast<unsigned int>(MPProcessors());
}

int XProcessor::CheckProcessor()
{
	return 6;
}

bool XProcessor::HasAccelerateVectorLib()
{
	int const kind = CheckProcessor();
	return kind == 1 || kind == 6;
}

long GetOSVersion()
{
	SInt64 version = 0;
	return Gestalt(gestaltSystemVersion, &version) == noErr ? static_cast<long>(version) : 0;
}

long GetOperatingSystemFlagsForVersion(long version)
{
	// The first row the version reaches wins, scanning from newest down: 0x1045 passes 0x1050 by,
	// meets 0x1040 and answers 0x3E0000; anything below 0x1000 answers 0.
	static long const kThresholds[][2] = {{0x1060, 0xFE0000}, {0x1050, 0x7E0000}, {0x1040, 0x3E0000},
										  {0x1030, 0x1E0000}, {0x1020, 0xE0000},  {0x1010, 0x60000},
										  {0x1000, 0x20000}};
	for (auto const& threshold : kThresholds)
	{
		if (version >= threshold[0])
			return threshold[1];
	}
	return 0;
}

long GetCurrentOperatingSystem()
{
	return GetOperatingSystemFlagsForVersion(GetOSVersion());
}

std::string GetFormattedOSVersion()
{
	std::string const nameAndRelease = TakeText(CSCopySystemNameAndRelease());
	return nameAndRelease.empty() ? "Linux 0" : nameAndRelease;
}

std::string FormatMemorySizes(long long physicalBytes, long long logicalBytes)
{
	// Bytes become whole megabytes by truncating division: 2147483648 physical bytes give
	// "RAM:2048MB Physical, ...".
	return "RAM:" + MakeUnlimitedPrecisionStringFrom(physicalBytes / kBytesInAMegabyte) + "MB Physical, " +
		   MakeUnlimitedPrecisionStringFrom(logicalBytes / kBytesInAMegabyte) + "MB Logical";
}

std::string GetTotalPhysicalFreeRAM()
{
	SInt64 size = 0;
	Gestalt(gestaltPhysicalRAMSize, &size);
	long long const physical = size;
	// A failed query leaves the physical size in place.
	Gestalt(gestaltLogicalRAMSize, &size);
	return FormatMemorySizes(physical, size);
}

std::string GetUserName(bool shortName)
{
	return TakeText(CSCopyUserName(shortName));
}

std::string GetSystemVolume()
{
	FSRef systemFolder;
	CFStringRef name = nullptr;
	// The volume name is asked only once the system folder is found; either failure gives an empty
	// text.
	if (FSFindFolder(kOnSystemDisk, kSystemFolderType, kDontCreateFolder, &systemFolder) != noErr ||
		FSGetVolumeName(&systemFolder, &name) != noErr)
		return std::string();
	return TakeText(name);
}

std::string GetDefaultVolume()
{
	return GetSystemVolume();
}

std::string GetPathToHostBundle()
{
	CFBundleRef const host = CFBundleGetMainBundle();
	if (host == nullptr)
		return std::string();
	MSharedCFRef<CFURLRef> const url = MakeCFRefTakingOwnership(CFBundleCopyBundleURL(host));
	return MakeXStringFromCFString(MakeCFRefSharing(CFURLGetString(url.Get())));
}

std::string GetPluginResourcePath(std::string name)
{
	return GetPathToHostBundle() + "../Plug-Ins/Wendale/" + name + "/Contents/Resources";
}

std::string GetApplicationSupportPath(std::string)
{
	return "/Library/Application Support/Wendale/Resources";
}
