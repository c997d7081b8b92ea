#include "PendingOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ImageFileError.h"

namespace ImageIO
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

		mode_t ModeForNewFile()
		{
			const mode_t mask = ::umask(022);
			::umask(mask);
			return 0666 & ~mask;
		}

	} // namespace

	PendingOutputFile::PendingOutputFile(const std::string& finalPath) : finalPath_(finalPath)
	{
		if (NameOf(finalPath).empty())
			throw ImageFileError(finalPath, "not a file name");
		std::string pattern = FolderOf(finalPath) + "/." + NameOf(finalPath) + ".partial-XXXXXX";
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		const int fd = ::mkstemp(buffer.data());
		if (fd < 0)
			throw ImageFileError(finalPath, std::string("cannot create output file: ") + std::strerror(errno));
		::close(fd);
		temporaryPath_ = buffer.data();
		open_ = true;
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
		const mode_t mode = ::stat(finalPath_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : ModeForNewFile();
		if (::chmod(temporaryPath_.c_str(), mode) != 0 || ::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
		{
			const std::string reason = std::strerror(errno);
			Discard();
			throw ImageFileError(finalPath_, "cannot write output file: " + reason);
		}
		open_ = false;
	}

} // namespace ImageIO
