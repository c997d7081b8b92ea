#include "PendingOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		std::string FolderOf(const std::string& path)
		{
			const std::size_t slash = path.find_last_of('/');
			if (slash == std::string::npos)
				return ".";
			return slash == 0 ? "/" : path.substr(0, slash);
		}

		std::string NameOf(const std::string& path)
		{
			const std::size_t slash = path.find_last_of('/');
			return slash == std::string::npos ? path : path.substr(slash + 1);
		}

		// A name for the temporary file that no other file is likely to have.
		std::string RandomSuffix()
		{
			static char const letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
			static thread_local std::mt19937_64 generator{std::random_device{}()};
			std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
			std::string suffix(8, ' ');
			for (char& c : suffix)
				c = letters[pick(generator)];
			return suffix;
		}

	} // namespace

	PendingOutputFile::PendingOutputFile(const std::string& finalPath) : finalPath_(finalPath)
	{
		if (NameOf(finalPath).empty())
			throw ImageFileError(finalPath, "not a file name");
		// Created with mode 0666 for the kernel to apply the umask, as for any new file.
		const std::string prefix = FolderOf(finalPath) + "/." + NameOf(finalPath) + ".partial-";
		for (int attempt = 0; attempt < 100; ++attempt)
		{
			const std::string candidate = prefix + RandomSuffix();
			const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
			if (fd < 0 && errno == EEXIST)
				continue;
			if (fd < 0)
				throw ImageFileError(finalPath, std::string("cannot create output file: ") + std::strerror(errno));
			::close(fd);
			temporaryPath_ = candidate;
			open_ = true;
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
		if (open_)
			::unlink(temporaryPath_.c_str());
		open_ = false;
	}

	void PendingOutputFile::Commit()
	{
		if (!open_)
			throw ImageFileError(finalPath_, "output already committed or discarded");
		struct stat existing
		{
		};
		// A new file keeps the mode it was created with; a replaced file's mode is kept.
		const bool replaces = ::stat(finalPath_.c_str(), &existing) == 0;
		if ((replaces && ::chmod(temporaryPath_.c_str(), existing.st_mode & 07777) != 0) ||
			::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
		{
			const std::string reason = std::strerror(errno);
			Discard();
			throw ImageFileError(finalPath_, "cannot write output file: " + reason);
		}
		open_ = false;
	}

} // namespace Wendale::ImageIO
