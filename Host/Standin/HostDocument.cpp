/*
 * Holds one image with its geometry and mode, and gives checked access to its interleaved samples.
 * Both constructors run CheckGeometry; the one taking an existing image also checks that the
 * image's channels and depth match the mode's planes. Get and Set go through Offset, which
 * bounds-checks the coordinates and plane and throws once the image is empty. An optional
 * selection mask drives SelectionAt and FilterRect's bounding box.
 */
#include "HostDocument.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Wendale::HostStandin
{

	namespace
	{

		bool IsColourMode(int16_t mode)
		{
			// CheckGeometry rejects any mode with a zero plane count before ColourPlanes is used
			// to size anything.
			return WPPlaneCountOfMode(mode, 0) != 0;
		}

	} // namespace

	Document::Document(int width, int height, int16_t mode, int extraChannels)
		: _width(width), _height(height), _mode(mode), _extraChannels(extraChannels)
	{
		// Checked before the image is sized, so a bad mode or size never reaches HostImage.
		CheckGeometry();
		// Sample bits are BytesPerSample times 8: 16 for modes from kWPModeGrey16 up, otherwise 8.
		_image = Wendale::ImageIO::HostImage(width, height, Planes(), BytesPerSample() * 8);
	}

	Document::Document(Wendale::ImageIO::HostImage taken, int16_t mode, int extraChannels)
		: _width(taken.Width()), _height(taken.Height()), _mode(mode), _extraChannels(extraChannels),
		  _image(std::move(taken))
	{
		CheckGeometry();
		// Compared against all planes, extra channels included: a mode with 3 colour planes plus 1
		// extra channel needs a 4-channel image.
		if (_image.Channels() != Planes() || static_cast<int>(_image.BytesPerSample()) != BytesPerSample())
			throw std::invalid_argument("the image's channels and depth are not those of the document's mode");
	}

	void Document::CheckGeometry() const
	{
		if (_width < 1 || _height < 1)
			throw std::invalid_argument("a document has at least one pixel on each axis");
		if (!IsColourMode(_mode))
			throw std::invalid_argument("the host holds no documents of image mode " + std::to_string(_mode));
		if (_extraChannels < 0 || Planes() > Wendale::ImageIO::HostImage::kMaximumChannels)
			throw std::invalid_argument("unsupported number of extra channels");
	}

	void Document::SwapPixels(Document& other)
	{
		if (_width != other._width || _height != other._height || _mode != other._mode ||
			_extraChannels != other._extraChannels)
			throw std::invalid_argument("pixels are swapped between documents of one geometry only");
		_image.SwapSamples(other._image);
	}

	int Document::ColourPlanes() const
	{
		return WPPlaneCountOfMode(_mode, 0);
	}

	int Document::BytesPerSample() const
	{
		// Relies on every 16-bit mode numbering at or above kWPModeGrey16.
		return _mode >= kWPModeGrey16 ? 2 : 1;
	}

	unsigned Document::FullScale() const
	{
		// 16-bit samples top out at 32768, not 65535; Set rejects anything higher.
		return BytesPerSample() == 1 ? 255u : 32768u;
	}

	std::size_t Document::RowBytes() const
	{
		return static_cast<std::size_t>(_width) * Planes() * BytesPerSample();
	}

	std::size_t Document::Offset(int x, int y, int plane) const
	{
		if (x < 0 || x >= _width || y < 0 || y >= _height || plane < 0 || plane >= Planes())
			throw std::out_of_range("sample outside the document");
		if (_image.IsEmpty())
			throw std::logic_error("the document's image was taken");
		// Example: width 10, 3 planes and 2 bytes per sample give RowBytes 60, so sample (2, 1,
		// plane 1) is at 1*60 + (2*3+1)*2 = 74.
		return static_cast<std::size_t>(y) * RowBytes() +
			   (static_cast<std::size_t>(x) * Planes() + plane) * BytesPerSample();
	}

	unsigned Document::Get(int x, int y, int plane) const
	{
		std::size_t offset = Offset(x, y, plane);
		if (BytesPerSample() == 1)
			return Data()[offset];
		uint16_t value;
		// memcpy reads the 16-bit sample in host byte order without assuming the offset is
		// aligned.
		std::memcpy(&value, Data() + offset, sizeof value);
		return value;
	}

	void Document::Set(int x, int y, int plane, unsigned value)
	{
		std::size_t offset = Offset(x, y, plane);
		// The range check follows Offset, so a coordinate outside the image is reported first.
		if (value > FullScale())
			throw std::out_of_range("sample value above the host's full scale");
		if (BytesPerSample() == 1)
		{
			Data()[offset] = static_cast<unsigned char>(value);
		}
		else
		{
			uint16_t v = static_cast<uint16_t>(value);
			std::memcpy(Data() + offset, &v, sizeof v);
		}
	}

	void Document::SetSelection(std::vector<uint8_t> mask)
	{
		if (mask.size() != static_cast<std::size_t>(_width) * _height)
			throw std::invalid_argument("the selection must have one value per pixel");
		_selection = std::move(mask);
	}

	uint8_t Document::SelectionAt(int x, int y) const
	{
		if (x < 0 || x >= _width || y < 0 || y >= _height)
			throw std::out_of_range("selection pixel outside the document");
		// Without a selection, every pixel counts as fully selected.
		return _selection ? (*_selection)[static_cast<std::size_t>(y) * _width + x] : 255;
	}

	VRect Document::FilterRect() const
	{
		if (!_selection)
			return VRect{0, 0, _height, _width};
		// Starts inverted so the first selected pixel sets all four sides. If no pixel is
		// selected, bottom stays at or above top's opposite and an empty rect is returned.
		// Example: only pixel (3,2) selected gives top 2, left 3, bottom 3, right 4.
		VRect box{_height, _width, 0, 0};
		for (int y = 0; y < _height; ++y)
		{
			for (int x = 0; x < _width; ++x)
			{
				if ((*_selection)[static_cast<std::size_t>(y) * _width + x] == 0)
					continue;
				box.top = std::min(box.top, y);
				box.left = std::min(box.left, x);
				box.bottom = std::max(box.bottom, y + 1);
				box.right = std::max(box.right, x + 1);
			}
		}
		if (box.bottom <= box.top)
			return VRect{0, 0, 0, 0};
		return box;
	}

	bool Document::SamePixelsAs(Document const& other) const
	{
		// The selection is not part of this comparison.
		return _width == other._width && _height == other._height && _mode == other._mode &&
			   _extraChannels == other._extraChannels && _image.SameSamplesAs(other._image);
	}

} // namespace Wendale::HostStandin
