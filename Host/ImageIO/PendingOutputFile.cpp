#include "PendingOutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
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

	} // namespace

	PendingOutputFile::PendingOutputFile(std::string const& finalPath)
		: _path(finalPath), _finalPath(FileThrough(finalPath))
	{
		if (FileNameOf(_finalPath).empty())
			throw ImageFileError(finalPath, "not a file name");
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
		struct stat existing
		{
		};
		// A new file keeps the mode it was created with; a replaced file's mode is kept.
		bool const replaces = ::stat(_finalPath.c_str(), &existing) == 0;
		if (replaces && !S_ISREG(existing.st_mode))
		{
			// A device, a pipe or a folder put there meanwhile is never renamed over.
			Discard();
			throw ImageFileError(_path, "cannot write output file: not a regular file");
		}
		if ((replaces && ::chmod(_temporaryPath.c_str(), existing.st_mode & 07777) != 0) ||
			::rename(_temporaryPath.c_str(), _finalPath.c_str()) != 0)
		{
			std::string const reason = std::strerror(errno);
			Discard();
			throw ImageFileError(_path, "cannot write output file: " + reason);
		}
		Withdraw(_slot);
		_slot = -1;
		_open = false;
	}

	void PendingOutputFile::RemoveAllTemporaryFiles() noexcept
	{
		for (int slot = 0; slot < kSlots; ++slot)
			if (slotStates[slot].load() == kLive)
				::unlink(slotPaths[slot]);
	}

} // namespace Wendale::ImageIO
