/*
 * Checks the Core Services calls. It covers where FSFindFolder puts the preferences folder under
 * different environment variables, and whether it creates that folder. It also checks the system
 * folder and volume name, what Gestalt reports for the system version and memory, and the
 * processor count and user name. Each environment setting is made through a
 * ScopedEnvironmentVariable, whose scope bounds that setting.
 */
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreServices.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"

using namespace Wendale::TestSupport;

namespace
{
	// Takes ownership: converts the string to UTF-8 and then releases it, so pass only Create or
	// Copy results.
	std::string TakeText(CFStringRef string)
	{
		// The largest UTF-8 size, plus one byte for the terminator.
		std::vector<char> buffer(static_cast<std::size_t>(
			CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1));
		bool const converted =
			CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8);
		CFRelease(string);
		return converted ? std::string(buffer.data()) : std::string("(not convertible)");
	}

	bool Exists(std::string const& path)
	{
		struct stat status;
		return stat(path.c_str(), &status) == 0;
	}

	std::string FindPreferences(Boolean create = kDontCreateFolder)
	{
		FSRef folder;
		OSErr const status = FSFindFolder(kOnSystemDisk, kPreferencesFolderType, create, &folder);
		// A failure returns the status as text, so a mismatch shows it in the test output.
		return status == noErr ? folder.path : "error " + std::to_string(status);
	}
}

TEST(CoreServicesFolders, PreferencesFolderFollowsTheEnvironment)
{
	ScopedTemporaryFolder temporary;
	std::string const chosen = temporary.GetPath() + "/chosen";
	std::string const configuration = temporary.GetPath() + "/configuration";
	std::string const home = temporary.GetPath() + "/home";
	{
		ScopedEnvironmentVariable preferences(kPreferencesFolderVariable, chosen.c_str());
		ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", configuration.c_str());
		// The preferences variable wins over XDG_CONFIG_HOME.
		EXPECT_EQ(chosen, FindPreferences());
	}
	// From here on the preferences variable is unset and HOME points into the temporary folder.
	ScopedEnvironmentVariable noPreferences(kPreferencesFolderVariable, nullptr);
	ScopedEnvironmentVariable homeVariable("HOME", home.c_str());
	{
		ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", configuration.c_str());
		// An absolute XDG_CONFIG_HOME is used as it is.
		EXPECT_EQ(configuration, FindPreferences());
	}
	{
		// A relative configuration folder is ignored, as is an unset one.
		ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", "relative/folder");
		EXPECT_EQ(home + "/.config", FindPreferences());
	}
	ScopedEnvironmentVariable xdg("XDG_CONFIG_HOME", nullptr);
	EXPECT_EQ(home + "/.config", FindPreferences());
}

TEST(CoreServicesFolders, AMissingPreferencesFolderIsFoundButOnlyCreatedOnRequest)
{
	ScopedTemporaryFolder temporary;
	// Two levels that do not exist yet.
	std::string const fresh = temporary.GetPath() + "/fresh/account";
	ScopedEnvironmentVariable preferences(kPreferencesFolderVariable, fresh.c_str());
	EXPECT_EQ(fresh, FindPreferences());
	EXPECT_FALSE(Exists(fresh));
	// Only kCreateFolder creates the folder, including its missing parent.
	EXPECT_EQ(fresh, FindPreferences(kCreateFolder));
	EXPECT_TRUE(Exists(fresh));
}

TEST(CoreServicesFolders, OtherFolderTypesAndTheSystemVolume)
{
	FSRef folder;
	// An unsupported folder type gives paramErr.
	EXPECT_EQ(paramErr, FSFindFolder(kOnSystemDisk, MakeFourCharCode("desk"), kDontCreateFolder, &folder));
	ASSERT_EQ(noErr, FSFindFolder(kOnSystemDisk, kSystemFolderType, kDontCreateFolder, &folder));
	EXPECT_EQ("/", folder.path);
	CFStringRef volume = nullptr;
	ASSERT_EQ(noErr, FSGetVolumeName(&folder, &volume));
	EXPECT_EQ("/", TakeText(volume));
}

TEST(CoreServicesFacts, SystemVersionIsTheKernelVersionBinaryCoded)
{
	struct utsname names;
	ASSERT_EQ(0, uname(&names));
	unsigned major = 0, minor = 0, patch = 0;
	// Any text after the three numbers is ignored.
	std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
	SInt64 version = -1;
	ASSERT_EQ(noErr, Gestalt(gestaltSystemVersion, &version));
	// Major goes in two binary-coded decimal digits, and minor and patch are capped at 15 in one
	// digit each: release 6.8.12 gives 0x600 | 0x80 | 0xC = 0x68C.
	EXPECT_EQ(
		static_cast<SInt64>((major / 10 * 16 + major % 10) << 8 | std::min(minor, 15u) << 4 | std::min(patch, 15u)),
		version);
	EXPECT_EQ(std::string("Linux ") + names.release, TakeText(CSCopySystemNameAndRelease()));
}

TEST(CoreServicesFacts, MemorySizesAreWholeByteCounts)
{
	SInt64 physical = 0;
	SInt64 logical = 0;
	ASSERT_EQ(noErr, Gestalt(gestaltPhysicalRAMSize, &physical));
	ASSERT_EQ(noErr, Gestalt(gestaltLogicalRAMSize, &logical));
	// No 32-bit wrap: every machine this runs on has more than 64 MB.
	EXPECT_GT(physical, SInt64(64) << 20);
	// Logical memory counts swap space on top; both come from the kernel's
	// page counts, which may differ by a few reserved pages.
	EXPECT_GT(logical, physical / 2);

	SInt64 untouched = 42;
	EXPECT_EQ(gestaltUndefSelectorErr, Gestalt(MakeFourCharCode("zzzz"), &untouched));
	// An unknown selector leaves the output as it was.
	EXPECT_EQ(42, untouched);
}

TEST(CoreServicesFacts, ProcessorsAndUserName)
{
	// At least one processor, and a non-empty user name with either flag.
	EXPECT_GE(MPProcessors(), 1u);
	EXPECT_FALSE(TakeText(CSCopyUserName(true)).empty());
	EXPECT_FALSE(TakeText(CSCopyUserName(false)).empty());
}
