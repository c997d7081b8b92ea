// The command line of the host program:
//   filterhost list [--long]
//   filterhost help [<filter> | run]
//   filterhost about <filter>
//   filterhost run <filter> <input> <output> [name=value ...] [options]
//   filterhost --help | --version
// Options of run take their value as the next argument or after '='; "--" ends options.
// --help (-h) after a command asks for its help.
#pragma once

#include "HostImage.h"
#include "ImageFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct CommandLine
	{
		// Usage: none given (the usage lines, and a usage error's status); Unknown: the first
		// argument is no command (refused by the program, which may name a filter it names).
		enum class Command { Usage, Help, RunHelp, FilterHelp, Version, List, About, Run, Unknown };
		Command command = Command::Usage;
		std::string filter;
		std::string input;
		std::string output;
		std::vector<std::string> assignments; // name=value
		std::optional<std::string> replay;
		std::optional<std::string> record;
		std::optional<std::string> selection;
		std::optional<std::string> format; // of the output, in place of its extension's
		std::optional<std::string> maxMegapixels; // as given
		std::uint32_t megapixelLimit = Wendale::ImageIO::kDefaultMaxMegapixels; // the largest input image
		std::optional<std::string> quality; // as given
		int jpegQuality = Wendale::ImageIO::kDefaultJpegQuality;
		bool longList = false; // list --long
		bool defaults = false; // run from the defaults, not the stored settings
		bool dialog = false;
		bool quiet = false;
		bool time = false;
	};

	// The arguments after the program's name; ProgramError (usage) naming the argument at
	// fault.
	CommandLine ParseCommandLine(std::vector<std::string> const& arguments);

	// Words as a shell command line gives them, each quoted where it needs to be
	// (run "test invert" 'my $photo.jpg').
	std::string CommandText(std::vector<std::string> const& words);

	// The usage lines alone; the text of --help, which names the program's own plug-in
	// folder; the help of run.
	std::string UsageText();
	std::string HelpText(std::string const& programPluginsFolder);
	std::string RunHelpText();

} // namespace Wendale::HostProgram
