#include "OutputPlace.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "AccountNames.h"
#include "ImageFileError.h"
#include "PathParts.h"

namespace Wendale::ImageIO
{
	namespace
	{

		// How the file (of kind `noun`) a path leads to is spoken of: itself, or the file a
		// link names.
		std::string Said(std::string const& path, std::string const& file, std::string const& noun)
		{
			return file == path ? "the " + noun : "links to " + file + ", which";
		}

		bool IsLink(std::string const& path)
		{
			struct stat status
			{
			};
			return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
		}

	} // namespace

	OutputPlace::OutputPlace(std::string path)
		: _path(std::move(path)), _file(FileWritten(_path)), _name(FileNameOf(_file)), _throughLink(IsLink(_path))
	{
		if (_name.empty() || _name == "." || _name == "..")
			throw ImageFileError(_path, "not a file name");
		// A link still: one that loops, or more of them than the kernel follows.
		if (IsLink(_file))
			throw ImageFileError(_path, std::string("cannot write: ") + std::strerror(ELOOP));
		// Only looked through (O_PATH): a folder the user may search but not list is one to
		// write in.
		_folder = ::open(FolderOf(_file).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		if (_folder < 0)
			throw ImageFileError(_path, "cannot open the folder \"" + FolderOf(_file) + "\": " + std::strerror(errno));
	}

	OutputPlace::~OutputPlace()
	{
		if (_folder >= 0)
			::close(_folder);
	}

	OutputPlace::OutputPlace(OutputPlace&& other) noexcept
		: _path(std::move(other._path)), _file(std::move(other._file)), _name(std::move(other._name)),
		  _folder(std::exchange(other._folder, -1)), _throughLink(other._throughLink)
	{
	}

	bool OutputPlace::Entry(struct stat& status) const
	{
		return ::fstatat(_folder, _name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
	}

	void OutputPlace::RefuseChanged() const
	{
		std::string const nothing = "; nothing was written";
		bool const throughLink = IsLink(_path);
		// The file the links led to, made a link itself, or a link at the name of a folder
		// moved meanwhile: renamed over, but never followed.
		struct stat status
		{
		};
		bool const linkAtTheName = Entry(status) && S_ISLNK(status.st_mode);
		if (!_throughLink && (throughLink || linkAtTheName))
			throw ImageFileError(_path, "was made a symbolic link during the run, which is not followed" + nothing);
		if (_throughLink && !throughLink)
			throw ImageFileError(_path, "was a symbolic link before the run and is none now" + nothing);
		LinkNotFollowed notFollowed;
		if (_throughLink && (linkAtTheName || FileThrough(_path, &notFollowed) != _file || !notFollowed.path.empty()))
			throw ImageFileError(_path,
								 "its symbolic link was changed during the run (it led to " + _file + ")" + nothing);
	}

	void OutputPlace::RefuseUntrusted(struct stat const& entry, std::string const& afterwards) const
	{
		struct stat folder
		{
		};
		if (::fstat(_folder, &folder) != 0 || TrustedInItsFolder(folder, entry))
			return;
		bool const pipe = S_ISFIFO(entry.st_mode);
		throw ImageFileError(
			_path, Said(_path, _file, pipe ? "named pipe" : "file") + " belongs to " + UserName(entry.st_uid) +
					   ", in a sticky folder that anyone may write, where only your own " +
					   (pipe ? "named pipes" : "files") + " and the folder owner's are written" + afterwards);
	}

	std::string OutputPlace::FileWritten(std::string const& path)
	{
		LinkNotFollowed link;
		std::string const file = FileThrough(path, &link);
		if (link.path.empty())
			return file;
		throw ImageFileError(
			path, (link.path == path ? "is a symbolic link" : "links through " + link.path + ", a symbolic link") +
					  " that belongs to " + UserName(link.owner) +
					  ", in a sticky folder that anyone may write, where only your own links "
					  "and the folder owner's are followed");
	}

	std::string OutputPlace::FileSaid(std::string const& path, std::string const& file)
	{
		return Said(path, file, "file");
	}

} // namespace Wendale::ImageIO
