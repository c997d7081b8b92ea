/*
 * Builds images whose size, channel count and depth are checked, with their samples in 16-bit
 * words so that both depths share one buffer: 8-bit images read it through Bytes, 16-bit images
 * through the words. The typed accessors refuse the wrong depth with std::logic_error. Comparing
 * and swapping samples both depend on equal size and layout, and neither touches the metadata.
 */
#include "HostImage.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace Wendale::ImageIO
{

	// Delegates with zeroing on; Unfilled passes false.
	HostImage::HostImage(int width, int height, int channels, int bitDepth)
		: HostImage(width, height, channels, bitDepth, true)
	{
	}

	HostImage HostImage::Unfilled(int width, int height, int channels, int bitDepth)
	{
		return HostImage(width, height, channels, bitDepth, false);
	}

	HostImage::HostImage(int width, int height, int channels, int bitDepth, bool zeroed)
		: _width(width), _height(height), _channels(channels), _bitDepth(bitDepth)
	{
		if (width <= 0 || height <= 0)
			throw std::invalid_argument("image size must be positive");
		if (channels < 1 || channels > kMaximumChannels)
			throw std::invalid_argument("unsupported channel count " + std::to_string(channels));
		// These checks come before the product below, which depends on every factor being positive
		// and bounded.
		if (bitDepth != 8 && bitDepth != 16)
			throw std::invalid_argument("unsupported bit depth " + std::to_string(bitDepth));
		// int sizes and at most 32 two-byte channels: the product fits 64 bits
		std::uint64_t const bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
									static_cast<std::uint64_t>(channels) * BytesPerSample();
		// Rounds the byte count up to whole words: a 3 x 1 grey 8-bit image needs 3 bytes, giving
		// (3 + 1) / 2 = 2 words, the last byte being padding.
		auto const words = static_cast<std::size_t>((bytes + 1) / 2);
		if (zeroed)
			_storage.assign(words, 0);
		else
			_storage.resize(words); // default-initialised: the allocator leaves the words unset
	}

	std::uint8_t* HostImage::Samples8()
	{
		if (_bitDepth != 8)
			throw std::logic_error("8-bit access to a 16-bit image");
		return Bytes();
	}

	std::uint8_t const* HostImage::Samples8() const
	{
		if (_bitDepth != 8)
			throw std::logic_error("8-bit access to a 16-bit image");
		return Bytes();
	}

	std::uint16_t* HostImage::Samples16()
	{
		if (_bitDepth != 16)
			throw std::logic_error("16-bit access to an 8-bit image");
		// The storage is already 16-bit words, so no cast is needed.
		return _storage.data();
	}

	std::uint16_t const* HostImage::Samples16() const
	{
		if (_bitDepth != 16)
			throw std::logic_error("16-bit access to an 8-bit image");
		return _storage.data();
	}

	bool HostImage::SameSamplesAs(HostImage const& other) const
	{
		// The layout is compared first, so memcmp only runs over equal lengths; it covers the
		// samples alone, not the padding byte of an odd count.
		return _width == other._width && _height == other._height && _channels == other._channels &&
			   _bitDepth == other._bitDepth &&
			   std::memcmp(Bytes(), other.Bytes(), SampleCount() * BytesPerSample()) == 0;
	}

	void HostImage::SwapSamples(HostImage& other)
	{
		if (_width != other._width || _height != other._height || _channels != other._channels ||
			_bitDepth != other._bitDepth)
			throw std::invalid_argument("samples are swapped between images of one size and layout only");
		// Only the buffers change hands; the metadata stays with each image.
		_storage.swap(other._storage);
	}

} // namespace Wendale::ImageIO
