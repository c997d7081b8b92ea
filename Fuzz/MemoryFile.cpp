/*
 * Creates an anonymous in-memory file filled with the given bytes and names it through
 * /proc/self/fd so that path-based readers and writers can open it. Bytes reads back whatever the
 * file holds at the time of the call. Any failing system call prints the call with errno's text
 * and aborts.
 */
#include "MemoryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Fuzz
{
	namespace
	{

		[[noreturn]] void Fail(const char* what)
		{
			std::fprintf(stderr, "memory file: %s: %s\n", what, std::strerror(errno));
			std::abort();
		}

	} // namespace

	MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
	{
		fd_ = ::memfd_create("fuzz-input", MFD_CLOEXEC);
		if (fd_ < 0)
			Fail("memfd_create");
		std::size_t done = 0;
		// A short write resumes where it stopped. EINTR retries, and zero or an error aborts. A
		// size of 0 leaves the file empty.
		while (done < size)
		{
			const ssize_t wrote = ::write(fd_, data + done, size - done);
			if (wrote < 0 && errno == EINTR)
				continue;
			if (wrote <= 0)
				Fail("write");
			done += static_cast<std::size_t>(wrote);
		}
		path_ = "/proc/self/fd/" + std::to_string(fd_);
	}

	MemoryFile::~MemoryFile()
	{
		::close(fd_);
	}

	std::vector<std::uint8_t> MemoryFile::Bytes() const
	{
		struct stat status
		{
		};
		if (::fstat(fd_, &status) != 0)
			Fail("fstat");
		// The size comes from fstat, so bytes written through the path are included.
		std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
		std::size_t done = 0;
		while (done < bytes.size())
		{
			// pread works at explicit offsets, so the position the writes left at the end does not
			// matter.
			const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				Fail("read");
			done += static_cast<std::size_t>(got);
		}
		return bytes;
	}

} // namespace Fuzz
