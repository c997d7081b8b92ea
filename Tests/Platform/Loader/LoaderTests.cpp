/*
 * Checks the loader's image list against the running process. The program is image 0 and holds its
 * own statics. Indexes past the count give null and an empty name. A library opened with dlopen
 * adds one image whose header is the one its symbol maps to and whose name is the path it was
 * opened by.
 */
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "LoaderImages.h"

TEST(LoaderImages, TheProgramIsTheFirstImage)
{
	ASSERT_GE(LoaderGetImageCount(), 1u);
	static int const inProgram = 0;
	EXPECT_EQ(LoaderGetImageHeader(0), LoaderGetHeaderOfImageContaining(&inProgram));
	int const onTheStack = 0;
	EXPECT_EQ(nullptr, LoaderGetHeaderOfImageContaining(&onTheStack));
	EXPECT_NE(std::string::npos, LoaderGetImageName(0).find("loader_tests"));
	EXPECT_EQ(nullptr, LoaderGetImageHeader(LoaderGetImageCount()));
	EXPECT_EQ("", LoaderGetImageName(LoaderGetImageCount()));
}

TEST(LoaderImages, ALoadedLibraryIsListedWithItsPathAndHeader)
{
	std::uint32_t const countBefore = LoaderGetImageCount();
	void* library = dlopen(LOADER_TEST_IMAGE, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(nullptr, library) << dlerror();
	void const* function = dlsym(library, "LoaderTestImageFunction");
	ASSERT_NE(nullptr, function);
	void const* header = LoaderGetHeaderOfImageContaining(function);
	ASSERT_NE(nullptr, header);

	std::uint32_t const count = LoaderGetImageCount();
	EXPECT_EQ(countBefore + 1, count);
	// found stays equal to count when no header matches, so the ASSERT_LT below then fails.
	std::uint32_t found = count;
	for (std::uint32_t i = 0; i < count; ++i)
	{
		if (LoaderGetImageHeader(i) == header)
			found = i;
	}
	ASSERT_LT(found, count);
	EXPECT_EQ(std::string(LOADER_TEST_IMAGE), LoaderGetImageName(found));
	dlclose(library);
}
