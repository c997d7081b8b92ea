#include "ExifBlock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Wendale::ImageIO
{
	namespace
	{

		bool KeepAll(int, std::uint16_t)
		{
			return true;
		}

		// From a TIFF file's IFD0 only the camera's identity, the orientation (so that an output in
		// another format is shown the same way up) and the Exif directory belong in the block;
		// every entry of the Exif directory (and of its interoperability directory) is kept.
		bool KeepForTiffFileBlock(int depth, std::uint16_t tag)
		{
			if (depth > 0)
				return true;
			return tag == TiffTag::kMake || tag == TiffTag::kModel || tag == TiffTag::kOrientation ||
				   tag == TiffTag::kExifIfd;
		}

	} // namespace

	ParsedExif ParseExifBlock(const std::vector<std::uint8_t>& block)
	{
		const MemoryByteSource source(block);
		const TiffHeader header = ReadTiffHeader(source);
		ParsedExif parsed;
		parsed.order = header.order;
		parsed.ifd0 = ReadTiffDirectory(source, header.order, header.firstDirectory, KeepAll);
		return parsed;
	}

	std::vector<std::uint8_t> ValidatedExifBlock(std::vector<std::uint8_t> block)
	{
		try
		{
			ParseExifBlock(block);
			return block;
		}
		catch (const TiffStructureError&)
		{
			return {};
		}
	}

	std::vector<std::uint8_t> ExifBlockFromTiffFile(const std::string& path)
	{
		try
		{
			const FileByteSource source(path);
			const TiffHeader header = ReadTiffHeader(source);
			const TiffDirectory ifd0 =
				ReadTiffDirectory(source, header.order, header.firstDirectory, KeepForTiffFileBlock);
			if (ifd0.Find(TiffTag::kMake) == nullptr && ifd0.Find(TiffTag::kModel) == nullptr &&
				ifd0.subDirectories.empty())
				return {};
			return SerialiseTiffBlock(ifd0, header.order);
		}
		catch (const TiffStructureError&)
		{
			return {}; // BigTIFF, or metadata that cannot be read safely: no EXIF for this image
		}
	}

	void AppendExifSubDirectories(const std::string& tiffPath, const ParsedExif& exif)
	{
		const int fd = ::open(tiffPath.c_str(), O_RDWR | O_CLOEXEC);
		if (fd < 0)
			throw TiffStructureError(std::string("cannot reopen: ") + std::strerror(errno));
		struct FdCloser
		{
			int fd;
			~FdCloser() { ::close(fd); }
		} closer{fd};
		const FileByteSource source(tiffPath);
		const TiffHeader header = ReadTiffHeader(source);
		std::uint8_t countBytes[2];
		source.Read(header.firstDirectory, 2, countBytes);
		const std::uint16_t count = ReadU16(countBytes, header.order);
		std::vector<std::uint8_t> fields(count * std::size_t{12});
		source.Read(header.firstDirectory + std::uint64_t{2}, fields.size(), fields.data());
		std::uint64_t end = source.Size();
		for (std::uint16_t i = 0; i < count; ++i)
		{
			const std::uint16_t tag = ReadU16(&fields[i * std::size_t{12}], header.order);
			const auto sub = exif.ifd0.subDirectories.find(tag);
			if (sub == exif.ifd0.subDirectories.end())
				continue;
			end += end % 2;
			if (end > UINT32_MAX)
				throw TiffStructureError("file too large for EXIF data");
			const std::vector<std::uint8_t> bytes =
				SerialiseTiffDirectory(sub->second, header.order, static_cast<std::uint32_t>(end));
			std::uint8_t field[12];
			WriteU16(field, tag, header.order);
			WriteU16(field + 2, TiffType::kLong, header.order);
			WriteU32(field + 4, 1, header.order);
			WriteU32(field + 8, static_cast<std::uint32_t>(end), header.order);
			const off_t fieldOffset = static_cast<off_t>(header.firstDirectory + 2 + std::uint64_t{i} * 12);
			if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(end)) !=
					static_cast<ssize_t>(bytes.size()) ||
				::pwrite(fd, field, sizeof field, fieldOffset) != static_cast<ssize_t>(sizeof field))
				throw TiffStructureError("write failed");
			end += bytes.size();
		}
	}

	std::string AsciiValue(const TiffEntry& entry)
	{
		std::string text(entry.value.begin(), entry.value.end());
		const std::size_t end = text.find('\0');
		return end == std::string::npos ? text : text.substr(0, end);
	}

} // namespace Wendale::ImageIO
