// Copying the bytes of a stream (standard input or output, a pipe, a character device)
// to or from a file. A stream may make the copy wait for ever (a pipe whose other end
// neither reads nor writes), so every wait on one goes through the caller's StreamWait,
// which a stop signal ends; the copy then stops before its next read or write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace Wendale::HostProgram
{

	// Waits until the descriptor is ready for the events (POLLIN, POLLOUT); false when the
	// copy is to stop instead.
	using StreamWait = std::function<bool(int fd, short events)>;

	// A copy stopped because its StreamWait said so.
	class StreamStopped : public std::runtime_error
	{
	public:
		explicit StreamStopped(bool partlyWritten)
			: std::runtime_error("the copy was stopped"), _partlyWritten(partlyWritten)
		{
		}
		// Whether some bytes had reached the destination.
		bool PartlyWritten() const { return _partlyWritten; }

	private:
		bool _partlyWritten;
	};

	// The copy went past its limit.
	class StreamTooLong : public std::runtime_error
	{
	public:
		StreamTooLong() : std::runtime_error("the stream is longer than its limit") {}
	};

	// Reads up to `size` bytes from where the descriptor stands: 0 only at its end. With a
	// wait (for a stream), each read only once the wait says bytes have come, and
	// StreamStopped(partlyWritten) when it says stop. ImageFileError naming `name` when the
	// read fails.
	std::size_t ReadSome(int from, void* buffer, std::size_t size, std::string const& name, StreamWait const& wait = {},
						 bool partlyWritten = false);

	// Writes every byte. With a wait (for a stream), each write only once the wait says there
	// is room, and StreamStopped when it says stop (partly written when `partlyWritten` or when
	// some of these bytes were). ImageFileError naming `name` when the write fails.
	void WriteAll(int to, void const* data, std::size_t size, std::string const& name, StreamWait const& wait = {},
				  bool partlyWritten = false);

	// Copies everything from one descriptor to another from where each stands, at most
	// `limit` bytes (StreamTooLong past them). A descriptor that is not a regular file is
	// read and written only once `wait` says it is ready (StreamStopped when it says stop;
	// without a wait, reads and writes block). ImageFileError naming `name` when reading or
	// writing fails.
	void CopyAll(int from, int to, std::string const& name, std::uint64_t limit, StreamWait const& wait = {});

} // namespace Wendale::HostProgram
