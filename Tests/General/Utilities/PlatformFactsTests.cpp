/*
 * Covers the platform layer: MSharedCFRef reference counting, Mac Roman and file-system string
 * conversions, operating system, memory and processor facts, and bundle location from a binary's
 * path. It also checks that XWebBrowser hands an address to the URL opener. Counts are read with
 * CFGetRetainCount, so each step shows exactly which operations retain or release.
 */
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CoreServices.h"
#include "MOSStatusException.h"
#include "MSharedCFRef.h"
#include "MSharedLibraryBundleLocator.h"
#include "MStringConversions.h"
#include "RecordingURLOpener.h"
#include "ScopedTemporaryFolder.h"
#include "XSystemInformation.h"
#include "XWebBrowser.h"

using namespace Wendale::TestSupport;

namespace
{
	// Returns a string the caller owns with one reference.
	CFStringRef MakeString(char const* text)
	{
		return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
	}
}

TEST(SharedCFRef, OwnsOneReferenceCount)
{
	CFStringRef const string = MakeString("text");
	{
		// Taking ownership adopts the creation reference without retaining; copying retains, while
		// self-assignment and assigning the same object change nothing.
		MSharedCFRef<CFStringRef> owner = MakeCFRefTakingOwnership(string);
		EXPECT_EQ(1, CFGetRetainCount(string));
		MSharedCFRef<CFStringRef> copy(owner);
		EXPECT_EQ(2, CFGetRetainCount(string));
		MSharedCFRef<CFStringRef>& alias = copy;
		copy = alias;
		copy = owner;
		EXPECT_EQ(2, CFGetRetainCount(string));
		MSharedCFRef<CFStringRef> sharing = MakeCFRefSharing(string);
		EXPECT_EQ(3, CFGetRetainCount(string));
		EXPECT_EQ(string, sharing.Get());
		// The three wrappers release three references at the closing brace; this extra retain
		// keeps the string alive for the count check, and CFRelease below frees it.
		CFRetain(string);
	}
	EXPECT_EQ(1, CFGetRetainCount(string));
	CFRelease(string);
}

TEST(SharedCFRef, AnEmptyReferenceCanBeAssignedButNotReadOrCopied)
{
	MSharedCFRef<CFStringRef> empty;
	// An empty reference asserts when read or copied, but it can be assigned into, and assigning
	// an empty one releases what it held.
	EXPECT_THROW(empty.Get(), XAssertionFailedException);
	EXPECT_THROW(MSharedCFRef<CFStringRef> copy(empty), XAssertionFailedException);
	CFStringRef const string = MakeString("text");
	MSharedCFRef<CFStringRef> const owner = MakeCFRefTakingOwnership(string);
	empty = owner;
	EXPECT_EQ(2, CFGetRetainCount(string));
	empty = MSharedCFRef<CFStringRef>();
	EXPECT_EQ(1, CFGetRetainCount(string));
	EXPECT_EQ(nullptr, MSharedCFRef<CFStringRef>::SafeRetain(nullptr));
}

TEST(StringConversions, UserTextsTravelAsMacRoman)
{
	EXPECT_EQ("", MakeXStringFromCFString(MakeCFStringFromXString("")));
	std::string upperHalf;
	for (int byte = 128; byte < 256; ++byte)
		upperHalf.push_back(static_cast<char>(byte));
	// All 128 bytes above 127 must survive a trip through a CFString, which holds only if the
	// texts are converted as Mac Roman.
	EXPECT_EQ(upperHalf, MakeXStringFromCFString(MakeCFStringFromXString(upperHalf)));

	// A string made elsewhere: a long text comes back whole, characters without
	// a Mac Roman form as question marks.
	std::string const longText(1000, 'a');
	EXPECT_EQ(longText + "\x8E?", MakeXStringFromCFString(MakeCFRefTakingOwnership(
									  MakeString((longText + "\xC3\xA9\xE4\xB8\xAD").c_str()))));
	EXPECT_THROW(MakeXStringFromCFString(MSharedCFRef<CFStringRef>()), XAssertionFailedException);
}

TEST(StringConversions, FileSystemPathsPassThroughUnchanged)
{
	// Paths go through unchanged, even bytes that are not valid UTF-8, because they do not take
	// the Mac Roman route.
	std::string const path = "/home/caf\xC3\xA9/\xFF\xFE name";
	EXPECT_EQ(path, MakeFileSystemPathFromCFString(MakeCFStringFromFileSystemPath(path)));
}

