#include "OutputDestination.h"

#include "ImageFileError.h"
#include "PathParts.h"
#include "ProgramError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace Wendale::HostProgram
{

	namespace
	{

		bool IsStream(mode_t mode)
		{
			return S_ISFIFO(mode) || S_ISCHR(mode);
		}

		// Opens the named stream at its place for writing; a named pipe without a reader is
		// waited for. Refused, with nothing written, when what lies there now is a link or no
		// stream at all, or another user's named pipe in a sticky folder anyone may write.
		int OpenStream(Wendale::ImageIO::OutputPlace const& place, StreamWait const& wait)
		{
			place.RefuseChanged();
			for (;;)
			{
				int const fd = ::openat(place.Folder(), place.Name().c_str(),
										O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
				if (fd >= 0)
				{
					struct stat status
					{
					};
					try
					{
						if (::fstat(fd, &status) != 0 || !IsStream(status.st_mode))
							throw Wendale::ImageIO::ImageFileError(
								place.Path(),
								"was made something other than a stream during the run; nothing was written");
						place.RefuseUntrusted(status, "; nothing was written");
					}
					catch (...)
					{
						::close(fd);
						throw;
					}
					// Blocking from here on: writes start once the wait says there is room.
					::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
					return fd;
				}
				int const error = errno;
				if (error == ENXIO) // a named pipe that no one reads yet
				{
					if (!wait(-1, 0))
						throw StreamStopped(false);
					continue;
				}
				if (error == ELOOP) // a link put there meanwhile
					place.RefuseChanged();
				if (error != EINTR)
					throw Wendale::ImageIO::ImageFileError(place.Path(),
														   std::string("cannot open: ") + std::strerror(error));
			}
		}

		// A folder on the way to another that the program's effective user may not search.
		struct Unsearchable
		{
			std::string folder; // as it is reached: the path given, the links met before it read in place
			std::string link; // the first symbolic link met on the way, as the path names it; empty: none
		};

		// The first folder on the way to `folder` that the program's effective user may not
		// search, which reaching `folder` takes, found as the system walks the way: name by name
		// from the top, or from the current folder for a relative path, each symbolic link met
		// read in its place (from the link's own folder, or from the top for an absolute target),
		// of as many links as the system follows. None when each may be searched, or when the way
		// cannot be walked for another reason (a link not followed or that cannot be read, a name
		// that cannot be looked at or is not a folder). Only looked at by name, for the words of a
		// refusal: nothing found here is written.
		std::optional<Unsearchable> UnsearchableOnTheWay(std::string const& folder)
		{
			std::string way = folder, firstLink;
			int links = 0;
			for (std::size_t next = 0;;)
			{
				std::size_t const name = way.find_first_not_of('/', next);
				if (name == std::string::npos)
					return std::nullopt;
				// The folder the name is looked up in: the path before it ("." for none, "/" for
				// the top).
				std::size_t const last = way.find_last_not_of('/', name == 0 ? 0 : name - 1);
				std::string const searched = name == 0                   ? "."
											 : last == std::string::npos ? "/"
																		 : way.substr(0, last + 1);
				if (::faccessat(AT_FDCWD, searched.c_str(), X_OK, AT_EACCESS) != 0)
					return errno == EACCES ? std::optional<Unsearchable>({searched, firstLink}) : std::nullopt;
				std::size_t const end = way.find('/', name);
				std::string const reached = way.substr(0, end);
				struct stat status
				{
				};
				if (::lstat(reached.c_str(), &status) != 0)
					return std::nullopt;
				if (S_ISLNK(status.st_mode))
				{
					std::string const target = LinkTarget(reached);
					if (links == kMostLinksFollowed || !FollowedLink(reached, status) || target.empty())
						return std::nullopt;
					++links;
					if (firstLink.empty())
						firstLink = reached;
					std::string const rest = end == std::string::npos ? std::string() : way.substr(end);
					next = target.front() == '/' ? 0 : name;
					way = (target.front() == '/' ? target : way.substr(0, name) + target) + rest;
					continue;
				}
				if (end == std::string::npos || !S_ISDIR(status.st_mode))
					return std::nullopt;
				next = end;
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
		using Wendale::ImageIO::OutputPlace;
		using Wendale::ImageIO::PendingOutputFile;
		// A symbolic link is kept: the file it names is written, in that file's folder.
		std::string const folder = FolderOf(AskPending([&path] { return OutputPlace::FileWritten(path); }));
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
		auto const writable = [](std::string const& name, int mode = W_OK) {
			return ::faccessat(AT_FDCWD, name.c_str(), mode, AT_EACCESS) == 0;
		};
		// Another user's file or named pipe in a sticky folder anyone may write.
		if (exists && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)))
			AskPending([&path] {
				OutputPlace const place(path);
				struct stat entry
				{
				};
				if (place.Entry(entry))
					place.RefuseUntrusted(entry, "");
			});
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
		// Making a file in a folder takes searching it too.
		if (!writable(folder, W_OK | X_OK))
		{
			int const error = errno;
			if (error == ENOENT)
				throw ProgramError(path + ": there is no folder \"" + folder +
								   "\"; make it first, or give an output in a folder that exists");
			std::optional<Unsearchable> const unsearchable =
				error == EACCES ? UnsearchableOnTheWay(folder) : std::nullopt;
			if (unsearchable)
				throw ProgramError(
					path + ": cannot make a file in the folder \"" + folder + "\": you may not search the folder \"" +
					unsearchable->folder + "\" on the way " +
					(unsearchable->link.empty() ? "" : "the link \"" + unsearchable->link + "\" leads ") +
					"to it (its x permission), which reaching it takes; give an output in a folder you "
					"may reach");
			if (error == EACCES && writable(folder, W_OK))
				throw ProgramError(path + ": cannot make a file in the folder \"" + folder +
								   "\": you may write it but not search it (its x permission), which making a file "
								   "there takes; give an output in a folder you may write and search");
			if (error == EACCES && !writable(folder, X_OK) && errno == EACCES)
				throw ProgramError(path + ": cannot make a file in the folder \"" + folder +
								   "\": you may neither write it nor search it (its w and x permissions), which "
								   "making a file there takes; give an output in a folder you may write and search");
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
		if (path == "-")
		{
			_stream = std::make_unique<UnnamedFile>(NameOf(path));
			return;
		}
		Check(path);
		auto place = AskPending([&path] { return std::make_unique<Wendale::ImageIO::OutputPlace>(path); });
		struct stat entry
		{
		};
		if (place->Entry(entry) && IsStream(entry.st_mode))
		{
			_streamPlace = std::move(place);
			_stream = std::make_unique<UnnamedFile>(NameOf(path));
		}
		else
			_pending = AskPending(
				[&place] { return std::make_unique<Wendale::ImageIO::PendingOutputFile>(std::move(*place)); });
	}

	int OutputDestination::WriteDescriptor() const
	{
		return _stream ? _stream->Descriptor() : _pending->Descriptor();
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
		int const fd = OpenStream(*_streamPlace, wait);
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
