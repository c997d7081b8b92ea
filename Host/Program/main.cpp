// filterhost: runs the filter bundles on image files from the command line.
#include "FilterHostProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
	Wendale::HostProgram::ProgramContext context(std::cout, std::cerr);
	context.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
	context.environment = [](char const* name) -> char const* { return std::getenv(name); };
	context.buildPluginsFolder = FILTERHOST_BUILD_PLUGINS_DIR;
	context.version = FILTERHOST_VERSION;
	return Wendale::HostProgram::RunProgram(std::vector<std::string>(argv + 1, argv + argc), context);
}
