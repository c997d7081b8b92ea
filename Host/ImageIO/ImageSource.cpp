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

	SeekableImageSource::SeekableImageSource(std::string const& path) : ImageSource(path), bytes_(OpenFile(path))
	{
	}

	SeekableImageSource::SeekableImageSource(std::uint8_t const* data, std::size_t size, std::string name)
		: ImageSource(std::move(name)), bytes_(std::make_unique<MemoryByteSource>(data, size))
	{
	}

	std::vector<std::uint8_t> SeekableImageSource::Start(std::size_t length)
	{
		std::vector<std::uint8_t> start(static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_->Size())));
		ReadAt(0, start.size(), start.data());
		return start;
	}

	std::size_t SeekableImageSource::Read(std::uint8_t* out, std::size_t length)
	{
		const std::uint64_t size = bytes_->Size();
		auto const got =
			static_cast<std::size_t>(position_ >= size ? 0 : std::min<std::uint64_t>(length, size - position_));
		ReadAt(position_, got, out);
		position_ += got;
		return got;
	}

	void SeekableImageSource::ReadAt(std::uint64_t offset, std::size_t length, std::uint8_t* out) const
	{
		try
		{
			bytes_->Read(offset, length, out);
		}
		catch (TiffStructureError const& error)
		{
			throw ImageFileError(Name(), error.what());
		}
	}

} // namespace Wendale::ImageIO
