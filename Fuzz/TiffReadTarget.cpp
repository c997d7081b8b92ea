#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Check.h"
#include "ExifBlock.h"
#include "ImageCodecs.h"
#include "ImageReadTarget.h"

using namespace Wendale::ImageIO;

namespace
{

	// An entry of the input whose value lies where no metadata does: its tag and those bytes.
	using PlacedValue = std::pair<std::uint16_t, std::vector<std::uint8_t>>;

	// Whether the value of the entry `field` of a directory's table (of more than its entry
	// holds, and within the input) lies in the file's header, in `places` or in `tables`, and
	// its bytes.
	struct Value
	{
		bool placed = false;
		bool there = false;
		std::vector<std::uint8_t> bytes;
	};
	Value ValueOf(std::uint8_t const* data, std::size_t size, std::uint8_t const* field, TiffForm const& form,
				  JoinedRanges const& places, JoinedRanges const& tables)
	{
		std::uint64_t const unit = form.TypeSize(ReadU16(field + 2, form.order)), count = form.Word(field + 4);
		std::uint64_t const offset = form.Word(field + 4 + form.WordBytes());
		if (unit == 0 || count > size / unit || unit * count <= form.WordBytes() || offset > size ||
			unit * count > size - offset)
			return {};
		std::uint64_t const length = unit * count;
		// (the header, 8 bytes or a BigTIFF's 16, as the target knows it itself)
		bool const inHeader = offset < (form.big ? 16 : 8);
		return {true, inHeader || places.Overlaps(offset, offset + length) || tables.Overlaps(offset, offset + length),
				std::vector<std::uint8_t>(data + offset, data + offset + length)};
	}

	// The entries of the table at `offset` that lie within the input, in its order.
	std::vector<std::uint8_t const*> FieldsOf(std::uint8_t const* data, std::size_t size, std::uint64_t offset,
											  TiffForm const& form)
	{
		std::vector<std::uint8_t const*> fields;
		if (offset > size || form.CountBytes() > size - offset)
			return fields;
		std::uint64_t const count =
			std::min({form.EntryCount(data + offset), (size - offset - form.CountBytes()) / form.EntryBytes(),
					  kMostTiffEntries});
		for (std::uint64_t i = 0; i < count; ++i)
			fields.push_back(data + offset + form.CountBytes() + form.EntryBytes() * i);
		return fields;
	}

	// What of the input lies where no metadata does: its header, its pictures, and the tables of
	// the directories a read of its metadata finds sound.
	struct NoMetadata
	{
		TiffHeader header;
		JoinedRanges pictures;
		bool unfinished = false; // (where not every picture could be found: no byte is known free of them)
		JoinedRanges tables;
		ByteRanges tableList;
	};
	std::optional<NoMetadata> WhereNoMetadataLies(std::uint8_t const* data, std::size_t size)
	{
		MemoryByteSource const input(data, size);
		NoMetadata found;
		try
		{
			found.header = ReadTiffFileHeader(input);
		}
		catch (TiffStructureError const&)
		{
			return std::nullopt;
		}
		TiffPicturePlaces places = WhereTiffPicturesLie(input);
		found.pictures = std::move(places.places);
		found.unfinished = !places.unfinished.empty();
		TiffReadReport layout;
		layout.lenient = true;
		layout.notMetadata = &found.pictures;
		TiffForm const form = found.header.Form();
		ReadTiffDirectory(
			input, form, found.header.firstDirectory,
			[](int, std::uint16_t tag) {
				return tag == TiffTag::kExifIfd || tag == TiffTag::kGpsIfd || tag == TiffTag::kInteropIfd;
			},
			&layout);
		// (a table below the first without the link to a next one, which it does not use)
		for (auto [first, end] : layout.tables)
		{
			if (first != found.header.firstDirectory)
				end = std::min<std::uint64_t>(end, first + form.CountBytes() +
													   form.EntryBytes() *
														   std::min(form.EntryCount(data + first), kMostTiffEntries));
			found.tableList.emplace_back(first, end);
		}
		found.tables = JoinedRanges(found.tableList);
		return found;
	}

