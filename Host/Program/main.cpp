// filterhost: runs the filter bundles on image files from the command line.
#include "FilterHostProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
	// A file that comes with the program, FILTERHOST_PLUGINS_DIR or the on-screen backend in
	// FILTERHOST_LIBRARY_DIR, found relative to the program's own folder: in the build, or
	// wherever an installed tree was put. Empty when the program cannot tell where it is.
	std::string ProgramFile(std::filesystem::path const& path)
	{
		std::error_code error;
		std::filesystem::path const program = std::filesystem::read_symlink("/proc/self/exe", error);
		return error ? std::string() : (program.parent_path() / path).lexically_normal().string();
	}
}

int main(int argc, char** argv)
{
	Wendale::HostProgram::ProgramContext context(std::cout, std::cerr);
	context.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
	context.environment = [](char const* name) -> char const* { return std::getenv(name); };
	context.programPluginsFolder = ProgramFile(FILTERHOST_PLUGINS_DIR);
	context.version = FILTERHOST_VERSION;
	context.onScreenBackend = ProgramFile(std::filesystem::path(FILTERHOST_LIBRARY_DIR) / FILTERHOST_ONSCREEN_BACKEND);
	return Wendale::HostProgram::RunProgram(std::vector<std::string>(argv + 1, argv + argc), context);
}
