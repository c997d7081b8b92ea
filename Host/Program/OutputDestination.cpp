#include "OutputDestination.h"

#include "ImageFileError.h"
#include "PathParts.h"
#include "ProgramError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Wendale::HostProgram
{

	namespace
	{

		bool IsStream(mode_t mode)
		{
			return S_ISFIFO(mode) || S_ISCHR(mode);
		}

		// Whether the path names an existing stream (following links).
		bool NamesAStream(std::string const& path)
		{
			struct stat status
			{
			};
			return path == "-" || (::stat(path.c_str(), &status) == 0 && IsStream(status.st_mode));
		}

		// Opens a named stream (the output `path`, which leads to `file`) for writing; a named
		// pipe without a reader is waited for. A link put in place of the file is not followed.
		int OpenStream(std::string const& path, std::string const& file, StreamWait const& wait)
		{
			for (;;)
			{
				int const fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
				if (fd >= 0)
				{
					// Blocking from here on: writes start once the wait says there is room.
					::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
					return fd;
				}
				if (errno == ENXIO) // a named pipe that no one reads yet
				{
					if (!wait(-1, 0))
						throw StreamStopped(false);
					continue;
				}
				if (errno != EINTR)
					throw Wendale::ImageIO::ImageFileError(path, std::string("cannot open: ") + std::strerror(errno));
			}
		}

		// What a check of the pending output file (`check`) gives; its refusal is the
		// program's, ProgramError with the way out.
		template <typename PendingCheck>
		auto AskPending(PendingCheck&& check) -> decltype(check())
		{
			try
			{
				return check();
			}
			catch (Wendale::ImageIO::ImageFileError const& error)
			{
				throw ProgramError(std::string(error.what()) + "; give another output");
			}
		}

	} // namespace

	void OutputDestination::Check(std::string const& path)
	{
		if (path == "-")
			return;
		using Wendale::ImageIO::PendingOutputFile;
		// A symbolic link is kept: the file it names is written, in that file's folder.
		std::string const folder = FolderOf(AskPending([&path] { return PendingOutputFile::FileWritten(path); }));
		struct stat status
		{
		};
		bool const exists = ::stat(path.c_str(), &status) == 0;
		if (!exists && errno == ELOOP)
			throw ProgramError(path + ": cannot write: " + std::strerror(errno));
		if (exists && S_ISDIR(status.st_mode))
			RefuseFolder(path);
		if (exists && !S_ISREG(status.st_mode) && !IsStream(status.st_mode))
			throw ProgramError(path +
								   (S_ISBLK(status.st_mode)    ? ": is a block device"
									: S_ISSOCK(status.st_mode) ? ": is a socket"
															   : ": is not a file") +
								   "; give a file, a named pipe or '-'",
							   kExitUsage);
		// As the program's effective user may (root may write any file, as with cp).
		auto const writable = [](std::string const& name) {
			return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
		};
		if (exists && IsStream(status.st_mode))
		{
			if (!writable(path))
				throw ProgramError(path + ": cannot write: " + std::strerror(errno));
			return;
		}
		struct stat folderStatus
		{
		};
		if (::stat(folder.c_str(), &folderStatus) == 0 && !S_ISDIR(folderStatus.st_mode))
			throw ProgramError(path + ": \"" + folder + "\" is not a folder; give an output in a folder");
		AskPending([&path] { PendingOutputFile::CheckFlags(path); });
		if (!writable(folder))
		{
			int const error = errno;
			if (error == ENOENT)
				throw ProgramError(path + ": there is no folder \"" + folder +
								   "\"; make it first, or give an output in a folder that exists");
			throw ProgramError(path + ": cannot write into the folder \"" + folder + "\": " +
							   (error == EACCES ? "permission denied; give an output in a folder you may write"
												: std::strerror(error)));
		}
		if (!exists)
			return;
		// The user's protected file is kept, as cp keeps it; another user's is named as theirs.
		if (status.st_uid == ::geteuid() && !writable(path) && (errno == EACCES || errno == EPERM))
			throw ProgramError(path + ": permission denied: the file is write-protected; give another output, or allow "
									  "writing it (chmod u+w)");
		AskPending([&path] { PendingOutputFile::CheckReplacement(path); });
	}

	void OutputDestination::RefuseFolder(std::string const& path)
	{
		struct stat status
		{
		};
		if (path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
			throw ProgramError(path + ": is a folder, not a file; give the name of a file to write", kExitUsage);
	}

	std::string OutputDestination::NameOf(std::string const& path)
	{
		return path == "-" ? "standard output" : path;
	}

	OutputDestination::OutputDestination(std::string const& path) : _path(path)
	{
		if (NamesAStream(path))
		{
			if (path != "-") // a link that is not followed is refused (a pending file does so itself)
				Wendale::ImageIO::PendingOutputFile::FileWritten(path);
			_stream = std::make_unique<UnnamedFile>(NameOf(path));
		}
		else
			_pending = std::make_unique<Wendale::ImageIO::PendingOutputFile>(path);
	}

	std::string OutputDestination::WritePath() const
	{
		return _stream ? _stream->Path() : _pending->TemporaryPath();
	}

	void OutputDestination::Commit(StreamWait const& wait)
	{
		if (_pending)
			return _pending->Commit();
		::lseek(_stream->Descriptor(), 0, SEEK_SET);
		if (_path == "-")
			return CopyAll(_stream->Descriptor(), STDOUT_FILENO, NameOf(_path), UINT64_MAX, wait);
		// Again: a link put in place of the output meanwhile is followed, or refused, as one
		// there from the start.
		int const fd = OpenStream(_path, Wendale::ImageIO::PendingOutputFile::FileWritten(_path), wait);
		try
		{
			CopyAll(_stream->Descriptor(), fd, _path, UINT64_MAX, wait);
		}
		catch (...)
		{
			::close(fd);
			throw;
		}
		if (::close(fd) != 0 && errno != EINTR)
			throw Wendale::ImageIO::ImageFileError(_path, std::string("cannot write: ") + std::strerror(errno));
	}

} // namespace Wendale::HostProgram
