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
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AccountNames.h"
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
		// filled with the folder's descriptor and the file's name there, then published (busy
		// -> live); the handler unlinks the live ones. A name too long for a slot, or a table
		// already full, leaves the file to the destructor alone.
		constexpr int kSlots = 16;
		enum SlotState : int { kFree = 0, kBusy = 1, kLive = 2 };
		std::atomic<int> slotStates[kSlots];
		int slotFolders[kSlots];
		char slotNames[kSlots][64];

		static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the table");

		int Publish(int folder, std::string const& name)
		{
			if (name.size() >= sizeof slotNames[0])
				return -1;
			for (int slot = 0; slot < kSlots; ++slot)
			{
				int expected = kFree;
				if (slotStates[slot].compare_exchange_strong(expected, kBusy))
				{
					slotFolders[slot] = folder;
					std::memcpy(slotNames[slot], name.c_str(), name.size() + 1);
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

		// Why a replacement of another user's file (`file`, which the output `path` leads to)
		// is refused: only they or root could have made the new file theirs (`error`: what
		// giving it that owner met).
		std::string OwnerProblem(std::string const& path, std::string const& file, uid_t owner, int error)
		{
			std::string const name = UserName(owner);
			if (error == EPERM && ::geteuid() != 0)
				return OutputPlace::FileSaid(path, file) + " belongs to " + name + ", and only " +
					   (owner == 0 ? name : name + " or root") + " may replace it (a replaced file keeps its owner)";
			return OutputPlace::FileSaid(path, file) + " belongs to " + name +
				   ", and its owner cannot be kept: " + std::strerror(error);
		}

		// The flags (FS_IOC_GETFLAGS) of a folder, or of a regular file (never a link), `name`
		// in the folder `at`; none where they cannot be read: a file system that keeps none, a
		// file the process may not open.
		int FlagsOf(int at, std::string const& name, bool folder)
		{
			int const fd = ::openat(at, name.c_str(),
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
		// lift them, so the line says how. The folder and the file are looked at as
		// `folderName` and `fileName` in the folder `at`.
		void RefuseFlagged(std::string const& path, std::string const& file, int at, std::string const& folderName,
						   std::string const& fileName)
		{
			std::string const folder = FolderOf(file);
			int const folderFlags = FlagsOf(at, folderName, true);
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
			if (::fstatat(at, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
				return;
			int const fileFlags = FlagsOf(at, fileName, false);
			if ((fileFlags & FS_IMMUTABLE_FL) != 0)
				throw ImageFileError(path, OutputPlace::FileSaid(path, file) +
											   " is immutable (chattr +i): it may not be replaced until root lifts the "
											   "flag (chattr -i " +
											   file + ")");
			if ((fileFlags & FS_APPEND_FL) != 0)
				throw ImageFileError(path, OutputPlace::FileSaid(path, file) +
											   " is append-only (chattr +a): it may grow but not be replaced until "
											   "root lifts the flag (chattr -a " +
											   file + ")");
		}

		// The path through which a file open as `fd` is reached whatever is renamed or linked
		// meanwhile: its entry in /proc/self/fd, which leads to the file itself. For the calls
		// that take no descriptor of a file open only to be looked at (O_PATH).
		std::string DescriptorPath(int fd)
		{
			return "/proc/self/fd/" + std::to_string(fd);
		}

		// The value of the extended attribute of the file open as `fd` into `value`; false with
		// errno when it cannot be read (ENODATA: it has none of that name).
		bool AttributeValue(int fd, std::string const& name, std::string& value)
		{
			std::string const path = DescriptorPath(fd);
			for (;;)
			{
				ssize_t const size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
				if (size < 0)
					return false;
				value.assign(static_cast<std::size_t>(size), '\0');
				ssize_t const got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
				if (got >= 0)
				{
					value.resize(static_cast<std::size_t>(got));
					return true;
				}
				if (errno != ERANGE) // grown meanwhile: asked again
					return false;
			}
		}

		// The names of the extended attributes of the file open as `fd` that the process may
		// see (none where the file system keeps none); false with errno when they cannot be
		// listed.
		bool AttributeNames(int fd, std::vector<std::string>& names)
		{
			names.clear();
			std::string const path = DescriptorPath(fd);
			std::string list;
			for (;;)
			{
				ssize_t const size = ::listxattr(path.c_str(), nullptr, 0);
				if (size < 0)
					return errno == ENOTSUP;
				list.assign(static_cast<std::size_t>(size), '\0');
				ssize_t const got = ::listxattr(path.c_str(), list.data(), list.size());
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

		// Gives the file open as `copy`, made by this process, what the file open as
		// `original` (`originalPath`, of status `status`, which the output `path` leads to)
		// has: owner and group, extended attributes, then mode, each set through the
		// descriptor. The problem met, in words about the original, or "" when all is kept.
		std::string KeepAttributes(int copy, std::string const& path, std::string const& originalPath, int original,
								   struct stat const& status)
		{
			struct stat own
			{
			};
			if (::fstat(copy, &own) != 0)
				return std::string("cannot keep the file's owner: ") + std::strerror(errno);
			if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) &&
				::fchown(copy, status.st_uid, status.st_gid) != 0)
			{
				int const error = errno;
				if (own.st_uid != status.st_uid)
					return OwnerProblem(path, originalPath, status.st_uid, error);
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
				if (::fsetxattr(copy, name.c_str(), value.data(), value.size(), 0) != 0)
					return "cannot keep the file's extended attribute " + name + ": " + std::strerror(errno);
			}
			// An access ACL the new file took from its folder's default ACL, which the old one
			// did not have, would give others other permissions.
			char const* const acl = "system.posix_acl_access";
			if (std::find(names.begin(), names.end(), acl) == names.end() && ::fremovexattr(copy, acl) != 0 &&
				errno != ENODATA && errno != ENOTSUP)
				return std::string("cannot keep the file's permissions: ") + std::strerror(errno);
			if (::fchmod(copy, status.st_mode & 07777) != 0)
				return std::string("cannot keep the file's permissions: ") + std::strerror(errno);
			return "";
		}

		// The file at `name` in the folder `at`, opened only to be looked at and never through
		// a link (a link gives itself), with its status; -1 when there is none or it cannot be
		// looked at (errno).
		int LookAt(int at, std::string const& name, struct stat& status)
		{
			int const fd = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
			if (fd >= 0 && ::fstat(fd, &status) != 0)
			{
				int const error = errno;
				::close(fd);
				errno = error;
				return -1;
			}
			return fd;
		}

		// Closes a descriptor when it leaves scope.
		struct Closing
		{
			int fd;
			~Closing()
			{
				if (fd >= 0)
					::close(fd);
			}
		};

	} // namespace

	PendingOutputFile::PendingOutputFile(std::string const& finalPath) : PendingOutputFile(OutputPlace(finalPath))
	{
	}

	PendingOutputFile::PendingOutputFile(OutputPlace place) : _place(std::move(place))
	{
		RefuseFlagged(_place.Path(), _place.File(), _place.Folder(), ".", _place.Name());
		std::string const folder = FolderOf(_place.File()) + "/";
		for (int attempt = 0; attempt < 100; ++attempt)
		{
			std::string const name = RandomName();
			SignalsHeld const held;
			// Created with mode 0666 for the kernel to apply the umask, as for any new file.
			int const fd =
				::openat(_place.Folder(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
			if (fd < 0 && errno == EEXIST)
				continue;
			if (fd < 0)
				throw ImageFileError(_place.Path(), std::string("cannot create output file: ") + std::strerror(errno));
			_fd = fd;
			_temporaryName = name;
			_temporaryPath = folder + name;
			_slot = Publish(_place.Folder(), name);
			_open = true;
			return;
		}
		throw ImageFileError(_place.Path(), "cannot create output file: no free temporary name");
	}

	PendingOutputFile::~PendingOutputFile()
	{
		Discard();
	}

	bool PendingOutputFile::StillNamesTheFile() const
	{
		struct stat named
		{
		}, written{};
		return ::fstatat(_place.Folder(), _temporaryName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
			   ::fstat(_fd, &written) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino;
	}

	void PendingOutputFile::Discard()
	{
		// Unlinked before it leaves the table: a signal in between unlinks it once more,
		// harmlessly. A file put at its name by another is left to them.
		if (_open && StillNamesTheFile())
			::unlinkat(_place.Folder(), _temporaryName.c_str(), 0);
		Withdraw(_slot);
		_slot = -1;
		if (_fd >= 0)
			::close(_fd);
		_fd = -1;
		_open = false;
	}

	void PendingOutputFile::Commit()
	{
		if (!_open)
			throw ImageFileError(_place.Path(), "output already committed or discarded");
		std::string const& path = _place.Path();
		try
		{
			_place.RefuseChanged();
			struct stat existing
			{
			};
			Closing const original{LookAt(_place.Folder(), _place.Name(), existing)};
			if (original.fd < 0 && errno != ENOENT)
				throw ImageFileError(path, std::string("cannot write output file: ") + std::strerror(errno));
			bool const replaces = original.fd >= 0;
			// A device, a pipe or a folder put there meanwhile is never renamed over.
			if (replaces && !S_ISREG(existing.st_mode))
				throw ImageFileError(path, "cannot write output file: not a regular file");
			std::string const turned =
				"its temporary file " + _temporaryPath + " was removed or replaced during the run; nothing was written";
			if (!StillNamesTheFile())
				throw ImageFileError(path, turned);
			if (replaces)
			{
				_place.RefuseUntrusted(existing, "; nothing was written");
				std::string const problem = KeepAttributes(_fd, path, _place.File(), original.fd, existing);
				if (!problem.empty())
					throw ImageFileError(path, problem + "; it is left as it was");
			}
			if (!StillNamesTheFile()) // (again, after the attributes)
				throw ImageFileError(path, turned);
			if (::renameat(_place.Folder(), _temporaryName.c_str(), _place.Folder(), _place.Name().c_str()) != 0)
				throw ImageFileError(path, std::string("cannot write output file: ") + std::strerror(errno));
		}
		catch (ImageFileError const&)
		{
			Discard();
			throw;
		}
		Withdraw(_slot);
		_slot = -1;
		::close(_fd);
		_fd = -1;
		_open = false;
	}

	void PendingOutputFile::CheckFlags(std::string const& finalPath)
	{
		std::string const file = OutputPlace::FileWritten(finalPath);
		RefuseFlagged(finalPath, file, AT_FDCWD, FolderOf(file), file);
	}

	void PendingOutputFile::CheckReplacement(std::string const& finalPath)
	{
		OutputPlace place(finalPath);
		struct stat status
		{
		};
		Closing const file{LookAt(place.Folder(), place.Name(), status)};
		if (file.fd < 0 || !S_ISREG(status.st_mode))
			return;
		std::string const original = place.File();
		// Another's file the process may not write is kept, as cp keeps it.
		if (status.st_uid != ::geteuid() &&
			::faccessat(AT_FDCWD, DescriptorPath(file.fd).c_str(), W_OK, AT_EACCESS) != 0 &&
			(errno == EACCES || errno == EPERM))
			throw ImageFileError(finalPath, OwnerProblem(finalPath, original, status.st_uid, EPERM));
		PendingOutputFile const trial(std::move(place));
		if (std::string const problem = KeepAttributes(trial._fd, finalPath, original, file.fd, status);
			!problem.empty())
			throw ImageFileError(finalPath, problem);
	}

	void PendingOutputFile::RemoveAllTemporaryFiles() noexcept
	{
		for (int slot = 0; slot < kSlots; ++slot)
			if (slotStates[slot].load() == kLive)
				::unlinkat(slotFolders[slot], slotNames[slot], 0);
	}

} // namespace Wendale::ImageIO
