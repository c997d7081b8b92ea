#include "HostImage.h"

#include <stdexcept>
#include <string>

namespace Wendale::ImageIO
{

	HostImage::HostImage(int width, int height, int channels, int bitDepth)
		: width_(width), height_(height), channels_(channels), bitDepth_(bitDepth)
	{
		if (width <= 0 || height <= 0)
			throw std::invalid_argument("image size must be positive");
		if (channels < 1 || channels > 4)
			throw std::invalid_argument("unsupported channel count " + std::to_string(channels));
		if (bitDepth != 8 && bitDepth != 16)
			throw std::invalid_argument("unsupported bit depth " + std::to_string(bitDepth));
		const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
									static_cast<std::uint64_t>(channels) * BytesPerSample();
		if (bytes > kMaximumImageBytes)
			throw std::invalid_argument("image is too large");
		storage_.assign(static_cast<std::size_t>((bytes + 1) / 2), 0);
	}

	std::uint8_t* HostImage::Samples8()
	{
		if (bitDepth_ != 8)
			throw std::logic_error("8-bit access to a 16-bit image");
		return Bytes();
	}

	const std::uint8_t* HostImage::Samples8() const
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

	const std::uint16_t* HostImage::Samples16() const
	{
		if (bitDepth_ != 16)
			throw std::logic_error("16-bit access to an 8-bit image");
		return storage_.data();
	}

} // namespace Wendale::ImageIO
