// The command line of the host program:
//   filterhost list
//   filterhost about <filter>
//   filterhost run <filter> <input> <output> [key=value ...] [options]
//   filterhost --help | --version
// Options of run take their value as the next argument or after '='; "--" ends options.
#ifndef WENDALE_FILTERHOST_COMMAND_LINE_H
#define WENDALE_FILTERHOST_COMMAND_LINE_H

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
		enum class Command { Help, Version, List, About, Run };
		Command command = Command::Help;
		std::string filter;
		std::string input;
		std::string output;
		std::vector<std::string> assignments; // key=value
		std::optional<std::string> replay;
		std::optional<std::string> record;
		std::optional<std::string> selection;
		std::optional<std::string> format; // of the output, in place of its extension's
		std::optional<std::string> maxMegapixels; // as given
		std::uint32_t megapixelLimit = Wendale::ImageIO::kDefaultMaxMegapixels; // the largest input image
		std::optional<std::string> quality; // as given
		int jpegQuality = Wendale::ImageIO::kDefaultJpegQuality;
		bool dialog = false;
		bool quiet = false;
		bool time = false;
	};

	// The arguments after the program's name; ProgramError (usage) naming the argument at
	// fault.
	CommandLine ParseCommandLine(std::vector<std::string> const& arguments);

	// The text of --help; the program's own plug-in folder is named in it.
	std::string HelpText(std::string const& programPluginsFolder);

} // namespace Wendale::HostProgram

#endif
