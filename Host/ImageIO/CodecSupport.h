#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "HostImage.h"
#include "ImageFile.h"
#include "ImageSource.h"

namespace Wendale::ImageIO
{

	// Refuses a declared size that is not positive or above the options' limit
	// (ImageTooLargeError), before anything is allocated for it.
	void CheckImageSize(std::string const& path, long long width, long long height, ImageReadOptions const& options);
	// Allocates the image a reader fills once the decoder has accepted the header, samples
	// unset; a size the host cannot hold is a clear error.
	HostImage MakeImageFor(std::string const& path, long long width, long long height, int channels, int bitDepth,
						   ImageReadOptions const& options);
	// The MD5 digest of the bytes (nettle's), as IPTC digests and extended XMP name them.
	constexpr std::size_t kMd5Bytes = 16;
	std::array<std::uint8_t, kMd5Bytes> Md5Of(std::vector<std::uint8_t> const& bytes);

	// The one-line problem of a failed allocation.
	std::string NotEnoughMemoryTo(std::string const& what);

	// Converts native-order 16-bit file samples to the host's scale in place, and back.
	void FileSamplesToHost(std::uint16_t* samples, std::size_t count);
	void HostSamplesToFile(std::uint16_t const* host, std::uint16_t* file, std::size_t count);

	// Reads of a source on behalf of a C library (libpng, libjpeg), through whose calls no
	// exception may pass: a read that throws reads nothing, and what it threw is kept for the
	// reader to throw once the library has returned.
	class SourceReads
	{
	public:
		explicit SourceReads(ImageSource& source) : _source(source) {}

		// Up to `length` bytes, fewer only at the end of the file; none once a read has thrown.
		std::size_t Read(std::uint8_t* out, std::size_t length) noexcept;
		bool Failed() const { return _failure != nullptr; }
		// Throws what a read threw, if one did.
		void ThrowFailure() const;

	private:
		ImageSource& _source;
		std::exception_ptr _failure;
	};

	// A writer's report that row `done` of `total` is written; throws ImageFileError when the
	// options' observer asks to stop.
	void RowWritten(ImageWriteOptions const& options, std::string const& path, int done, int total);

	// Whether any pixel of the image is less than opaque: what an output without an alpha
	// channel loses of it.
	bool HasTransparency(HostImage const& image);

	// Throws ImageFileError for an image the writers cannot write (no pixels).
	void RequireImageToWrite(HostImage const& image, std::string const& path);

} // namespace Wendale::ImageIO
