/*
 * Runs one command line through /bin/sh with popen, reading its standard output from the pipe
 * while its standard error is redirected into a temporary file that is read back and removed after
 * the shell exits. ShellWord single-quotes that file's path so it stays one shell word.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace Wendale::ImageIOTests
{

	ShellResult RunShellCommand(std::string const& command)
	{
		// Standard error goes to a file of its own while standard output is read.
		std::string errorPath = std::filesystem::temp_directory_path().string() + "/wendale-shell-error-XXXXXX";
		int const errorFile = ::mkstemp(errorPath.data());
		if (errorFile < 0)
			throw std::runtime_error("no temporary file for standard error");
		::close(errorFile);
		// The braces make the redirection cover every command in the line. The newline before the
		// closing brace keeps a trailing comment or a command with no final separator from
		// swallowing the brace.
		FILE* const pipe = ::popen(("{ " + command + "\n} 2>" + ShellWord(errorPath)).c_str(), "r");
		if (pipe == nullptr)
		{
			::unlink(errorPath.c_str());
			throw std::runtime_error("cannot start /bin/sh");
		}
		ShellResult result;
		char buffer[4096];
		for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
			result.out.append(buffer, got);
		int const status = ::pclose(pipe);
		result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		std::ostringstream error;
		// The error file is read only after pclose, when the shell has finished writing it.
		error << std::ifstream(errorPath).rdbuf();
		result.err = error.str();
		::unlink(errorPath.c_str());
		return result;
	}

	std::string ShellWord(std::string const& text)
	{
		std::string word = "'";
		for (char c : text)
			word += c == '\'' ? std::string("'\\''") : std::string(1, c);
		return word + "'";
	}

} // namespace Wendale::ImageIOTests
