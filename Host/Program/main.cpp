// filterhost: runs the filter bundles on image files from the command line.
#include "FilterHostProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
	// The on-screen backend's library lies next to the program (in the build and
	// where it is installed); empty when the program cannot tell where it is.
	std::string OnScreenBackendLibrary()
	{
		std::error_code error;
		std::filesystem::path const program = std::filesystem::read_symlink("/proc/self/exe", error);
		return error ? std::string() : (program.parent_path() / FILTERHOST_ONSCREEN_BACKEND).string();
	}
}

int main(int argc, char** argv)
{
	Wendale::HostProgram::ProgramContext context(std::cout, std::cerr);
	context.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
	context.environment = [](char const* name) -> char const* { return std::getenv(name); };
	context.buildPluginsFolder = FILTERHOST_BUILD_PLUGINS_DIR;
	context.version = FILTERHOST_VERSION;
	context.onScreenBackend = OnScreenBackendLibrary();
	return Wendale::HostProgram::RunProgram(std::vector<std::string>(argv + 1, argv + argc), context);
}
