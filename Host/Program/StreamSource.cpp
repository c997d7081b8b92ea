/*
 * Feeds image readers from a descriptor that can only be read forward. Start gathers the file's
 * first bytes into a buffer, and Read hands those out before reading further. Whole copies the
 * buffer plus the rest of the stream into an unnamed file so the data can be read at any offset.
 * Every read from the stream goes through Take, which counts the bytes against one limit.
 */
#include "StreamSource.h"

#include "ImageFileError.h"

#include <unistd.h>

#include <algorithm>

namespace Wendale::HostProgram
{

	namespace
	{

		// EXIF blocks are read up to 16 MB; ICC profiles and the rest are smaller.
		constexpr std::uint64_t kMetadataRoom = std::uint64_t{32} << 20;

	} // namespace

	StreamSource::StreamSource(int fd, std::string name, std::uint32_t maxMegapixels, StreamWait wait)
		: ImageSource(std::move(name)), _fd(fd), _maxMegapixels(maxMegapixels), _limit(StreamFileLimit(maxMegapixels)),
		  _wait(std::move(wait))
	{
	}

	StreamSource::~StreamSource()
	{
		// Standard input is left open, since this object does not own it.
		if (_fd != STDIN_FILENO)
			::close(_fd);
	}

	std::uint64_t StreamSource::StreamFileLimit(std::uint32_t maxMegapixels)
	{
		// For 100 megapixels this is 100 * 8,000,000 + 32 MiB = 833,554,432 bytes, which
		// ThrowTooLarge shows as 794 MiB; no uint32 input overflows the product.
		return std::uint64_t{maxMegapixels} * 1000000 * 4 * 2 + kMetadataRoom;
	}

	std::vector<std::uint8_t> StreamSource::Start(std::size_t length)
	{
		// A short read is retried until the length is reached or the stream ends, and then the
		// buffer is cut back to what came.
		while (_start.size() < length)
		{
			std::size_t const had = _start.size();
			_start.resize(length);
			_start.resize(had + Take(_start.data() + had, length - had));
			if (_start.size() == had)
				break;
		}
		return _start;
	}

	std::size_t StreamSource::Read(std::uint8_t* out, std::size_t length)
	{
		std::size_t done = std::min(length, _start.size() - _startHandedOut);
		std::copy_n(_start.data() + _startHandedOut, done, out);
		_startHandedOut += done;
		while (done < length)
		{
			std::size_t const got = Take(out + done, length - done);
			if (got == 0)
				break;
			done += got;
		}
		return done;
	}

	Wendale::ImageIO::ByteSource const& StreamSource::Whole()
	{
		if (_whole)
			return *_whole;
		_copy = std::make_unique<UnnamedFile>(Name());
		// The whole start buffer is written first, then only the bytes still allowed, _limit -
		// _taken, are copied.
		WriteAll(_copy->Descriptor(), _start.data(), _start.size(), Name());
		try
		{
			CopyAll(_fd, _copy->Descriptor(), Name(), _limit - _taken, _wait);
		}
		catch (StreamTooLong const&)
		{
			ThrowTooLarge();
		}
		try
		{
			_whole = std::make_unique<Wendale::ImageIO::FileByteSource>(_copy->Descriptor());
		}
		catch (Wendale::ImageIO::TiffStructureError const& error)
		{
			throw Wendale::ImageIO::ImageFileError(Name(), error.what());
		}
		return *_whole;
	}

	std::size_t StreamSource::Take(std::uint8_t* out, std::size_t length)
	{
		std::size_t const got = ReadSome(_fd, out, length, Name(), _wait);
		_taken += got;
		if (_taken > _limit)
			ThrowTooLarge();
		return got;
	}

	void StreamSource::ThrowTooLarge() const
	{
		throw Wendale::ImageIO::ImageTooLargeError(Name(), "more than " + std::to_string(_limit >> 20) +
															   " MiB, more than an image file of at most " +
															   std::to_string(_maxMegapixels) + " megapixels holds");
	}

} // namespace Wendale::HostProgram
