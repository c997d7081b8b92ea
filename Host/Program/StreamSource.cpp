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
		: ImageSource(std::move(name)), fd(fd), maxMegapixels(maxMegapixels), limit(StreamFileLimit(maxMegapixels)),
		  wait(std::move(wait))
	{
	}

	StreamSource::~StreamSource()
	{
		if (fd != STDIN_FILENO)
			::close(fd);
	}

	std::uint64_t StreamSource::StreamFileLimit(std::uint32_t maxMegapixels)
	{
		return std::uint64_t{maxMegapixels} * 1000000 * 4 * 2 + kMetadataRoom;
	}

	std::vector<std::uint8_t> StreamSource::Start(std::size_t length)
	{
		while (start.size() < length)
		{
			std::size_t const had = start.size();
			start.resize(length);
			start.resize(had + Take(start.data() + had, length - had));
			if (start.size() == had)
				break;
		}
		return start;
	}

	std::size_t StreamSource::Read(std::uint8_t* out, std::size_t length)
	{
		std::size_t done = std::min(length, start.size() - startHandedOut);
		std::copy_n(start.data() + startHandedOut, done, out);
		startHandedOut += done;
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
		if (whole)
			return *whole;
		copy = std::make_unique<UnnamedFile>(Name());
		WriteAll(copy->Descriptor(), start.data(), start.size(), Name());
		try
		{
			CopyAll(fd, copy->Descriptor(), Name(), limit - taken, wait);
		}
		catch (StreamTooLong const&)
		{
			ThrowTooLarge();
		}
		try
		{
			whole = std::make_unique<Wendale::ImageIO::FileByteSource>(copy->Descriptor());
		}
		catch (Wendale::ImageIO::TiffStructureError const& error)
		{
			throw Wendale::ImageIO::ImageFileError(Name(), error.what());
		}
		return *whole;
	}

	std::size_t StreamSource::Take(std::uint8_t* out, std::size_t length)
	{
		std::size_t const got = ReadSome(fd, out, length, Name(), wait);
		taken += got;
		if (taken > limit)
			ThrowTooLarge();
		return got;
	}

	void StreamSource::ThrowTooLarge() const
	{
		throw Wendale::ImageIO::ImageTooLargeError(Name(), "more than " + std::to_string(limit >> 20) +
															   " MiB, more than an image file of at most " +
															   std::to_string(maxMegapixels) + " megapixels holds");
	}

} // namespace Wendale::HostProgram
