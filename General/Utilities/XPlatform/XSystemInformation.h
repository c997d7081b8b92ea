#pragma once

#include <string>

// Facts about the machine and the system, read afresh at every call. None of
// them reports an error: a failed query gives 0 or an empty text.

class XSystemInformationProvider
{
public:
	// May be called from any thread.
	static unsigned int GetNumberOfProcessors();
};

class XProcessor
{
public:
	// The processor-kind code of the build: always 6, a kind with the vector library.
	static int CheckProcessor();
	static bool HasAccelerateVectorLib();
};

// The system version, binary-coded (the kernel version on Linux: 6.1.0 gives 0x610).
long GetOSVersion();
// One flag for each desktop release up to the given version, from bit 17 for
// 10.0 (0x1000) to bit 23 for 10.6 (0x1060); 0 below 0x1000.
long GetOperatingSystemFlagsForVersion(long version);
// The flags of the running system's version.
long GetCurrentOperatingSystem();
// The system's name and release, for example "Linux 6.1.0-18-amd64"
// ("Linux 0" when the system does not tell).
std::string GetFormattedOSVersion();
// "RAM:<physical>MB Physical, <logical>MB Logical", the sizes in whole megabytes.
std::string GetTotalPhysicalFreeRAM();
std::string FormatMemorySizes(long long physicalBytes, long long logicalBytes);
// The user's login name (true) or full name (false).
std::string GetUserName(bool shortName);
// The volume that holds the system: the root file system's mount point.
std::string GetSystemVolume();
std::string GetDefaultVolume();
// The URL text of the folder of the running host program.
std::string GetPathToHostBundle();
std::string GetPluginResourcePath(std::string name);
std::string GetApplicationSupportPath(std::string unused);
