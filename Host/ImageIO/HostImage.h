#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LargeBlockAllocator.h"

namespace Wendale::ImageIO
{

	// An image as the host holds it: interleaved samples, rows packed without padding.
	// Channels: 1 grey, 2 grey + alpha, 3 RGB, 4 RGB + alpha (alpha is the last plane).
	// 8-bit samples run 0..255; 16-bit samples use the host's 0..32768 scale.
	// The EXIF block (TIFF-structured, offsets from its own header) and the ICC profile are
	// optional and kept as plain bytes; empty means absent.
	class HostImage
	{
	public:
		HostImage() = default;
		// Throws std::invalid_argument for a channel count other than 1..4, a depth other
		// than 8 or 16, or a non-positive size.
		HostImage(int width, int height, int channels, int bitDepth);

		int Width() const { return width_; }
		int Height() const { return height_; }
		int Channels() const { return channels_; }
		int BitDepth() const { return bitDepth_; }
		bool HasAlpha() const { return channels_ == 2 || channels_ == 4; }
		int ColourChannels() const { return HasAlpha() ? channels_ - 1 : channels_; }
		bool IsEmpty() const { return width_ == 0; }

		std::size_t BytesPerSample() const { return bitDepth_ == 16 ? 2 : 1; }
		std::size_t SamplesPerRow() const { return static_cast<std::size_t>(width_) * channels_; }
		std::size_t RowBytes() const { return SamplesPerRow() * BytesPerSample(); }
		std::size_t SampleCount() const { return SamplesPerRow() * height_; }

		// Raw sample bytes (either depth), row by row.
		std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(storage_.data()); }
		const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(storage_.data()); }
		std::uint8_t* Row(int y) { return Bytes() + RowBytes() * static_cast<std::size_t>(y); }
		const std::uint8_t* Row(int y) const { return Bytes() + RowBytes() * static_cast<std::size_t>(y); }

		// Typed access; the depth must match.
		std::uint8_t* Samples8();
		const std::uint8_t* Samples8() const;
		std::uint16_t* Samples16();
		const std::uint16_t* Samples16() const;

		const std::vector<std::uint8_t>& Exif() const { return exif_; }
		void SetExif(std::vector<std::uint8_t> block) { exif_ = std::move(block); }
		const std::vector<std::uint8_t>& IccProfile() const { return icc_; }
		void SetIccProfile(std::vector<std::uint8_t> profile) { icc_ = std::move(profile); }

	private:
		int width_ = 0;
		int height_ = 0;
		int channels_ = 0;
		int bitDepth_ = 8;
		// 16-bit words so that 16-bit samples are aligned.
		std::vector<std::uint16_t, Wendale::HostStandin::LargeBlockAllocator<std::uint16_t>> storage_;
		std::vector<std::uint8_t> exif_;
		std::vector<std::uint8_t> icc_;
	};

	// The largest image, in sample bytes, that the readers accept (a corrupt header must not
	// make the host try to allocate an absurd amount of memory).
	constexpr std::uint64_t kMaximumImageBytes = std::uint64_t{1} << 31;

} // namespace Wendale::ImageIO
