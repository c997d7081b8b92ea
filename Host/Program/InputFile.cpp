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

	namespace
	{

		// EXIF blocks are read up to 16 MB; ICC profiles and the rest are smaller.
		constexpr std::uint64_t kMetadataRoom = std::uint64_t{32} << 20;

	} // namespace

	std::uint64_t InputFile::StreamFileLimit(std::uint32_t maxMegapixels)
	{
		return std::uint64_t{maxMegapixels} * 1000000 * 4 * 2 + kMetadataRoom;
	}

	InputFile::InputFile(std::string const& path, std::uint32_t maxMegapixels, StreamWait const& wait)
		: name(NameOf(path)), readable(path)
	{
		// Opened without blocking: a named pipe would wait for its writer here, a device
		// could wait for ever. Either is looked at first.
		int const source = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
				// A named pipe opened before its writer reads as ended until one comes: the
				// copy waits for its bytes (or for its end) before each read.
				if (source != STDIN_FILENO)
					::fcntl(source, F_SETFL, ::fcntl(source, F_GETFL) & ~O_NONBLOCK);
				copy = std::make_unique<UnnamedFile>(name);
				std::uint64_t const limit = StreamFileLimit(maxMegapixels);
				try
				{
					CopyAll(source, copy->Descriptor(), name, limit, wait);
				}
				catch (StreamTooLong const&)
				{
					throw Wendale::ImageIO::ImageTooLargeError(
						name, "more than " + std::to_string(limit >> 20) + " MiB, more than an image file of at most " +
								  std::to_string(maxMegapixels) + " megapixels holds");
				}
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

	Wendale::ImageIO::HostImage InputFile::ReadImage(Wendale::ImageIO::ImageReadOptions const& options) const
	{
		try
		{
			return Wendale::ImageIO::ReadImageFile(readable, options);
		}
		catch (Wendale::ImageIO::ImageTooLargeError const& error)
		{
			throw Wendale::ImageIO::ImageTooLargeError(name, error.Problem());
		}
		catch (ImageFileError const& error)
		{
			throw ImageFileError(name, error.Problem());
		}
	}

} // namespace Wendale::HostProgram
