/*
 * Checks that ICLaunchURL hands the selected part of a text to the opener program unchanged and as
 * one argument, and that it reports failure when the opener fails or is missing;
 * RecordingURLOpener provides the opener and its record.
 */
#include <string>

#include <gtest/gtest.h>

#include "InternetConfig.h"
#include "RecordingURLOpener.h"

using namespace Wendale::TestSupport;

namespace
{
	OSStatus Launch(std::string const& address, long start, long end)
	{
		ICInstance instance = nullptr;
		EXPECT_EQ(noErr, ICStart(&instance, MakeFourCharCode("????")));
		// An empty Pascal string, meaning no hint.
		unsigned char const noHint[] = {0};
		// start and end select the part of the text to open.
		OSStatus const status =
			ICLaunchURL(instance, noHint, address.data(), static_cast<long>(address.size()), &start, &end);
		ICStop(instance);
		return status;
	}

	OSStatus Launch(std::string const& address)
	{
		return Launch(address, 0, static_cast<long>(address.size()));
	}
}

TEST(InternetConfigLaunch, TheOpenerReceivesTheAddressAsOneArgumentUnchanged)
{
	RecordingURLOpener opener(0);
	// Shell metacharacters and quotes must reach the opener unchanged, as one argument.
	std::string const address = "http://reports.example/bugreport/report.cgi?prod=Kestrane V2&msg=it's \"odd\";"
								" $(touch x) `id` | cat & * ?";
	EXPECT_EQ(noErr, Launch(address));
	EXPECT_EQ("1\n" + address + "\n", opener.GetRecord());
}

TEST(InternetConfigLaunch, OnlyTheSelectionIsOpened)
{
	RecordingURLOpener opener(0);
	EXPECT_EQ(noErr, Launch("xxhttp://a.example/yy", 2, 19));
	EXPECT_EQ("1\nhttp://a.example/\n", opener.GetRecord());
	// An empty selection, an end past the text and an embedded NUL all give icNoURLErr.
	EXPECT_EQ(icNoURLErr, Launch("abc", 2, 2));
	EXPECT_EQ(icNoURLErr, Launch("abc", 0, 4));
	EXPECT_EQ(icNoURLErr, Launch(std::string("a\0b", 3)));
}

TEST(InternetConfigLaunch, AnOpenerThatFailsOrIsMissingIsAFailedLaunch)
{
	{
		// The opener runs and records its argument but exits with status 3.
		RecordingURLOpener opener(3);
		EXPECT_NE(noErr, Launch("http://a.example/"));
		EXPECT_EQ("1\nhttp://a.example/\n", opener.GetRecord());
	}
	ScopedTemporaryFolder temporary;
	std::string const missing = temporary.GetPath() + "/no-such-opener";
	ScopedEnvironmentVariable variable(kURLOpenerVariable, missing.c_str());
	EXPECT_NE(noErr, Launch("http://a.example/"));
}
