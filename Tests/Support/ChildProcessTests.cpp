// The runner the tests start programs with: arguments and environment reach the
// program exactly as given, with no shell to split or expand them, and what the
// program wrote and how it ended come back.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ScopedTemporaryFolder.h"

using namespace Wendale::TestSupport;

namespace
{
	using Wendale::TestSupport::ChildProcess;
	using Wendale::TestSupport::ProgramResult;
	using Wendale::TestSupport::ProgramStart;
	using Wendale::TestSupport::RunProgram;

	TEST(ChildProcess, ArgumentsAndEnvironmentArriveAsGiven)
	{
		ProgramResult const printed =
			RunProgram({{"/usr/bin/printf", "%s|", "two words", "'quoted'", "$HOME", "*", ""}});
		EXPECT_EQ(0, printed.status) << printed.err;
		EXPECT_EQ("two words|'quoted'|$HOME|*||", printed.out);

		// The given variables, after the sanitizers' settings of the test, if any.
		std::string sanitizers;
		for (char const* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
			if (char const* value = std::getenv(name))
				sanitizers += std::string(name) + "=" + value + "\n";
		ProgramResult const environment = RunProgram({{"/usr/bin/env"}, {"A=1", "B=two words"}});
		EXPECT_EQ(sanitizers + "A=1\nB=two words\n", environment.out);
		// A setting the start gives takes the place of the test's.
		ProgramResult const given = RunProgram({{"/usr/bin/env"}, {"ASAN_OPTIONS=given"}});
		EXPECT_EQ(given.out.find("ASAN_OPTIONS="), given.out.rfind("ASAN_OPTIONS=")) << given.out;
		EXPECT_NE(std::string::npos, given.out.find("ASAN_OPTIONS=given\n")) << given.out;
		ProgramResult const inherited = RunProgram({{"/usr/bin/env"}, {"WENDALE_CHILD_TEST=yes"}, true});
		EXPECT_NE(std::string::npos, inherited.out.find("\nWENDALE_CHILD_TEST=yes\n")) << inherited.out;
		EXPECT_GT(inherited.out.size(), std::string("WENDALE_CHILD_TEST=yes\n").size());
	}

	TEST(ChildProcess, StreamsFolderLimitsAndTheEnd)
	{
		ScopedTemporaryFolder const folder;
		auto const path = [&folder](std::string const& name) { return folder.GetPath() + "/" + name; };

		// A large input is written while the output is read: neither side waits on a full pipe.
		ProgramStart cat({"/bin/cat"});
		cat.pipeStandardInput = true;
		ChildProcess copy(cat);
		std::vector<uint8_t> const bytes(1 << 20, 'x');
		copy.WriteInputAndClose(bytes);
		EXPECT_EQ(0, copy.Wait());
		EXPECT_EQ(bytes.size(), copy.Output().size());

		ProgramStart where({"/bin/pwd"});
		where.workingFolder = folder.GetPath();
		where.standardOutputFile = path("pwd.txt");
		EXPECT_EQ(0, RunProgram(where).status);
		EXPECT_TRUE(std::filesystem::file_size(path("pwd.txt")) > 0);

		// Errors and the exit status; a file-size limit ends the writer with SIGXFSZ.
		ProgramResult const missing = RunProgram({{"/bin/ls", path("nothing")}});
		EXPECT_EQ(2, missing.status);
		EXPECT_NE(std::string::npos, missing.err.find("nothing"));
		ProgramStart limited({"/bin/dd", "if=/dev/zero", "of=" + path("big"), "bs=4096", "count=16"});
		limited.limits.emplace_back(RLIMIT_FSIZE, 8192);
		ProgramResult const stopped = RunProgram(limited);
		EXPECT_EQ(-1, stopped.status);
		EXPECT_EQ(SIGXFSZ, stopped.signal);

		ChildProcess sleeper(ProgramStart({"/bin/sleep", "30"}));
		EXPECT_EQ(-2, sleeper.WaitAtMost(std::chrono::milliseconds(50)));
		EXPECT_EQ(SIGKILL, sleeper.EndSignal());

		EXPECT_THROW(ChildProcess(ProgramStart({path("no-such-program")})), std::runtime_error);
	}
}
