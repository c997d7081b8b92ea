// The document the host stand-in filters: an 8- or 16-bit image held in memory,
// with optional extra channels, an optional selection mask and an optional EXIF block.
// Its pixels and metadata are the host's one image type, moved in from the file that
// was read and moved out to the file that is written.
#pragma once

#include "HostImage.h"
#include "PluginAPI.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Wendale::HostStandin
{

	// Pixels are interleaved, every plane of a pixel together: the mode's colour channels
	// first, then the extra channels. Samples use the host's ranges: 0..255 for 8-bit and
	// 0..32768 for 16-bit modes.
	class Document
	{
	public:
		// Any of the ten colour modes of the plug-in API (1, 3, 4, 5, 6, 9, 10, 11, 12, 13);
		// width and height at least 1. Throws std::invalid_argument otherwise.
		Document(int width, int height, int16_t mode, int extraChannels = 0);
		// Takes the image's samples and metadata as they are; its channel count and depth
		// must be those of the mode with the extra channels (std::invalid_argument otherwise).
		Document(Wendale::ImageIO::HostImage image, int16_t mode, int extraChannels = 0);

		// The pixels and metadata; TakeImage leaves the document without them.
		Wendale::ImageIO::HostImage const& Image() const { return _image; }
		Wendale::ImageIO::HostImage TakeImage() { return std::move(_image); }
		// Exchanges the pixels (not the metadata or selection) with a document of the same
		// geometry: the end of a run hands over the destination's pixels this way.
		void SwapPixels(Document& other);

		int Width() const { return _width; }
		int Height() const { return _height; }
		int16_t Mode() const { return _mode; }
		int ColourPlanes() const;
		int Planes() const { return ColourPlanes() + _extraChannels; }
		int BytesPerSample() const; // 1 or 2
		unsigned FullScale() const; // 255 or 32768

		// Sample access; throws std::out_of_range outside the image or the sample range.
		unsigned Get(int x, int y, int plane) const;
		void Set(int x, int y, int plane, unsigned value);

		// The selection: one byte 0..255 per pixel, row after row. No selection means the
		// whole image is filtered and nothing is masked.
		void SetSelection(std::vector<uint8_t> mask);
		bool HasSelection() const { return _selection.has_value(); }
		uint8_t SelectionAt(int x, int y) const; // 255 without a selection
		// The bounding box of the selected (non-zero) pixels, or the whole image without a
		// selection; empty when nothing is selected.
		VRect FilterRect() const;

		// The EXIF block; empty means none.
		void SetEXIF(std::vector<uint8_t> block) { _image.SetExif(std::move(block)); }
		std::vector<uint8_t> const& EXIF() const { return _image.Exif(); }

		// Raw interleaved samples (uint8_t or uint16_t per BytesPerSample).
		unsigned char* Data() { return _image.Bytes(); }
		unsigned char const* Data() const { return _image.Bytes(); }
		std::size_t RowBytes() const;

		bool SamePixelsAs(Document const& other) const;

	private:
		std::size_t Offset(int x, int y, int plane) const;
		void CheckGeometry() const;

		int _width;
		int _height;
		int16_t _mode;
		int _extraChannels;
		Wendale::ImageIO::HostImage _image;
		std::optional<std::vector<uint8_t>> _selection;
	};

} // namespace Wendale::HostStandin
