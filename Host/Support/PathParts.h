// The two parts of a file's path: the folder it is in and its name there, and the file a
// path leads to through symbolic links.
#pragma once

#include <climits>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace Wendale
{

	// The folder: "." for a bare name, "/" for a name in the root.
	inline std::string FolderOf(std::string const& path)
	{
		std::size_t const slash = path.find_last_of('/');
		if (slash == std::string::npos)
			return ".";
		return slash == 0 ? "/" : path.substr(0, slash);
	}

	// The name: what follows the last separator (empty when the path ends in one).
	inline std::string FileNameOf(std::string const& path)
	{
		std::size_t const slash = path.find_last_of('/');
		return slash == std::string::npos ? path : path.substr(slash + 1);
	}

	// A symbolic link that is not followed: where it is and whose it is.
	struct LinkNotFollowed
	{
		std::string path;
		uid_t owner = 0;
	};

	// The most symbolic links the kernel follows to reach one file; one more fails with ELOOP.
	constexpr int kMostLinksFollowed = 40;

	// Whether a folder (of status `folder`) is shared as a system's temporary folder is: it is
	// sticky, and anyone may write it.
	inline bool SharedFolder(struct stat const& folder)
	{
		return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
	}

	// Whether the kernel's protection of shared folders lets the process use an entry (of
	// status `entry`) of a folder (of status `folder`): follow it where it is a symbolic link,
	// open it to write where it is a regular file or a named pipe. Anywhere but in a shared
	// folder it does; there only an entry of the process's effective user or of the folder's
	// owner, so that no other user's entry there leads the process to a file of their choosing
	// or takes what the process writes.
	inline bool TrustedInItsFolder(struct stat const& folder, struct stat const& entry)
	{
		return !SharedFolder(folder) || entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
	}

	// Whether a symbolic link (of status `link`, at `path`) is followed as the kernel's
	// protection of shared folders follows it (TrustedInItsFolder). A folder that cannot be
	// looked at is taken as not shared.
	inline bool FollowedLink(std::string const& path, struct stat const& link)
	{
		struct stat folder
		{
		};
		return ::stat(FolderOf(path).c_str(), &folder) != 0 || TrustedInItsFolder(folder, link);
	}

	// The target of the symbolic link at `link`, as it is written there; empty when it cannot be
	// read (or is longer than a path).
	inline std::string LinkTarget(std::string const& link)
	{
		char target[PATH_MAX];
		ssize_t const length = ::readlink(link.c_str(), target, sizeof target);
		if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
			return {};
		return std::string(target, static_cast<std::size_t>(length));
	}

	// The file a path leads to: a symbolic link (or a chain of them, of as many links as the
	// kernel follows) is followed to the file it names, a relative link read from its own
	// folder, as writing to the path would follow it; a link that names no file yet gives the
	// path of the file it would make. Any other path is given back as it is, and so is one
	// whose links loop or are more than the kernel follows (the path then names a link still).
	// A link that is not followed (FollowedLink) ends the chain: it is put in `notFollowed`
	// when given (its path is left empty otherwise) and the path is given back as it is.
	inline std::string FileThrough(std::string const& path, LinkNotFollowed* notFollowed = nullptr)
	{
		if (notFollowed != nullptr)
			*notFollowed = {};
		std::string file = path;
		for (int links = 0;; ++links)
		{
			struct stat status
			{
			};
			if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
				return file;
			if (links == kMostLinksFollowed)
				return path;
			if (!FollowedLink(file, status))
			{
				if (notFollowed != nullptr)
					*notFollowed = {file, status.st_uid};
				return path;
			}
			std::string const named = LinkTarget(file);
			if (named.empty())
				return path;
			std::size_t const slash = file.find_last_of('/');
			file = named[0] == '/' || slash == std::string::npos ? named : file.substr(0, slash + 1) + named;
		}
	}

} // namespace Wendale
