/*
 * Runs the same launch checks with an opener script written by RecordingOpener. The script lives
 * in a temporary folder, writes its argument count and then each argument on its own line to a
 * record file, and exits with a given status. The opener variable points at it for the object's
 * lifetime.
 */
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "InternetConfig.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"

namespace
{
	// An opener program that records its arguments, one per line, and exits
	// with the given status.
	class RecordingOpener
	{
	public:
		// Members are built in declaration order, so _folder exists before its path is used for
		// _program and _record, and the variable is set last.
		explicit RecordingOpener(int exitStatus)
			: _program(_folder.GetPath() + "/opener"), _record(_folder.GetPath() + "/record"),
			  _variable(kURLOpenerVariable, _program.c_str())
		{
			std::ofstream script(_program);
			// printf '%s\n' writes each argument literally, so quotes and metacharacters in the
			// address reach the record unchanged.
			script << "#!/bin/sh\n"
				<< "printf '%s\\n' \"$#\" > '" << _record << "'\n"
				<< "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" << _record << "'; done\n"
				<< "exit " << exitStatus << "\n";
			script.close();
			// Without the execute bit the launch would fail.
			chmod(_program.c_str(), 0755);
		}

		std::string GetRecord() const
		{
			// Reads the whole record written by the last run.
			std::ifstream record(_record);
			std::ostringstream text;
			text << record.rdbuf();
			return text.str();
		}

	private:
		ScopedTemporaryFolder _folder;
		std::string _program;
		std::string _record;
		// Declared last, so it is destroyed before _folder.
		ScopedEnvironmentVariable _variable;
	};

	OSStatus Launch(std::string const& address, long start, long end)
	{
		ICInstance instance = nullptr;
		EXPECT_EQ(noErr, ICStart(&instance, MakeFourCharCode("????")));
		// An empty Pascal string, meaning no hint.
		unsigned char const noHint[] = { 0 };
		OSStatus const status = ICLaunchURL(instance, noHint, address.data(), static_cast<long>(address.size()),
			&start, &end);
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
	RecordingOpener opener(0);
	std::string const address = "http://reports.example/bugreport/report.cgi?prod=Kestrane V2&msg=it's \"odd\";"
		" $(touch x) `id` | cat & * ?";
	EXPECT_EQ(noErr, Launch(address));
	EXPECT_EQ("1\n" + address + "\n", opener.GetRecord());
}

TEST(InternetConfigLaunch, OnlyTheSelectionIsOpened)
{
	RecordingOpener opener(0);
	EXPECT_EQ(noErr, Launch("xxhttp://a.example/yy", 2, 19));
	EXPECT_EQ("1\nhttp://a.example/\n", opener.GetRecord());
	// An empty selection, an end past the text and an embedded NUL give icNoURLErr.
	EXPECT_EQ(icNoURLErr, Launch("abc", 2, 2));
	EXPECT_EQ(icNoURLErr, Launch("abc", 0, 4));
	EXPECT_EQ(icNoURLErr, Launch(std::string("a\0b", 3)));
}

TEST(InternetConfigLaunch, AnOpenerThatFailsOrIsMissingIsAFailedLaunch)
{
	{
		// The opener records its argument but exits with status 3, which must count as a failure.
		RecordingOpener opener(3);
		EXPECT_NE(noErr, Launch("http://a.example/"));
		EXPECT_EQ("1\nhttp://a.example/\n", opener.GetRecord());
	}
	ScopedTemporaryFolder temporary;
	std::string const missing = temporary.GetPath() + "/no-such-opener";
	ScopedEnvironmentVariable variable(kURLOpenerVariable, missing.c_str());
	EXPECT_NE(noErr, Launch("http://a.example/"));
}
