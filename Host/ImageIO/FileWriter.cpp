/*
 * Writes an output file through one descriptor of its own and keeps the errno of the first write
 * the system refuses, so that later writes do nothing and report failure at once. A writer is made
 * from a path, which is created or emptied, or from an open descriptor, which is duplicated and
 * emptied. Libraries that write through stdio get a cookie stream from Stream whose writes go
 * through Write. Close must come last: it flushes that stream before closing the descriptor, then
 * throws ImageFileError naming the file with the kept reason.
 */
#include "FileWriter.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		// The cookie is the FileWriter that opened the stream in Stream; stdio never sees a
		// partial write, because Write either writes every byte or fails.
		ssize_t WriteToCookie(void* cookie, char const* data, std::size_t size)
		{
			// stdio takes 0 for a failed write; the reason stays with the writer
			return static_cast<FileWriter*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
		}

		// A full disk is worded the same in every format; any other errno keeps the C library's
		// text.
		std::string Reason(int error)
		{
			return error == ENOSPC ? "no space left on the device" : std::strerror(error);
		}

	} // namespace

	// O_TRUNC empties an existing file, and the 0666 mode is narrowed by the process umask as open
	// always does.
	FileWriter::FileWriter(std::string const& path)
		: _path(path), _fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
	{
		if (_fd < 0)
			throw ImageFileError(path, std::string("cannot open: ") + std::strerror(errno));
	}

	// The duplicate belongs to the writer, so closing it leaves the caller's descriptor open;
	// truncating and seeking to 0 make writing start at the beginning of an empty file whatever
	// the descriptor held or where it stood.
	FileWriter::FileWriter(int descriptor, std::string name)
		: _path(std::move(name)), _fd(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0))
	{
		if (_fd < 0 || ::ftruncate(_fd, 0) != 0 || ::lseek(_fd, 0, SEEK_SET) != 0)
		{
			// errno is read before close, which may change it.
			std::string const reason = std::strerror(errno);
			if (_fd >= 0)
				::close(_fd);
			throw ImageFileError(_path, "cannot open: " + reason);
		}
	}

	FileWriter::~FileWriter()
	{
		if (_stream != nullptr)
			std::fclose(_stream);
		if (_fd >= 0)
			::close(_fd);
	}

	bool FileWriter::Write(void const* data, std::size_t size)
	{
		auto const* bytes = static_cast<std::uint8_t const*>(data);
		// write may take fewer bytes than asked, so the loop goes on from where it stopped; a
		// return of 0 is kept as EIO so that the loop cannot spin.
		while (size != 0 && _refused == 0)
		{
			ssize_t const written = ::write(_fd, bytes, size);
			if (written < 0 && errno == EINTR)
				continue;
			if (written <= 0)
				_refused = written < 0 ? errno : EIO;
			else
			{
				bytes += written;
				size -= static_cast<std::size_t>(written);
			}
		}
		return _refused == 0;
	}

	bool FileWriter::WriteAt(std::uint64_t offset, void const* data, std::size_t size)
	{
		// A failed seek is kept as the refusal, and Write then writes nothing and returns false.
		if (_refused == 0 && ::lseek(_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
			_refused = errno;
		return Write(data, size);
	}

	std::FILE* FileWriter::Stream()
	{
		if (_stream == nullptr)
		{
			// Only a write function is given, so closing the stream does nothing to the
			// descriptor.
			_stream = ::fopencookie(this, "w", cookie_io_functions_t{nullptr, WriteToCookie, nullptr, nullptr});
			if (_stream == nullptr)
				throw std::bad_alloc();
		}
		return _stream;
	}

	std::string FileWriter::WriteProblem(std::string const& libraryReason) const
	{
		if (_refused != 0)
			return "write failed: " + Reason(_refused);
		return "write failed" + (libraryReason.empty() ? std::string() : " (" + libraryReason + ")");
	}

	void FileWriter::Close()
	{
		std::FILE* stream = _stream;
		_stream = nullptr;
		// fclose flushes the stream's buffered bytes through WriteToCookie, so a refusal there is
		// kept before the descriptor is closed.
		bool const flushed = stream == nullptr || std::fclose(stream) == 0;
		int const fd = _fd;
		// Cleared before closing so that the destructor does not close the descriptor again, even
		// when Close throws.
		_fd = -1;
		if (::close(fd) != 0 && _refused == 0 && errno != EINTR)
			_refused = errno;
		if (!flushed || _refused != 0)
			throw ImageFileError(_path, WriteProblem({}));
	}

} // namespace Wendale::ImageIO
