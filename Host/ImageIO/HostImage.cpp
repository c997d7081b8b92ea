#include "HostImage.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace Wendale::ImageIO
{

	HostImage::HostImage(int width, int height, int channels, int bitDepth)
		: HostImage(width, height, channels, bitDepth, true)
	{
	}

	HostImage HostImage::Unfilled(int width, int height, int channels, int bitDepth)
	{
		return HostImage(width, height, channels, bitDepth, false);
	}

	HostImage::HostImage(int width, int height, int channels, int bitDepth, bool zeroed)
		: width_(width), height_(height), channels_(channels), bitDepth_(bitDepth)
	{
		if (width <= 0 || height <= 0)
			throw std::invalid_argument("image size must be positive");
		if (channels < 1 || channels > kMaximumChannels)
			throw std::invalid_argument("unsupported channel count " + std::to_string(channels));
		if (bitDepth != 8 && bitDepth != 16)
			throw std::invalid_argument("unsupported bit depth " + std::to_string(bitDepth));
		// int sizes and at most 32 two-byte channels: the product fits 64 bits
		const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
									static_cast<std::uint64_t>(channels) * BytesPerSample();
		auto const words = static_cast<std::size_t>((bytes + 1) / 2);
		if (zeroed)
			storage_.assign(words, 0);
		else
			storage_.resize(words); // default-initialised: the allocator leaves the words unset
	}

	std::uint8_t* HostImage::Samples8()
	{
		if (bitDepth_ != 8)
			throw std::logic_error("8-bit access to a 16-bit image");
		return Bytes();
	}

	std::uint8_t const* HostImage::Samples8() const
	{
		if (bitDepth_ != 8)
			throw std::logic_error("8-bit access to a 16-bit image");
		return Bytes();
	}

	std::uint16_t* HostImage::Samples16()
	{
		if (bitDepth_ != 16)
			throw std::logic_error("16-bit access to an 8-bit image");
		return storage_.data();
	}

	std::uint16_t const* HostImage::Samples16() const
	{
		if (bitDepth_ != 16)
			throw std::logic_error("16-bit access to an 8-bit image");
		return storage_.data();
	}

	bool HostImage::SameSamplesAs(HostImage const& other) const
	{
		return width_ == other.width_ && height_ == other.height_ && channels_ == other.channels_ &&
			   bitDepth_ == other.bitDepth_ &&
			   std::memcmp(Bytes(), other.Bytes(), SampleCount() * BytesPerSample()) == 0;
	}

	void HostImage::SwapSamples(HostImage& other)
	{
		if (width_ != other.width_ || height_ != other.height_ || channels_ != other.channels_ ||
			bitDepth_ != other.bitDepth_)
			throw std::invalid_argument("samples are swapped between images of one size and layout only");
		storage_.swap(other.storage_);
	}

} // namespace Wendale::ImageIO