	// The values of more than 4 bytes of the directories a read of the input's metadata reaches
	// (its first directory and those its Exif, GPS and interoperability pointers lead to) that
	// lie where no metadata does. A value that an entry of the same tag also holds elsewhere in
	// the file, where values may lie, is not among them: kept, it may be that entry's.
	std::vector<PlacedValue> ValuesWhereNoMetadataLies(std::uint8_t const* data, std::size_t size, NoMetadata const& no)
	{
		std::vector<PlacedValue> found, elsewhere;
		TiffForm const form = no.header.Form();
		for (auto const& table : no.tableList)
			for (std::uint8_t const* field : FieldsOf(data, size, table.first, form))
			{
				Value value = ValueOf(data, size, field, form, no.pictures, no.tables);
				if (value.placed)
					(value.there ? found : elsewhere).emplace_back(ReadU16(field, form.order), std::move(value.bytes));
			}
		found.erase(std::remove_if(found.begin(), found.end(),
								   [&](PlacedValue const& value) {
									   return std::find(elsewhere.begin(), elsewhere.end(), value) != elsewhere.end();
								   }),
					found.end());
		return found;
	}

	// Where the value of the first entry of `tag` in the input's first directory lies.
	enum class Placed { NoEntry, WhereValuesMayLie, WhereNoMetadataLies };
	Placed PlaceOf(std::uint8_t const* data, std::size_t size, NoMetadata const& no, std::uint16_t tag)
	{
		TiffForm const form = no.header.Form();
		for (std::uint8_t const* field : FieldsOf(data, size, no.header.firstDirectory, form))
			if (ReadU16(field, form.order) == tag)
				return ValueOf(data, size, field, form, no.pictures, no.tables).there ? Placed::WhereNoMetadataLies
																					  : Placed::WhereValuesMayLie;
		return Placed::NoEntry;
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

// Reads the input as a TIFF file; its metadata keep no value that lies in the file's header,
// its pictures (every directory's strips, tiles and JPEG stream, and the first directory's
// strips or tiles as libtiff reads them) or its directories: no EXIF value, and no XMP packet,
// ICC profile, IPTC records or Photoshop resources from a tag lying there. Where its pictures
// could not all be found, they keep only what the first directory's entries hold themselves.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	HostImage const image = Fuzz::RunImageInput(data, size, ImageFileFormat::Tiff);
	if (image.IsEmpty())
		return 0;
	std::optional<NoMetadata> const no = WhereNoMetadataLies(data, size);
	if (!no)
		return 0;
	if (no->unfinished)
	{
		bool inItsEntries = image.Exif().empty();
		if (!inItsEntries)
		{
			ParsedExif const exif = ParseExifBlock(image.Exif());
			inItsEntries = exif.ifd0.subDirectories.empty() &&
						   std::all_of(exif.ifd0.entries.begin(), exif.ifd0.entries.end(), [&](TiffEntry const& entry) {
							   return entry.value.size() <= no->header.Form().WordBytes();
						   });
		}
		Fuzz::Check(inItsEntries && image.Xmp().empty() && image.ExtendedXmp().empty() && image.IccProfile().empty() &&
						image.Iptc().empty() && image.PhotoshopResources().empty(),
					"a TIFF input whose pictures could not all be found keeps only the values its first directory's "
					"entries hold themselves");
		return 0;
	}
	if (!image.Exif().empty())
	{
		std::vector<PlacedValue> const misplaced = ValuesWhereNoMetadataLies(data, size, *no);
		Fuzz::Check(misplaced.empty() || !HoldsAny(ParseExifBlock(image.Exif()).ifd0, misplaced),
					"a TIFF input's EXIF data keep no value lying in its header, pictures or directories");
	}
	auto const there = [&](std::uint16_t tag) { return PlaceOf(data, size, *no, tag) == Placed::WhereNoMetadataLies; };
	Fuzz::Check(!there(TiffTag::kXmp) || (image.Xmp().empty() && image.ExtendedXmp().empty()),
				"a TIFF input's XMP packet lying in its header, pictures or directories is left out");
	Fuzz::Check(!there(TiffTag::kIccProfile) || image.IccProfile().empty(),
				"a TIFF input's ICC profile lying in its header, pictures or directories is left out");
	// (the records and the resources come from either tag)
	Placed const iptc = PlaceOf(data, size, *no, TiffTag::kIptc),
				 resources = PlaceOf(data, size, *no, TiffTag::kPhotoshopResources);
	Fuzz::Check(iptc == Placed::WhereValuesMayLie || resources == Placed::WhereValuesMayLie ||
					(iptc == Placed::NoEntry && resources == Placed::NoEntry) ||
					(image.Iptc().empty() && image.PhotoshopResources().empty()),
				"a TIFF input's IPTC records and Photoshop resources lying in its header, pictures or directories "
				"are left out");
	return 0;
}
