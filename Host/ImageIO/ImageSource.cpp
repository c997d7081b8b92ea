/*
 * Adapts a ByteSource to ImageSource, turning its TiffStructureError into an ImageFileError naming
 * the source. Start reads from offset zero without moving the position, and Read advances a
 * position clamped to the size.
 */
#include "ImageSource.h"

#include <algorithm>

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		std::unique_ptr<ByteSource> OpenFile(std::string const& path)
		{
			try
			{
				return std::make_unique<FileByteSource>(path);
			}
			catch (TiffStructureError const& error)
			{
				throw ImageFileError(path, error.what());
			}
		}

	} // namespace

	SeekableImageSource::SeekableImageSource(std::string const& path) : ImageSource(path), _bytes(OpenFile(path))
	{
	}

	SeekableImageSource::SeekableImageSource(std::uint8_t const* data, std::size_t size, std::string name)
		: ImageSource(std::move(name)), _bytes(std::make_unique<MemoryByteSource>(data, size))
	{
	}

	std::vector<std::uint8_t> SeekableImageSource::Start(std::size_t length)
	{
		// Clamped to the size: asking for 16 bytes of a 10-byte file gives 10.
		std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(length, _bytes->Size())));
		ReadAt(0, start.size(), start.data());
		return start;
	}

	std::size_t SeekableImageSource::Read(std::uint8_t* out, std::size_t length)
	{
		std::uint64_t const size = _bytes->Size();
		// At or past the end nothing is read and 0 is returned, the short read that marks the
		// file's end.
		auto const got =
			static_cast<std::size_t>(_position >= size ? 0 : std::min<std::uint64_t>(length, size - _position));
		ReadAt(_position, got, out);
		_position += got;
		return got;
	}

	void SeekableImageSource::ReadAt(std::uint64_t offset, std::size_t length, std::uint8_t* out) const
	{
		try
		{
			_bytes->Read(offset, length, out);
		}
		catch (TiffStructureError const& error)
		{
			throw ImageFileError(Name(), error.what());
		}
	}

} // namespace Wendale::ImageIO
