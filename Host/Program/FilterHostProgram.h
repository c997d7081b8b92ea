// The host program's commands behind main(): list the installed filters, show a
// filter's about box, run a filter on an image file. Errors end a command with one line
// on the error stream, "filterhost: <file or argument>: <problem>", and a non-zero
// exit status (see ProgramError.h).
#pragma once

#include "PluginCatalogue.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct ProgramContext
	{
		ProgramContext(std::ostream& out, std::ostream& err) : out(out), err(err) {}

		std::ostream& out;
		std::ostream& err;
		bool errIsTerminal = false; // the progress bar is drawn only on a terminal
		EnvironmentLookup environment; // WENDALE_PLUGIN_PATH, XDG_DATA_HOME, HOME
		std::string programPluginsFolder; // the build's plug-in folder, or the installed one
		std::string version;
		std::string onScreenBackend; // the on-screen backend's library, opened to show a window
		std::function<void(int32_t done, int32_t total)> progressObserver; // also told of progress (tests)
	};

	// The arguments after the program's name; answers the exit status.
	int RunProgram(std::vector<std::string> const& arguments, ProgramContext const& context);

} // namespace Wendale::HostProgram
