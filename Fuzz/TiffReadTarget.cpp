#include <algorithm>
#include <utility>
#include <vector>

#include "Check.h"
#include "ExifBlock.h"
#include "ImageReadTarget.h"

using namespace Wendale::ImageIO;

namespace
{

	// An entry of the input whose value lies where no metadata does: its tag and those bytes.
	using PlacedValue = std::pair<std::uint16_t, std::vector<std::uint8_t>>;

	// Where the input's first directory lays out its picture: its strips and tiles.
	ByteRanges PictureOf(MemoryByteSource const& input, TiffHeader const& header)
	{
		TiffReadReport report;
		report.lenient = true;
		TiffDirectory const ifd0 = ReadTiffDirectory(
			input, header.order, header.firstDirectory,
			[](int depth, std::uint16_t tag) {
				return depth == 0 && (tag == 273 || tag == 279 || tag == 324 || tag == 325);
			},
			&report);
		ByteRanges picture;
		for (auto const& [offsets, lengths] : {std::pair{273, 279}, std::pair{324, 325}})
		{
			std::vector<std::uint32_t> const starts =
				TiffNumbers(ifd0.Find(static_cast<std::uint16_t>(offsets)), header.order);
			std::vector<std::uint32_t> const sizes =
				TiffNumbers(ifd0.Find(static_cast<std::uint16_t>(lengths)), header.order);
			for (std::size_t i = 0; i < std::min(starts.size(), sizes.size()); ++i)
				picture.emplace_back(starts[i], std::uint64_t{starts[i]} + sizes[i]);
		}
		return picture;
	}

	// The values of more than 4 bytes of the directories a read of the input's metadata reaches
	// (its first directory and those its Exif, GPS and interoperability pointers lead to) that
	// lie in its header, its picture or a directory's table. A value that an entry of the same
	// tag also holds elsewhere in the file, where values may lie, is not among them: kept, it
	// may be that entry's.
	std::vector<PlacedValue> ValuesInThePictureOrStructure(std::uint8_t const* data, std::size_t size)
	{
		MemoryByteSource const input(data, size);
		TiffHeader header;
		try
		{
			header = ReadTiffHeader(input);
		}
		catch (TiffStructureError const&)
		{
			return {};
		}
		TiffReadReport layout;
		layout.lenient = true;
		ReadTiffDirectory(
			input, header.order, header.firstDirectory,
			[](int, std::uint16_t tag) {
				return tag == TiffTag::kExifIfd || tag == TiffTag::kGpsIfd || tag == TiffTag::kInteropIfd;
			},
			&layout);
		ByteRanges places = PictureOf(input, header);
		places.emplace_back(0, 8);
		places.insert(places.end(), layout.tables.begin(), layout.tables.end());
		JoinedRanges const noValues(places);
		std::vector<PlacedValue> found, elsewhere;
		for (auto const& table : layout.tables)
		{
			std::uint8_t const* const at = data + table.first;
			for (std::size_t i = 0; i < ReadU16(at, header.order) && table.first + 14 + 12 * i <= size; ++i)
			{
				std::uint8_t const* const field = at + 2 + 12 * i;
				std::uint64_t const length =
					std::uint64_t{TiffTypeSize(ReadU16(field + 2, header.order))} * ReadU32(field + 4, header.order);
				std::uint64_t const offset = ReadU32(field + 8, header.order);
				if (length > 4 && offset + length <= size)
					(noValues.Overlaps(offset, offset + length) ? found : elsewhere)
						.emplace_back(ReadU16(field, header.order),
									  std::vector<std::uint8_t>(data + offset, data + offset + length));
			}
		}
		found.erase(std::remove_if(found.begin(), found.end(),
								   [&](PlacedValue const& value) {
									   return std::find(elsewhere.begin(), elsewhere.end(), value) != elsewhere.end();
								   }),
					found.end());
		return found;
	}

	// Whether a directory, or one below it, holds one of the values.
	bool HoldsAny(TiffDirectory const& directory, std::vector<PlacedValue> const& values)
	{
		for (TiffEntry const& entry : directory.entries)
			if (std::find(values.begin(), values.end(), PlacedValue(entry.tag, entry.value)) != values.end())
				return true;
		return std::any_of(directory.subDirectories.begin(), directory.subDirectories.end(),
						   [&](auto const& sub) { return HoldsAny(sub.second, values); });
	}

} // namespace

// Reads the input as a TIFF file; the EXIF data of the image keep no value that lies in the
// file's header, its picture's strips or tiles, or its directories (every output holds no
// more of it than they do).
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	HostImage const image = Fuzz::RunImageInput(data, size, ImageFileFormat::Tiff);
	if (image.IsEmpty() || image.Exif().empty())
		return 0;
	std::vector<PlacedValue> const misplaced = ValuesInThePictureOrStructure(data, size);
	Fuzz::Check(misplaced.empty() || !HoldsAny(ParseExifBlock(image.Exif()).ifd0, misplaced),
				"a TIFF input's EXIF data keep no value lying in its header, picture or directories");
	return 0;
}
