#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LargeBlockAllocator.h"

namespace Wendale::ImageIO
{

	// An image as the host holds it, from the file it was read from through the filter run
	// to the file it is written to: interleaved samples, rows packed without padding.
	// Image files hold 1 grey, 2 grey + alpha, 3 RGB or 4 RGB + alpha channels (alpha is the
	// last plane); the host's documents keep the planes of other modes (and extra channels,
	// up to kMaximumChannels) the same way.
	// 8-bit samples run 0..255; 16-bit samples use the host's 0..32768 scale.
	// The EXIF block (TIFF-structured, offsets from its own header) and the ICC profile are
	// optional and kept as plain bytes; empty means absent.
	// An image is moved from owner to owner; a copy copies every sample.
	class HostImage
	{
	public:
		static constexpr int kMaximumChannels = 32;

		HostImage() = default;
		// An image of zero samples. Throws std::invalid_argument for a channel count other
		// than 1..kMaximumChannels, a depth other than 8 or 16, or a non-positive size, and
		// std::bad_alloc when the memory cannot be had.
		HostImage(int width, int height, int channels, int bitDepth);
		// The same, with the samples left unset: for readers that write every sample. The
		// memory of a large image is only taken from the system as its rows are written, so
		// a file that declares a large image and ends early costs little.
		static HostImage Unfilled(int width, int height, int channels, int bitDepth);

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
		std::uint8_t const* Bytes() const { return reinterpret_cast<std::uint8_t const*>(storage_.data()); }
		std::uint8_t* Row(int y) { return Bytes() + RowBytes() * static_cast<std::size_t>(y); }
		std::uint8_t const* Row(int y) const { return Bytes() + RowBytes() * static_cast<std::size_t>(y); }

		// Typed access; the depth must match.
		std::uint8_t* Samples8();
		std::uint8_t const* Samples8() const;
		std::uint16_t* Samples16();
		std::uint16_t const* Samples16() const;

		// Whether both hold the same size, layout and samples (metadata aside).
		bool SameSamplesAs(HostImage const& other) const;
		// Exchanges the samples (not the metadata) with an image of the same size and layout;
		// std::invalid_argument otherwise.
		void SwapSamples(HostImage& other);

		std::vector<std::uint8_t> const& Exif() const { return exif_; }
		void SetExif(std::vector<std::uint8_t> block) { exif_ = std::move(block); }
		std::vector<std::uint8_t> const& IccProfile() const { return icc_; }
		void SetIccProfile(std::vector<std::uint8_t> profile) { icc_ = std::move(profile); }

	private:
		HostImage(int width, int height, int channels, int bitDepth, bool zeroed);

		int width_ = 0;
		int height_ = 0;
		int channels_ = 0;
		int bitDepth_ = 8;
		// 16-bit words so that 16-bit samples are aligned.
		std::vector<std::uint16_t, Wendale::HostStandin::LargeBlockAllocator<std::uint16_t>> storage_;
		std::vector<std::uint8_t> exif_;
		std::vector<std::uint8_t> icc_;
	};

	// The largest image the readers take, in megapixels (width x height / 10^6): enough for
	// photographs of more than 100 megapixels at 16 bits, and a bound on what a damaged or
	// hostile header alone can make the host allocate.
	constexpr std::uint32_t kDefaultMaxMegapixels = 250;

	struct ImageReadOptions
	{
		std::uint32_t maxMegapixels = kDefaultMaxMegapixels;
	};

} // namespace Wendale::ImageIO
