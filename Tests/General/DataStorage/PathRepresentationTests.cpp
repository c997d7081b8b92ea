/*
 * Checks how XPathRepresentation builds folders and file paths under the user's preferences
 * folder, which the fixture points at a not yet existing folder inside a fresh temporary folder.
 * Recognized locations map to fixed subfolders, write factories create missing folders closed to
 * other users, and read factories only return paths to files that exist. The remaining tests cover
 * joining path text split by a separator, full POSIX and HFS forms, and parent folders.
 */
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "PreferencesFolderFixture.h"
#include "XException.h"
#include "XPathRepresentation.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XPathRepresentation Path;

	std::string GetFolderOf(Path::XRecognizedSpecialLocations location)
	{
		return Path::ManufactureAtRecognizedLocation(location)->GetFolderInPOSIXRepresentation();
	}

	mode_t GetPermissions(std::string const& path)
	{
		struct stat status;
		stat(path.c_str(), &status);
		// The mask keeps the permission, set-id and sticky bits and drops the file type bits.
		return status.st_mode & 07777;
	}
}

class PathRepresentation : public PreferencesFolderFixture
{
};

TEST_F(PathRepresentation, SettingsFoldersLieUnderThePreferencesFolder)
{
	EXPECT_EQ(GetPreferences(), GetFolderOf(Path::kPreferencesFolder));
	EXPECT_EQ(GetPreferences() + "/Wendale V2/Common", GetFolderOf(Path::kCommonSettingsFolder));
	EXPECT_EQ(GetPreferences() + "/Wendale V2/Testfilter V2", GetFolderOf(Path::kProductSettingsFolder));
	// Naming the four locations must leave the disk untouched, as the next check confirms.
	EXPECT_EQ(GetPreferences() + "/Wendale V2", GetFolderOf(Path::kMakerSettingsFolder));
	// Naming a location creates nothing.
	EXPECT_FALSE(Exists(GetPreferences()));
}

TEST_F(PathRepresentation, UnknownLocationsAndTheMissingBundleFailAssertions)
{
	// The test program is not a bundle, so no bundle was located when it loaded.
	for (int location : {-1, 0, 5, 6, 7})
	{
		EXPECT_THROW(Path::ManufactureAtRecognizedLocation(static_cast<Path::XRecognizedSpecialLocations>(location)),
					 XAssertionFailedException)
			<< location;
	}
}

TEST_F(PathRepresentation, TheWriteFactoryCreatesTheMissingFolders)
{
	// With a umask of 022 a plain mkdir would give 0755, so the 0700 checks below show the factory
	// restricts the mode itself; the old mask is restored at once.
	mode_t const previousMask = umask(022);
	boost::shared_ptr<Path> const path =
		Path::ManufactureForWriteAtRecognizedLocationWithFileName(Path::kProductSettingsFolder, "Settings");
	umask(previousMask);
	ASSERT_TRUE(path);
	EXPECT_EQ(GetProductFolder() + "/Settings", path->GetFullPathForSTDIOFunction());
	EXPECT_TRUE(path->FolderExists());
	// The folders are made but the file itself is not created.
	EXPECT_FALSE(path->FileExists());
	// Closed to others.
	EXPECT_EQ(0700u, GetPermissions(GetPreferences()));
	EXPECT_EQ(0700u, GetPermissions(GetPreferences() + "/Wendale V2"));
	EXPECT_EQ(0700u, GetPermissions(GetProductFolder()));
}

TEST_F(PathRepresentation, TheReadFactoryFindsOnlyExistingFilesAndCreatesNothing)
{
	// A missing file gives a null path, and the failed lookup must not create the preferences
	// folder.
	EXPECT_FALSE(Path::ManufactureForReadAtRecognizedLocationWithFileName(Path::kCommonSettingsFolder, "List"));
	EXPECT_FALSE(Exists(GetPreferences()));

	Path::ManufactureForWriteAtRecognizedLocationWithPOSIXPartAndFileName(Path::kCommonSettingsFolder, "a/b", "x");
	WriteFile(GetPreferences() + "/Wendale V2/Common/a/b/x", "");
	// The POSIX part is given with extra separators; empty components are dropped, so it matches
	// the folder a/b made above.
	boost::shared_ptr<Path> const found = Path::ManufactureForReadAtRecognizedLocationWithPOSIXPartAndFileName(
		Path::kCommonSettingsFolder, "/a//b/", "x");
	ASSERT_TRUE(found);
	EXPECT_EQ(GetPreferences() + "/Wendale V2/Common/a/b/x", found->GetFullPathInPOSIXRepresentation());
}

TEST_F(PathRepresentation, PathsAreAppendedComponentByComponent)
{
	boost::shared_ptr<Path> const base = Path::ManufactureAtRecognizedLocation(Path::kPreferencesFolder);
	EXPECT_EQ(GetPreferences() + "/a/b", base->GetWithPOSIXPathAppended("/a//b/")->GetFolderInPOSIXRepresentation());
	// A path made only of separators has no components and adds nothing.
	EXPECT_EQ(GetPreferences(), base->GetWithPOSIXPathAppended("///")->GetFolderInPOSIXRepresentation());
	EXPECT_EQ(GetPreferences() + "/p/q",
			  base->GetWithPathAppendedWhereSeparatorIs(":p::q", ':')->GetFolderInPOSIXRepresentation());
	EXPECT_EQ((std::vector<std::string>{"a", "b"}), Path::SplitInToComponentsWithSeparator("/a//b/", '/'));
	EXPECT_TRUE(Path::SplitInToComponentsWithSeparator("", '/').empty());
}

TEST_F(PathRepresentation, FullPathsParentsAndFileNames)
{
	boost::shared_ptr<Path> const folder =
		Path::ManufactureAtRecognizedLocationWithPOSIXPath(Path::kPreferencesFolder, "p/q");
	EXPECT_FALSE(folder->HasFileName());
	EXPECT_EQ(GetPreferences() + "/p/q", folder->GetFullPathInPOSIXRepresentation());
	// Asking about a file on a path without a file name fails an assertion.
	EXPECT_THROW(folder->FileExists(), XAssertionFailedException);

	folder->SetFileName("x");
	EXPECT_EQ("x", *folder->GetFilesName());
	EXPECT_EQ(GetPreferences() + "/p/q/x", folder->GetFullPathInPOSIXRepresentation());
	// The HFS form is built here by dropping the leading slash and turning each slash into a
	// colon.
	std::string hfs = GetPreferences().substr(1) + "/p/q/x";
	std::replace(hfs.begin(), hfs.end(), '/', ':');
	EXPECT_EQ(hfs, folder->GetFullPathInHFSRepresentation());
	// The parent drops both the file name and the last folder, q.
	boost::shared_ptr<Path> const parent = folder->GetParentFolder();
	EXPECT_FALSE(parent->HasFileName());
	EXPECT_EQ(GetPreferences() + "/p", parent->GetFullPathInPOSIXRepresentation());
	EXPECT_FALSE(folder->GetWithPOSIXPathAppended("r")->HasFileName());
}
