#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// Where the pictures of a TIFF file (classic or BigTIFF) or an EXIF block lie, by what
	// their directories declare: the strips (StripOffsets, StripByteCounts), the tiles
	// (TileOffsets, TileByteCounts) and the JPEG stream (JPEGInterchangeFormat and its length)
	// of each, their offsets and lengths of any integer type libtiff reads (TiffIntegers).
	// Reads are bounded by the source; what cannot be read declares no place.

	// The places of the picture the directory at `offset` of an EXIF block lays out, in the
	// order its entries give them, each cut at the end of the source (a place that begins past
	// it is none); those whose lengths the directory gives alone. Nothing when the directory
	// cannot be read.
	ByteRanges PictureOfDirectory(ByteSource const& source, TiffForm const& form, std::uint64_t offset);

	// Where a TIFF file holds no metadata: its header and its pictures. Where the walk over its
	// directories could not reach every one, a picture may lie anywhere: `unfinished` says why
	// (empty when it did), and no byte but those of the first directory's own table is known
	// to be free of pictures.
	struct TiffPicturePlaces
	{
		JoinedRanges places;
		std::string unfinished;
	};

	// How libtiff reads the strips or tiles of one directory, asked of libtiff itself once it has
	// read the directory: the bytes each uncompressed one holds by its rows (`full`, and `last`
	// for the last of each plane of `perPlane`, `count` in all; 0 for a compressed picture,
	// which libtiff reads by its counts alone), and the offset and count it holds for each
	// (its estimates where the file's counts are bogus).
	struct StrilesAsLibtiffReads
	{
		std::uint64_t perPlane = 0, count = 0, full = 0, last = 0;
		ByteRanges places; // each (offset, count)
	};
	// Asks libtiff how it reads the directory at an offset of the file; none where libtiff reads
	// no picture there.
	using AskLibtiff = std::function<std::optional<StrilesAsLibtiffReads>(std::uint64_t offset)>;

	// Adds to `found.places` the places of every picture the TIFF file declares but the strips
	// and tiles of its first directory (the picture read, which the caller adds as its reader
	// reads it): wherever a directory the walk reaches names a picture, it is one. A picture
	// counts as far as a reader may read it: where the file does not say how large it is (no
	// lengths, fewer lengths than offsets, a length of 0 or a negative one), to the end of the
	// file; a place at offset 0 of length 0 is none (a sparse file's empty tile). The walk
	// reaches every directory of the chain from `header` (its pages and thumbnails), every
	// SubIFD (tag 330) below them with the SubIFDs' own chains, and the Exif, GPS and
	// interoperability directories their pointer tags lead to (those the metadata are read
	// from among them), and the same below each of these, however deep: each directory is
	// visited once, the directories still to visit a list of the walk's own. The arrays of
	// offsets and counts are read 4,096 numbers at a time: the cost is one pass over them,
	// places in order join as they come. Two bounds remain, and reaching one sets
	// `found.unfinished`: more directories than libtiff reads in a file (1,048,576), and the
	// tables and arrays read coming to more than twice the file (directories sharing their
	// bytes); so does a file that cannot be read further. Never throws for what the file holds.
	// An uncompressed strip or tile counts as far as its rows reach, as libtiff reads it: where
	// each entry that sizes it has the type and count its tag is defined with, by those entries;
	// where one has another form, which libtiff may ignore (taking its default instead), repair
	// or refuse, as `ask` answers for that directory, and, where libtiff reads none there or
	// `ask` is empty, to the end of the file.
	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, TiffPicturePlaces& found,
							 AskLibtiff const& ask = {});

} // namespace Wendale::ImageIO
