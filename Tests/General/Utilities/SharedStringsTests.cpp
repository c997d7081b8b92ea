/*
 * Tests that the missing-camera-list message starts and ends with fixed text, leaving its middle
 * free, and that looking up an unmapped enum value gives an empty string.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "XSharedStrings.h"

TEST(SharedStrings, TheMissingCameraListQuestion)
{
	std::string const text = XSharedStrings::GetErrorStringFromMap(XSharedStrings::kCameraInformationFileNotFound);
	EXPECT_THAT(
		text,
		::testing::StartsWith(
			"The configuration file containing digital camera information couldn't be found. You should contact "));
	EXPECT_THAT(
		text,
		::testing::EndsWith(
			" for assistance. In the meantime, would you like a blank configuration "
			"file to be created to avoid seeing this message in the future? You can replace it when you obtain a valid "
			"information file."));
	// The value is cast from a plain number; the test expects an empty string for it rather than
	// an exception.
	EXPECT_EQ("", XSharedStrings::GetErrorStringFromMap(static_cast<XSharedStrings::XStringEnum>(3)));
}
