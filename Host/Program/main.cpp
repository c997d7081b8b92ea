// filterhost: runs the filter bundles on image files from the command line.
#include "FilterHostProgram.h"
#include "ProgramError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

	// A standard descriptor the parent closed would be the next file the program opens,
	// and an image written to standard output would go into it. Each closed one is opened
	// on /dev/null for reading only, so that reading finds nothing and writing fails.
	void OccupyClosedStandardDescriptors()
	{
		for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
			if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
				::open("/dev/null", O_RDONLY); // the lowest free descriptor: this one
	}
}

int main(int argc, char** argv)
{
	OccupyClosedStandardDescriptors();
	Wendale::HostProgram::ProgramContext context(std::cout, std::cerr);
	context.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
	context.environment = [](char const* name) -> char const* { return std::getenv(name); };
	context.buildPluginsFolder = FILTERHOST_BUILD_PLUGINS_DIR;
	context.version = FILTERHOST_VERSION;
	context.onScreenBackend = OnScreenBackendLibrary();
	int const status = Wendale::HostProgram::RunProgram(std::vector<std::string>(argv + 1, argv + argc), context);
	if (status == Wendale::HostProgram::kExitSuccess && !std::cout.flush())
	{
		std::cerr << "filterhost: standard output: cannot write\n";
		return Wendale::HostProgram::kExitFailure;
	}
	return status;
}
