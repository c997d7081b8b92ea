#include "InputFile.h"

#include "ImageFileError.h"
#include "UnnamedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Wendale::HostProgram
{

	using Wendale::ImageIO::ImageFileError;

	InputFile::InputFile(std::string const& path) : name(NameOf(path)), readable(path)
	{
		// A named pipe is opened the usual way, waiting for its writer; anything else without
		// blocking (a device could wait forever), to be looked at first.
		struct stat named
		{
		};
		bool const namedPipe = path != "-" && ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
		int const source =
			path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (namedPipe ? 0 : O_NONBLOCK));
		if (source < 0)
			throw ImageFileError(name, std::string("cannot open: ") + std::strerror(errno));
		struct stat status
		{
		};
		int const statResult = ::fstat(source, &status);
		bool const stream = statResult == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
		std::string problem;
		if (statResult != 0)
			problem = std::string("cannot read: ") + std::strerror(errno);
		else if (S_ISDIR(status.st_mode))
			problem = "is a folder, not an image file";
		else if (path == "-" && ::isatty(source))
			problem = "is a terminal: give an image file or pipe one in";
		else if (!S_ISREG(status.st_mode) && !stream)
			problem = "not a regular file";
		if (problem.empty() && stream)
		{
			try
			{
				if (source != STDIN_FILENO)
					::fcntl(source, F_SETFL, ::fcntl(source, F_GETFL) & ~O_NONBLOCK);
				copy = std::make_unique<UnnamedFile>(name);
				CopyAll(source, copy->Descriptor(), name, kLargestStream);
				readable = copy->Path();
			}
			catch (...)
			{
				if (source != STDIN_FILENO)
					::close(source);
				throw;
			}
		}
		if (path == "-" && problem.empty() && !stream)
			readable = "/proc/self/fd/0"; // a file given as standard input: read in place
		if (source != STDIN_FILENO)
			::close(source);
		if (!problem.empty())
			throw ImageFileError(name, problem);
	}

	InputFile::~InputFile() = default;

} // namespace Wendale::HostProgram
