// filterhost: runs the filter bundles on image files from the command line.
#include "FilterHostProgram.h"
#include "ProductVersion.h"
#include "ProgramError.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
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

	// A standard descriptor the parent closed would be the next file the program opens,
	// and an image written to standard output would go into it. Each closed one is opened
	// on /dev/null for reading only, so that reading finds nothing and writing fails.
	void OccupyClosedStandardDescriptors()
	{
		for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
			if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
				::open("/dev/null", O_RDONLY); // the lowest free descriptor: this one
	}

	// Every thread allocates from the one arena of the C library. Left to itself, glibc
	// gives a new thread's allocations an arena of their own, reserving 64 MiB of address
	// space for it (up to eight per processor): under an address-space limit (ulimit -v)
	// whether a run succeeds then depends on how many of the filters' worker threads got
	// one, so that a limit can fail where a smaller one succeeds, and the room a filter
	// makes sure of on one thread is not where its workers allocate. With one arena success
	// depends on the limit alone; with two it still does not. The filters allocate little
	// on their workers: Kestrane's focus estimate on eight workers and each filter's run on
	// 12 megapixels take as long with one arena as with glibc's own choice.
	void UseOneAllocationArena()
	{
#ifdef __GLIBC__
		::mallopt(M_ARENA_MAX, 1);
#endif
	}
}

int main(int argc, char** argv)
{
	UseOneAllocationArena();
	OccupyClosedStandardDescriptors();
	Wendale::HostProgram::ProgramContext context(std::cout, std::cerr);
	context.errIsTerminal = ::isatty(STDERR_FILENO) != 0;
	context.environment = [](char const* name) -> char const* { return std::getenv(name); };
	context.programPluginsFolder = ProgramFile(FILTERHOST_PLUGINS_DIR);
	context.version = WENDALE_PRODUCT_VERSION;
	context.onScreenBackend = ProgramFile(std::filesystem::path(FILTERHOST_LIBRARY_DIR) / FILTERHOST_ONSCREEN_BACKEND);
	int const status = Wendale::HostProgram::RunProgram(std::vector<std::string>(argv + 1, argv + argc), context);
	if (status == Wendale::HostProgram::kExitSuccess && !std::cout.flush())
	{
		std::cerr << "filterhost: standard output: cannot write\n";
		return Wendale::HostProgram::kExitFailure;
	}
	return status;
}
