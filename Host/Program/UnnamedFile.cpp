#include "UnnamedFile.h"

#include "ImageFileError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::ImageIO::ImageFileError;

		std::string TemporaryFolder()
		{
			char const* folder = std::getenv("TMPDIR");
			return folder && *folder == '/' ? folder : "/tmp";
		}

	} // namespace

	UnnamedFile::UnnamedFile(std::string const& forWhom)
	{
		std::string const folder = TemporaryFolder();
		fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
		if (fd >= 0)
			return;
		// A file system without unnamed files: a named one, unlinked at once.
		std::string pattern = folder + "/filterhost-XXXXXX";
		fd = ::mkostemp(pattern.data(), O_CLOEXEC);
		if (fd < 0)
			throw ImageFileError(forWhom, "cannot make a temporary file in " + folder + ": " + std::strerror(errno));
		::unlink(pattern.c_str());
	}

	UnnamedFile::~UnnamedFile()
	{
		::close(fd);
	}

	void CopyAll(int from, int to, std::string const& name, std::uint64_t limit)
	{
		std::vector<char> buffer(1 << 20);
		std::uint64_t total = 0;
		for (;;)
		{
			ssize_t const got = ::read(from, buffer.data(), buffer.size());
			if (got < 0 && errno == EINTR)
				continue;
			if (got < 0)
				throw ImageFileError(name, std::string("cannot read: ") + std::strerror(errno));
			if (got == 0)
				return;
			total += static_cast<std::uint64_t>(got);
			if (total > limit)
				throw ImageFileError(name, "more than " + std::to_string(limit >> 20) + " MiB");
			for (ssize_t written = 0; written < got;)
			{
				ssize_t const put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
				if (put < 0 && errno == EINTR)
					continue;
				if (put < 0)
					throw ImageFileError(name, std::string("cannot write: ") + std::strerror(errno));
				written += put;
			}
		}
	}

} // namespace Wendale::HostProgram
