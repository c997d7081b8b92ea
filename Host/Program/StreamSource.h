// An input that is a stream (standard input, a pipe) as the image readers take it: read
// once, as its bytes come, every wait for them through the caller's StreamWait. A PNG or
// JPEG file is decoded as it arrives; for a reader that needs the whole file at any offset
// (TIFF), the rest of the stream is copied into an unnamed temporary file first. Either way
// at most StreamFileLimit bytes are taken from the stream: an image file of the megapixel
// limit is no larger, so a stream that goes on is refused rather than held.
#pragma once

#include "ImageSource.h"
#include "StreamCopy.h"
#include "UnnamedFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	class StreamSource : public Wendale::ImageIO::ImageSource
	{
	public:
		// Reads `fd`, which it closes unless it is standard input. Its reads throw
		// ImageTooLargeError past StreamFileLimit(maxMegapixels), StreamStopped when the wait
		// says stop and ImageFileError naming the stream when reading fails.
		StreamSource(int fd, std::string name, std::uint32_t maxMegapixels, StreamWait wait);
		~StreamSource() override;

		// The most bytes taken from a stream for an image of at most so many megapixels: the
		// largest samples (four channels of 16 bits) uncompressed, and room for metadata.
		static std::uint64_t StreamFileLimit(std::uint32_t maxMegapixels);

		std::vector<std::uint8_t> Start(std::size_t length) override;
		std::size_t Read(std::uint8_t* out, std::size_t length) override;
		Wendale::ImageIO::ByteSource const& Whole() override;

	private:
		// Up to `length` bytes as they come: 0 at the end of the stream.
		std::size_t Take(std::uint8_t* out, std::size_t length);
		[[noreturn]] void ThrowTooLarge() const;

		int _fd;
		std::uint32_t _maxMegapixels;
		std::uint64_t _limit;
		StreamWait _wait;
		std::uint64_t _taken = 0;
		std::vector<std::uint8_t> _start; // what Start took, handed out first by Read
		std::size_t _startHandedOut = 0;
		std::unique_ptr<UnnamedFile> _copy;
		std::unique_ptr<Wendale::ImageIO::FileByteSource> _whole;
	};

} // namespace Wendale::HostProgram
