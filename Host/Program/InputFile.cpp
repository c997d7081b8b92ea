#include "InputFile.h"

#include "ImageFileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::ImageIO::ImageFileError;

		std::string TemporaryFolder()
		{
			char const* folder = std::getenv("TMPDIR");
			return folder && *folder == '/' ? folder : "/tmp";
		}

		// A file with no name, open for reading and writing.
		int AnonymousFile(std::string const& name)
		{
			std::string const folder = TemporaryFolder();
			int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
			if (fd >= 0)
				return fd;
			// A file system without unnamed files: a named one, unlinked at once.
			std::string pattern = folder + "/filterhost-XXXXXX";
			fd = ::mkostemp(pattern.data(), O_CLOEXEC);
			if (fd < 0)
				throw ImageFileError(name, "cannot copy the stream into a temporary file in " + folder + ": " +
											   std::strerror(errno));
			::unlink(pattern.c_str());
			return fd;
		}

		void CopyStream(int from, int to, std::string const& name)
		{
			std::vector<char> buffer(1 << 20);
			std::uint64_t total = 0;
			for (;;)
			{
				ssize_t const got = ::read(from, buffer.data(), buffer.size());
				if (got < 0 && errno == EINTR)
					continue;
				if (got < 0)
					throw ImageFileError(name, std::string("cannot read: ") + std::strerror(errno));
				if (got == 0)
					return;
				total += static_cast<std::uint64_t>(got);
				if (total > InputFile::kLargestStream)
					throw ImageFileError(name, "more than " + std::to_string(InputFile::kLargestStream >> 30) +
												   " GiB: not an image the host can hold");
				for (ssize_t written = 0; written < got;)
				{
					ssize_t const put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
					if (put < 0 && errno == EINTR)
						continue;
					if (put < 0)
						throw ImageFileError(name, std::string("cannot copy the stream into a temporary file: ") +
													   std::strerror(errno));
					written += put;
				}
			}
		}

	} // namespace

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
				copy = AnonymousFile(name);
				CopyStream(source, copy, name);
				readable = "/proc/self/fd/" + std::to_string(copy);
			}
			catch (...)
			{
				if (copy >= 0)
					::close(copy);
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

	InputFile::~InputFile()
	{
		if (copy >= 0)
			::close(copy);
	}

} // namespace Wendale::HostProgram
