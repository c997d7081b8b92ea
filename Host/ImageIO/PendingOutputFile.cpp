#include "PendingOutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ImageFileError.h"
#include "PathParts.h"

namespace Wendale::ImageIO
{
	namespace
	{

		// A name for the temporary file that no other file is likely to have; short, so that
		// it fits the folder whatever the length of the output's own name.
		std::string RandomName()
		{
			static char const letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
			static thread_local std::mt19937_64 generator{std::random_device{}()};
			std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
			std::string name = ".partial-";
			for (int i = 0; i < 12; ++i)
				name += letters[pick(generator)];
			return name;
		}

		// The live temporary files, for a signal handler: a slot is claimed (free -> busy),
		// filled, then published (busy -> live); the handler unlinks the live ones. A path too
		// long for a slot, or a table already full, leaves the file to the destructor alone.
		constexpr int kSlots = 16;
		enum SlotState : int { kFree = 0, kBusy = 1, kLive = 2 };
		std::atomic<int> slotStates[kSlots];
		char slotPaths[kSlots][PATH_MAX];

		static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the table");

		int Publish(std::string const& path)
		{
			if (path.size() >= PATH_MAX)
				return -1;
			for (int slot = 0; slot < kSlots; ++slot)
			{
				int expected = kFree;
				if (slotStates[slot].compare_exchange_strong(expected, kBusy))
				{
					std::memcpy(slotPaths[slot], path.c_str(), path.size() + 1);
					slotStates[slot].store(kLive);
					return slot;
				}
			}
			return -1;
		}

		void Withdraw(int slot)
		{
			if (slot >= 0)
				slotStates[slot].store(kFree);
		}

		// Blocks every signal while it lives, so that a file is never created without being
		// listed.
		class SignalsHeld
		{
		public:
			SignalsHeld()
			{
				sigset_t all;
				sigfillset(&all);
				pthread_sigmask(SIG_BLOCK, &all, &_previous);
			}
			~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &_previous, nullptr); }
			SignalsHeld(SignalsHeld const&) = delete;
			SignalsHeld& operator=(SignalsHeld const&) = delete;

