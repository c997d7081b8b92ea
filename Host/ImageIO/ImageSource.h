#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// The bytes of an image file as the readers take them, with the name that stands for the
	// file in their errors and warnings. A PNG or JPEG file is read in order from its start,
	// which every source gives, a stream (a pipe, standard input) as its bytes come. A TIFF
	// file's directories and strips may lie anywhere: its reader takes the whole file at any
	// offset, which a stream gives only once it has been copied.
	// A source that cannot give its bytes throws ImageFileError naming it; a stream's source
	// may throw what stops it as well. The readers pass either on.
	class ImageSource
	{
	public:
		explicit ImageSource(std::string name) : _name(std::move(name)) {}
		virtual ~ImageSource() = default;
		ImageSource(ImageSource const&) = delete;
		ImageSource& operator=(ImageSource const&) = delete;

		std::string const& Name() const { return _name; }

		// The file's first bytes, up to `length` (fewer when it is shorter); the first Read still
		// starts at the start. Before any Read.
		virtual std::vector<std::uint8_t> Start(std::size_t length) = 0;
		// Copies up to `length` bytes from where the last read ended: fewer only at the file's end.
		virtual std::size_t Read(std::uint8_t* out, std::size_t length) = 0;
		// The whole file, read at any offset. Before any Read.
		virtual ByteSource const& Whole() = 0;

	private:
		std::string _name;
	};

	// A file read where it lies, or a file's bytes in memory: both read at any offset.
	class SeekableImageSource : public ImageSource
	{
	public:
		// The file at `path`; ImageFileError naming it when it cannot be opened.
		explicit SeekableImageSource(std::string const& path);
		// Bytes the caller keeps for as long as the source is read; `name` stands for them.
		SeekableImageSource(std::uint8_t const* data, std::size_t size, std::string name);

		std::vector<std::uint8_t> Start(std::size_t length) override;
		std::size_t Read(std::uint8_t* out, std::size_t length) override;
		ByteSource const& Whole() override { return *_bytes; }

	private:
		void ReadAt(std::uint64_t offset, std::size_t length, std::uint8_t* out) const;

		std::unique_ptr<ByteSource> _bytes;
		std::uint64_t _position = 0;
	};

} // namespace Wendale::ImageIO
