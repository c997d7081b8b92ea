/*
 * Loads the locator test bundle with dlopen, calls the GetLocatedFolders function it exports, and
 * checks the bundle and resources folders it reports against the path the build supplies.
 */
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

TEST(BundleLocator, ABundleFindsItsOwnFoldersWhenLoaded)
{
	void* library = dlopen(LOCATOR_TEST_BUNDLE_BINARY, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, library) << dlerror();
	typedef bool (*XGetLocatedFolders)(char*, char*, unsigned long);
	XGetLocatedFolders const getLocatedFolders =
		reinterpret_cast<XGetLocatedFolders>(dlsym(library, "GetLocatedFolders"));
	ASSERT_NE(nullptr, getLocatedFolders);
	char bundle[4096];
	char resources[4096];
	// One size serves both buffers because they are declared equal; a false return means a folder
	// did not fit or could not be located.
	ASSERT_TRUE(getLocatedFolders(bundle, resources, sizeof(bundle)));
	EXPECT_EQ(std::string(LOCATOR_TEST_BUNDLE), bundle);
	EXPECT_EQ(std::string(LOCATOR_TEST_BUNDLE) + "/Contents/Resources", resources);
	dlclose(library);
}
