#pragma once

// Whole programs run as the person at the shell runs them: one command line for
// /bin/sh, its exit status and what it wrote.

#include <string>

namespace Wendale::ImageIOTests
{

	struct ShellResult
	{
		int status = -1; // the exit status; -1 when a signal ended the command
		std::string out;
		std::string err;
	};

	ShellResult RunShellCommand(std::string const& command);

	// The text as one word of a shell command line, whatever it holds.
	std::string ShellWord(std::string const& text);

} // namespace Wendale::ImageIOTests