TEST(PlatformFacts, OperatingSystemTexts)
{
	// The current flags must be those computed for the version Gestalt reports; a version below
	// 0x1000 maps to no flags at all.
	EXPECT_THAT(GetFormattedOSVersion(), ::testing::StartsWith("Linux "));
	SInt64 version = 0;
	Gestalt(gestaltSystemVersion, &version);
	EXPECT_EQ(version, GetOSVersion());
	EXPECT_EQ(GetOperatingSystemFlagsForVersion(GetOSVersion()), GetCurrentOperatingSystem());

	EXPECT_EQ(0x3E0000, GetOperatingSystemFlagsForVersion(0x104B));
	EXPECT_EQ(0xFE0000, GetOperatingSystemFlagsForVersion(0x1062));
	EXPECT_EQ(0x20000, GetOperatingSystemFlagsForVersion(0x1000));
	EXPECT_EQ(0, GetOperatingSystemFlagsForVersion(0xFFF));
}

TEST(PlatformFacts, MemorySizesInWholeMegabytesWithoutWrapping)
{
	// Bytes are cut down to whole megabytes, so 1048575 bytes shows as 0MB, and 12 GiB still shows
	// 12288MB because 64-bit values are passed in.
	EXPECT_EQ("RAM:1024MB Physical, 1024MB Logical", FormatMemorySizes(1LL << 30, 1LL << 30));
	EXPECT_EQ("RAM:8192MB Physical, 12288MB Logical", FormatMemorySizes(8LL << 30, 12LL << 30));
	EXPECT_EQ("RAM:0MB Physical, 1MB Logical", FormatMemorySizes(1048575, 1048576));
	EXPECT_THAT(GetTotalPhysicalFreeRAM(),
				::testing::MatchesRegex("RAM:[1-9][0-9]*MB Physical, [1-9][0-9]*MB Logical"));
}

TEST(PlatformFacts, ProcessorsUserAndVolumes)
{
	EXPECT_GE(XSystemInformationProvider::GetNumberOfProcessors(), 1u);
	EXPECT_EQ(6, XProcessor::CheckProcessor());
	EXPECT_TRUE(XProcessor::HasAccelerateVectorLib());
	EXPECT_FALSE(GetUserName(true).empty());
	EXPECT_EQ("/", GetSystemVolume());
	EXPECT_EQ(GetSystemVolume(), GetDefaultVolume());
	// The plug-in resource path is built from the host bundle's file URL plus a relative path, so
	// the two must agree.
	EXPECT_THAT(GetPathToHostBundle(), ::testing::StartsWith("file:///"));
	EXPECT_EQ(GetPathToHostBundle() + "../Plug-Ins/Wendale/X.plugin/Contents/Resources",
			  GetPluginResourcePath("X.plugin"));
}

// Only the folders are made, not the binary itself; the bundle is found three levels above
// Contents/Linux/X, and the locator must hand back that very bundle object.
TEST(BundleLocation, TheBundleFolderLiesThreeLevelsAboveItsBinary)
{
	ScopedTemporaryFolder temporary;
	std::string const bundle = temporary.GetPath() + "/X.plugin";
	std::filesystem::create_directories(bundle + "/Contents/Linux");
	MSharedCFRef<CFBundleRef> const found =
		_CFXBundleCreateFromImageName(kCFAllocatorDefault, (bundle + "/Contents/Linux/X").c_str());
	MSharedCFRef<CFURLRef> const url = MakeCFRefTakingOwnership(CFBundleCopyBundleURL(found.Get()));
	MSharedCFRef<CFStringRef> const path =
		MakeCFRefTakingOwnership(CFURLCopyFileSystemPath(url.Get(), kCFURLPOSIXPathStyle));
	EXPECT_EQ(bundle, MakeFileSystemPathFromCFString(path));
	EXPECT_EQ(found.Get(), MSharedLibraryBundleLocator::GetSharedLibraryBundleLocator().GetBundleRef().Get());
}

TEST(BundleLocation, AMissingBundleFolderCannotBeLoaded)
{
	try
	{
		_CFXBundleCreateFromImageName(kCFAllocatorDefault, "/no/such/Y.plugin/Contents/Linux/Y");
		ADD_FAILURE() << "no error raised";
	}
	catch (MOSStatusException const& error)
	{
		// Failing to load is a status error with this code and not a bug.
		EXPECT_EQ(151203, error.GetStatus());
		EXPECT_FALSE(error.IsABugIfItReachesTopLevelHandler());
	}
}

TEST(WebBrowser, TheOpenerReceivesTheAddressUnchanged)
{
	std::string const address = "http://reports.example/bugreport/report.cgi?prod=Testfilter V2&msg=a\r\nb;$(id)";
	{
		// An opener made with 0 succeeds and records the address byte for byte, line breaks and
		// shell characters included; one made with 1 makes OpenURL return false.
		RecordingURLOpener opener(0);
		EXPECT_TRUE(XWebBrowser().OpenURL(address));
		EXPECT_EQ("1\n" + address + "\n", opener.GetRecord());
	}
	RecordingURLOpener failing(1);
	EXPECT_FALSE(XWebBrowser().OpenURL(address));
}
