#include "StreamCopy.h"

#include "ImageFileError.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Wendale::HostProgram
{

	namespace
	{

		bool IsStream(int fd)
		{
			struct stat status
			{
			};
			return ::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode);
		}

	} // namespace

	void CopyAll(int from, int to, std::string const& name, std::uint64_t limit, StreamWait const& wait)
	{
		using Wendale::ImageIO::ImageFileError;
		// A ready stream never blocks a read, nor the start of a write: a write that then has
		// to wait for room is cut short by a signal, and the next wait hears of it.
		bool const readWaits = wait && IsStream(from);
		bool const writeWaits = wait && IsStream(to);
		std::vector<char> buffer(1 << 20);
		std::uint64_t total = 0;
		bool wrote = false;
		for (;;)
		{
			if (readWaits && !wait(from, POLLIN))
				throw StreamStopped(wrote);
			ssize_t const got = ::read(from, buffer.data(), buffer.size());
			if (got < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (got < 0)
				throw ImageFileError(name, std::string("cannot read: ") + std::strerror(errno));
			if (got == 0)
				return;
			total += static_cast<std::uint64_t>(got);
			if (total > limit)
				throw StreamTooLong();
			for (ssize_t written = 0; written < got;)
			{
				if (writeWaits && !wait(to, POLLOUT))
					throw StreamStopped(wrote);
				ssize_t const put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
				if (put < 0 && (errno == EINTR || errno == EAGAIN))
					continue;
				if (put < 0)
					throw ImageFileError(name, std::string("cannot write: ") + std::strerror(errno));
				written += put;
				wrote = true;
			}
		}
	}

} // namespace Wendale::HostProgram
