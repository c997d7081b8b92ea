#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "LargeBlockAllocator.h"
#include "PrintResolution.h"

namespace Wendale::ImageIO
{

	// An image as the host holds it, from the file it was read from through the filter run
	// to the file it is written to: interleaved samples, rows packed without padding.
	// Image files hold 1 grey, 2 grey + alpha, 3 RGB or 4 RGB + alpha channels (alpha is the
	// last plane); the host's documents keep the planes of other modes (and extra channels,
	// up to kMaximumChannels) the same way.
	// 8-bit samples run 0..255; 16-bit samples use the host's 0..32768 scale.
	// The EXIF block (TIFF-structured, offsets from its own header), the ICC profile, the XMP
	// packet, the IPTC records and Photoshop's image resources are optional and kept as plain
	// bytes, as the file held them; empty means absent.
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

		int Width() const { return _width; }
		int Height() const { return _height; }
		int Channels() const { return _channels; }
		int BitDepth() const { return _bitDepth; }
		bool HasAlpha() const { return _channels == 2 || _channels == 4; }
		int ColourChannels() const { return HasAlpha() ? _channels - 1 : _channels; }
		bool IsEmpty() const { return _width == 0; }

		std::size_t BytesPerSample() const { return _bitDepth == 16 ? 2 : 1; }
		std::size_t SamplesPerRow() const { return static_cast<std::size_t>(_width) * _channels; }
		std::size_t RowBytes() const { return SamplesPerRow() * BytesPerSample(); }
		std::size_t SampleCount() const { return SamplesPerRow() * _height; }

		// Raw sample bytes (either depth), row by row.
		std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(_storage.data()); }
		std::uint8_t const* Bytes() const { return reinterpret_cast<std::uint8_t const*>(_storage.data()); }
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

		std::vector<std::uint8_t> const& Exif() const { return _exif; }
		void SetExif(std::vector<std::uint8_t> block) { _exif = std::move(block); }
		std::vector<std::uint8_t> const& IccProfile() const { return _icc; }
		void SetIccProfile(std::vector<std::uint8_t> profile) { _icc = std::move(profile); }
		// The XMP packet; a JPEG file's may have an extension, the XMP its packet names as its
		// continuation (extended XMP), kept apart.
		std::vector<std::uint8_t> const& Xmp() const { return _xmp; }
		void SetXmp(std::vector<std::uint8_t> packet) { _xmp = std::move(packet); }
		std::vector<std::uint8_t> const& ExtendedXmp() const { return _extendedXmp; }
		void SetExtendedXmp(std::vector<std::uint8_t> packet) { _extendedXmp = std::move(packet); }
		// The IPTC records (IIM datasets), and the block of Photoshop image resources the file
		// held (a JPEG's APP13 segments, a TIFF's tag 34377), the records among them.
		std::vector<std::uint8_t> const& Iptc() const { return _iptc; }
		void SetIptc(std::vector<std::uint8_t> records) { _iptc = std::move(records); }
		std::vector<std::uint8_t> const& PhotoshopResources() const { return _photoshopResources; }
		void SetPhotoshopResources(std::vector<std::uint8_t> block) { _photoshopResources = std::move(block); }
		// The print resolution the file gave, in whatever place its format keeps it; none when
		// it gave none.
		std::optional<PrintResolution> const& Resolution() const { return _resolution; }
		void SetResolution(std::optional<PrintResolution> resolution) { _resolution = resolution; }

	private:
		HostImage(int width, int height, int channels, int bitDepth, bool zeroed);

		int _width = 0;
		int _height = 0;
		int _channels = 0;
		int _bitDepth = 8;
		// 16-bit words so that 16-bit samples are aligned.
		std::vector<std::uint16_t, Wendale::HostStandin::LargeBlockAllocator<std::uint16_t>> _storage;
		std::vector<std::uint8_t> _exif;
		std::vector<std::uint8_t> _icc;
		std::vector<std::uint8_t> _xmp;
		std::vector<std::uint8_t> _extendedXmp;
		std::vector<std::uint8_t> _iptc;
		std::vector<std::uint8_t> _photoshopResources;
		std::optional<PrintResolution> _resolution;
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
