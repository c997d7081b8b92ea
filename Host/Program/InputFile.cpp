#include "InputFile.h"

#include "ImageFile.h"
#include "ImageFileError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Wendale::HostProgram
{

	using Wendale::ImageIO::ImageFileError;

	InputFile::InputFile(std::string const& path, std::uint32_t maxMegapixels, StreamWait const& wait)
		: _name(NameOf(path)), _readable(path)
	{
		// Opened without blocking: a named pipe would wait for its writer here, a device
		// could wait for ever. Either is looked at first.
		int const source = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
		if (source < 0)
			throw ImageFileError(_name, std::string("cannot open: ") + std::strerror(errno));
		struct stat status
		{
		};
		int const statResult = ::fstat(source, &status);
		bool const isStream = statResult == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
		std::string problem;
		if (statResult != 0)
			problem = std::string("cannot read: ") + std::strerror(errno);
		else if (S_ISDIR(status.st_mode))
			problem = "is a folder, not an image file";
		else if (path == "-" && ::isatty(source))
			problem = "is a terminal: give an image file or pipe one in";
		else if (!S_ISREG(status.st_mode) && !isStream)
			problem = "not a regular file";
		if (problem.empty() && isStream)
		{
			// A named pipe opened before its writer reads as ended until one comes: the reads
			// wait for its bytes (or for its end).
			if (source != STDIN_FILENO)
				::fcntl(source, F_SETFL, ::fcntl(source, F_GETFL) & ~O_NONBLOCK);
			try
			{
				_stream = std::make_unique<StreamSource>(source, _name, maxMegapixels, wait);
			}
			catch (...)
			{
				if (source != STDIN_FILENO)
					::close(source);
				throw;
			}
			return;
		}
		if (path == "-" && problem.empty())
			_readable = "/proc/self/fd/0"; // a file given as standard input: read in place
		if (source != STDIN_FILENO)
			::close(source);
		if (!problem.empty())
			throw ImageFileError(_name, problem);
	}

	InputFile::~InputFile() = default;

	Wendale::ImageIO::HostImage InputFile::ReadImage(Wendale::ImageIO::ImageReadOptions const& options) const
	{
		try
		{
			return _stream ? Wendale::ImageIO::ReadImage(*_stream, options)
						   : Wendale::ImageIO::ReadImageFile(_readable, options);
		}
		catch (Wendale::ImageIO::ImageTooLargeError const& error)
		{
			throw Wendale::ImageIO::ImageTooLargeError(_name, error.Problem());
		}
		catch (ImageFileError const& error)
		{
			throw ImageFileError(_name, error.Problem());
		}
	}

} // namespace Wendale::HostProgram