		private:
			sigset_t _previous{};
		};

		// The name of a user or a group (`kind`) from its database entry, or its number where
		// it has none.
		template <typename Entry, typename Id>
		std::string EntryName(Id id, int (*lookup)(Id, Entry*, char*, std::size_t, Entry**), char* Entry::*name,
							  char const* kind)
		{
			std::vector<char> buffer(16384);
			Entry entry{};
			Entry* found = nullptr;
			if (lookup(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
				return found->*name;
			return std::string(kind) + " " + std::to_string(id);
		}

		std::string UserName(uid_t uid)
		{
			return EntryName(uid, ::getpwuid_r, &passwd::pw_name, "user");
		}

		std::string GroupName(gid_t gid)
		{
			return EntryName(gid, ::getgrgid_r, &group::gr_name, "group");
		}

		// What a problem of the file an output `path` replaces is said of: "the file" itself,
		// or for a path that is a symbolic link the file it links to.
		std::string FileSaid(std::string const& path, std::string const& file)
		{
			return file == path ? "the file" : "links to " + file + ", which";
		}

		// Why a replacement of another user's file (`file`, which the output `path` leads to)
		// is refused: only they or root could have made the new file theirs (`error`: what
		// giving it that owner met).
		std::string OwnerProblem(std::string const& path, std::string const& file, uid_t owner, int error)
		{
			std::string const name = UserName(owner);
			if (error == EPERM && ::geteuid() != 0)
				return FileSaid(path, file) + " belongs to " + name + ", and only " +
					   (owner == 0 ? name : name + " or root") + " may replace it (a replaced file keeps its owner)";
			return FileSaid(path, file) + " belongs to " + name +
				   ", and its owner cannot be kept: " + std::strerror(error);
		}

		// The flags (FS_IOC_GETFLAGS) of a folder, or of a regular file (never a link); none
		// where they cannot be read: a file system that keeps none, a file the process may
		// not open.
		int FlagsOf(std::string const& path, bool folder)
		{
			int const fd = ::open(path.c_str(),
								  O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : O_NOFOLLOW));
			if (fd < 0)
				return 0;
			int flags = 0;
			if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
				flags = 0;
			::close(fd);
			return flags;
		}

		// Refuses, with ImageFileError naming `path`, an output whose file (`file`, which
		// `path` leads to) or folder bears a flag under which the output could be made but
		// never put in place: append-only (a file may grow but not be replaced; no file in a
		// folder may be renamed or removed) or immutable (nothing may change). Only root may
		// lift them, so the line says how.
		void RefuseFlagged(std::string const& path, std::string const& file)
		{
			std::string const folder = FolderOf(file);
			int const folderFlags = FlagsOf(folder, true);
			std::string const inFolder = "the folder \"" + folder + "\" is ";
			if ((folderFlags & FS_IMMUTABLE_FL) != 0)
				throw ImageFileError(path, inFolder +
											   "immutable (chattr +i): no file in it may be made, renamed or removed "
											   "until root lifts the flag (chattr -i " +
											   folder + ")");
			if ((folderFlags & FS_APPEND_FL) != 0)
				throw ImageFileError(path, inFolder +
											   "append-only (chattr +a): no file in it may be renamed or removed, as "
											   "writing an output does, until root lifts the flag (chattr -a " +
											   folder + ")");
			struct stat status
			{
			};
			if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
				return;
			int const fileFlags = FlagsOf(file, false);
			if ((fileFlags & FS_IMMUTABLE_FL) != 0)
				throw ImageFileError(path, FileSaid(path, file) +
											   " is immutable (chattr +i): it may not be replaced until root lifts the "
											   "flag (chattr -i " +
											   file + ")");
			if ((fileFlags & FS_APPEND_FL) != 0)
				throw ImageFileError(path, FileSaid(path, file) +
											   " is append-only (chattr +a): it may grow but not be replaced until "
											   "root lifts the flag (chattr -a " +
											   file + ")");
		}

		// The value of a file's extended attribute into `value`; false with errno when it
		// cannot be read (ENODATA: it has none of that name).
		bool AttributeValue(std::string const& path, std::string const& name, std::string& value)
		{
			for (;;)
			{
				ssize_t const size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
				if (size < 0)
					return false;
				value.assign(static_cast<std::size_t>(size), '\0');
				ssize_t const got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
				if (got >= 0)
				{
					value.resize(static_cast<std::size_t>(got));
					return true;
				}
				if (errno != ERANGE) // grown meanwhile: asked again
					return false;
			}
		}

		// The names of a file's extended attributes that the process may see (none where the
		// file system keeps none); false with errno when they cannot be listed.
		bool AttributeNames(std::string const& path, std::vector<std::string>& names)
		{
			names.clear();
			std::string list;
			for (;;)
			{
				ssize_t const size = ::llistxattr(path.c_str(), nullptr, 0);
				if (size < 0)
					return errno == ENOTSUP;
				list.assign(static_cast<std::size_t>(size), '\0');
				ssize_t const got = ::llistxattr(path.c_str(), list.data(), list.size());
				if (got >= 0)
				{
					list.resize(static_cast<std::size_t>(got));
					break;
				}
				if (errno != ERANGE)
					return false;
			}
			for (std::size_t start = 0; start < list.size();)
			{
				std::size_t const end = list.find('\0', start);
				std::string const name = list.substr(start, end - start);
				if (!name.empty())
					names.push_back(name);
				start = end == std::string::npos ? list.size() : end + 1;
			}
			return true;
		}

		// The integrity hashes of a file's contents and attributes, which the system makes
		// for the new contents: the old ones would make the new file fail its appraisal.
		bool DescribesOldContents(std::string const& name)
		{
			return name == "security.ima" || name == "security.evm";
		}

		// Gives the file at `copy`, made by this process, what the file at `original` (of
		// status `status`, which the output `path` leads to) has: owner and group, extended
		// attributes, then mode. The problem met, in words about the original, or "" when all
		// is kept.
		std::string KeepAttributes(std::string const& copy, std::string const& path, std::string const& original,
								   struct stat const& status)
		{
			struct stat own
			{
			};
			if (::lstat(copy.c_str(), &own) != 0)
				return std::string("cannot keep the file's owner: ") + std::strerror(errno);
			if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) &&
				::lchown(copy.c_str(), status.st_uid, status.st_gid) != 0)
			{
				int const error = errno;
				if (own.st_uid != status.st_uid)
					return OwnerProblem(path, original, status.st_uid, error);
				if (error == EPERM && ::geteuid() != 0)
					return "the file's group is " + GroupName(status.st_gid) +
						   ", which you are not in, and a replaced file keeps its group";
				return "cannot keep the file's group " + GroupName(status.st_gid) + ": " + std::strerror(error);
			}
			std::vector<std::string> names;
			if (!AttributeNames(original, names))
				return std::string("cannot list the file's extended attributes, which a replaced file keeps: ") +
					   std::strerror(errno);
			for (std::string const& name : names)
			{
				std::string value, present;
				if (DescribesOldContents(name))
					continue;
				if (!AttributeValue(original, name, value))
				{
					if (errno == ENODATA) // removed meanwhile
						continue;
					return "cannot read the file's extended attribute " + name +
						   ", which a replaced file keeps: " + std::strerror(errno);
				}
				// Set only where it differs: a label the system gave the new file alike stays.
				if (AttributeValue(copy, name, present) && present == value)
					continue;
				if (::lsetxattr(copy.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
					return "cannot keep the file's extended attribute " + name + ": " + std::strerror(errno);
			}
			// An access ACL the new file took from its folder's default ACL, which the old one
			// did not have, would give others other permissions.
			char const* const acl = "system.posix_acl_access";
			if (std::find(names.begin(), names.end(), acl) == names.end() && ::lremovexattr(copy.c_str(), acl) != 0 &&
				errno != ENODATA && errno != ENOTSUP)
				return std::string("cannot keep the file's permissions: ") + std::strerror(errno);
			if (::chmod(copy.c_str(), status.st_mode & 07777) != 0)
				return std::string("cannot keep the file's permissions: ") + std::strerror(errno);
			return "";
		}

	} // namespace

	PendingOutputFile::PendingOutputFile(std::string const& finalPath)
		: _path(finalPath), _finalPath(FileWritten(finalPath))
	{
		if (FileNameOf(_finalPath).empty())
			throw ImageFileError(finalPath, "not a file name");
		RefuseFlagged(finalPath, _finalPath);
		std::string const folder = FolderOf(_finalPath) + "/";
		for (int attempt = 0; attempt < 100; ++attempt)
		{
			std::string const candidate = folder + RandomName();
			SignalsHeld const held;
			// Created with mode 0666 for the kernel to apply the umask, as for any new file.
			int const fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
			if (fd < 0 && errno == EEXIST)
				continue;
			if (fd < 0)
				throw ImageFileError(finalPath, std::string("cannot create output file: ") + std::strerror(errno));
			::close(fd);
			_temporaryPath = candidate;
			_slot = Publish(candidate);
			_open = true;
			return;
		}
		throw ImageFileError(finalPath, "cannot create output file: no free temporary name");
	}

	PendingOutputFile::~PendingOutputFile()
	{
		Discard();
	}

	void PendingOutputFile::Discard()
	{
		// Unlinked before it leaves the table: a signal in between unlinks it once more, harmlessly.
		if (_open)
			::unlink(_temporaryPath.c_str());
		Withdraw(_slot);
		_slot = -1;
		_open = false;
	}

	void PendingOutputFile::Commit()
	{
		if (!_open)
			throw ImageFileError(_path, "output already committed or discarded");
		try
		{
			// Again: a link put in place of the output meanwhile is followed, or refused, as
			// one there from the start.
			_finalPath = FileWritten(_path);
		}
		catch (ImageFileError const&)
		{
			Discard();
			throw;
		}
		struct stat existing
		{
		};
		bool const replaces = ::stat(_finalPath.c_str(), &existing) == 0;
		if (replaces && !S_ISREG(existing.st_mode))
		{
			// A device, a pipe or a folder put there meanwhile is never renamed over.
			Discard();
			throw ImageFileError(_path, "cannot write output file: not a regular file");
		}
		if (replaces)
		{
			std::string const problem = KeepAttributes(_temporaryPath, _path, _finalPath, existing);
			if (!problem.empty())
			{
				Discard();
				throw ImageFileError(_path, problem + "; it is left as it was");
			}
		}
		if (::rename(_temporaryPath.c_str(), _finalPath.c_str()) != 0)
		{
			std::string const reason = std::strerror(errno);
			Discard();
			throw ImageFileError(_path, "cannot write output file: " + reason);
		}
		Withdraw(_slot);
		_slot = -1;
		_open = false;
	}

	std::string PendingOutputFile::FileWritten(std::string const& finalPath)
	{
		LinkNotFollowed link;
		std::string const file = FileThrough(finalPath, &link);
		if (link.path.empty())
			return file;
		throw ImageFileError(finalPath, (link.path == finalPath ? "is a symbolic link"
																: "links through " + link.path + ", a symbolic link") +
											" that belongs to " + UserName(link.owner) +
											", in a sticky folder that anyone may write, where only your own links "
											"and the folder owner's are followed");
	}

	void PendingOutputFile::CheckFlags(std::string const& finalPath)
	{
		RefuseFlagged(finalPath, FileWritten(finalPath));
	}

	void PendingOutputFile::CheckReplacement(std::string const& finalPath)
	{
		std::string const file = FileWritten(finalPath);
		struct stat status
		{
		};
		if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
			return;
		// Another's file the process may not write is kept, as cp keeps it.
		if (status.st_uid != ::geteuid() && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 &&
			(errno == EACCES || errno == EPERM))
			throw ImageFileError(finalPath, OwnerProblem(finalPath, file, status.st_uid, EPERM));
		PendingOutputFile const trial(finalPath);
		if (std::string const problem = KeepAttributes(trial._temporaryPath, finalPath, file, status); !problem.empty())
			throw ImageFileError(finalPath, problem);
	}

	void PendingOutputFile::RemoveAllTemporaryFiles() noexcept
	{
		for (int slot = 0; slot < kSlots; ++slot)
			if (slotStates[slot].load() == kLive)
				::unlink(slotPaths[slot]);
	}

} // namespace Wendale::ImageIO
