/*
 * Helpers shared by the image readers and writers: checking and allocating the image a reader
 * fills, converting runs of 16-bit samples between file and host order, catching exceptions while
 * a C library reads, reporting written rows, scanning alpha, checking an image before it is
 * written, and taking an MD5 digest. A reader calls MakeImageFor, which runs CheckImageSize first
 * and turns allocation failures into an ImageFileError naming the path. SourceReads is used in two
 * steps: Read inside the library's callbacks, then ThrowFailure once the library has returned.
 */
#include "CodecSupport.h"

#include <stdexcept>

#include <nettle/md5.h>

#include "ImageFileError.h"
#include "SampleScaling.h"

namespace Wendale::ImageIO
{

	void CheckImageSize(std::string const& path, long long width, long long height, ImageReadOptions const& options)
	{
		// Capping each side at INT32_MAX allows the int casts below and keeps the 64-bit product
		// from overflowing.
		if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
			throw ImageFileError(path, "invalid image size " + std::to_string(width) + "x" + std::to_string(height));
		auto const pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
		// With 8000x6000 and a limit of 40, 48,000,000 pixels exceed 40,000,000, and the message
		// rounds to (48,000,000 + 500,000) / 1,000,000 = 48 megapixels.
		if (pixels > std::uint64_t{options.maxMegapixels} * 1000000u)
			throw ImageTooLargeError(path, "the image is " + std::to_string(width) + "x" + std::to_string(height) +
											   " pixels (" + std::to_string((pixels + 500000) / 1000000) +
											   " megapixels), more than the limit of " +
											   std::to_string(options.maxMegapixels) + " megapixels");
	}

	HostImage MakeImageFor(std::string const& path, long long width, long long height, int channels, int bitDepth,
						   ImageReadOptions const& options)
	{
		CheckImageSize(path, width, height, options);
		try
		{
			return HostImage::Unfilled(static_cast<int>(width), static_cast<int>(height), channels, bitDepth);
		}
		catch (std::invalid_argument const& error)
		{
			throw ImageFileError(path, error.what());
		}
		catch (std::bad_alloc const&)
		{
			double const megabytes =
				static_cast<double>(width) * static_cast<double>(height) * channels * (bitDepth / 8) / 1e6;
			throw ImageFileError(
				path, NotEnoughMemoryTo("hold the " + std::to_string(width) + "x" + std::to_string(height) +
										" image (" + std::to_string(static_cast<long long>(megabytes + 0.5)) + " MB)"));
		}
	}

	std::string NotEnoughMemoryTo(std::string const& what)
	{
		return "not enough memory to " + what;
	}

	void FileSamplesToHost(std::uint16_t* samples, std::size_t count)
	{
		for (std::size_t i = 0; i < count; ++i)
			samples[i] = FileToHost16(samples[i]);
	}

	void HostSamplesToFile(std::uint16_t const* host, std::uint16_t* file, std::size_t count)
	{
		for (std::size_t i = 0; i < count; ++i)
			file[i] = HostToFile16(host[i]);
	}

	std::size_t SourceReads::Read(std::uint8_t* out, std::size_t length) noexcept
	{
		// After a failure every later read returns 0, so the library sees the end of the data, and
		// the first exception is the one kept.
		if (_failure != nullptr)
			return 0;
		try
		{
			return _source.Read(out, length);
		}
		catch (...)
		{
			_failure = std::current_exception();
			return 0;
		}
	}

	void SourceReads::ThrowFailure() const
	{
		if (_failure != nullptr)
			std::rethrow_exception(_failure);
	}

	void RowWritten(ImageWriteOptions const& options, std::string const& path, int done, int total)
	{
		if (options.rowWritten && !options.rowWritten(done, total))
			throw ImageFileError(path, "writing stopped");
	}

	bool HasTransparency(HostImage const& image)
	{
		if (!image.HasAlpha())
			return false;
		std::size_t const channels = static_cast<std::size_t>(image.Channels());
		std::size_t const samples = image.SampleCount();
		auto const below = [&](auto const* sample, unsigned opaque) {
			// Alpha is taken as each pixel's last sample: with 4 channels the indices checked are
			// 3, 7, 11 and so on.
			for (std::size_t at = channels - 1; at < samples; at += channels)
				if (sample[at] < opaque)
					return true;
			return false;
		};
		// A 16-bit alpha below 32768 counts as less than opaque, and an 8-bit one below 255.
		return image.BitDepth() == 16 ? below(image.Samples16(), 32768u) : below(image.Samples8(), 255u);
	}

	void RequireImageToWrite(HostImage const& image, std::string const& path)
	{
		if (image.IsEmpty())
			throw ImageFileError(path, "no image to write");
		if (image.Channels() > 4)
			throw ImageFileError(path, "image files hold at most 4 channels, not " + std::to_string(image.Channels()));
	}

	std::array<std::uint8_t, kMd5Bytes> Md5Of(std::vector<std::uint8_t> const& bytes)
	{
		static_assert(MD5_DIGEST_SIZE == kMd5Bytes);
		std::array<std::uint8_t, kMd5Bytes> sum{};
		md5_ctx context;
		md5_init(&context);
		md5_update(&context, bytes.size(), bytes.data());
		md5_digest(&context, sum.size(), sum.data());
		return sum;
	}

} // namespace Wendale::ImageIO
