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

	std::size_t ReadSome(int from, void* buffer, std::size_t size, std::string const& name, StreamWait const& wait,
						 bool partlyWritten)
	{
		// A ready stream never blocks a read.
		for (;;)
		{
			if (wait && !wait(from, POLLIN))
				throw StreamStopped(partlyWritten);
			ssize_t const got = ::read(from, buffer, size);
			if (got >= 0)
				return static_cast<std::size_t>(got);
			if (errno != EINTR && errno != EAGAIN)
				throw Wendale::ImageIO::ImageFileError(name, std::string("cannot read: ") + std::strerror(errno));
		}
	}

	void WriteAll(int to, void const* data, std::size_t size, std::string const& name, StreamWait const& wait,
				  bool partlyWritten)
	{
		// A ready stream never blocks the start of a write: a write that then has to wait for
		// room is cut short by a signal, and the next wait hears of it.
		char const* bytes = static_cast<char const*>(data);
		for (std::size_t written = 0; written < size;)
		{
			if (wait && !wait(to, POLLOUT))
				throw StreamStopped(partlyWritten || written != 0);
			ssize_t const put = ::write(to, bytes + written, size - written);
			if (put < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (put < 0)
				throw Wendale::ImageIO::ImageFileError(name, std::string("cannot write: ") + std::strerror(errno));
			written += static_cast<std::size_t>(put);
		}
	}

	void CopyAll(int from, int to, std::string const& name, std::uint64_t limit, StreamWait const& wait)
	{
		StreamWait const none;
		StreamWait const& readWait = wait && IsStream(from) ? wait : none;
		StreamWait const& writeWait = wait && IsStream(to) ? wait : none;
		std::vector<char> buffer(1 << 20);
		std::uint64_t total = 0;
		for (;;)
		{
			std::size_t const got = ReadSome(from, buffer.data(), buffer.size(), name, readWait, total != 0);
			if (got == 0)
				return;
			total += got;
			if (total > limit)
				throw StreamTooLong();
			WriteAll(to, buffer.data(), got, name, writeWait, total != got);
		}
	}

} // namespace Wendale::HostProgram
