#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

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
	// to be free of pictures. The places of the pictures libtiff is still to be asked about
	// (`rest`, empty when there are none) are added the first time a place is asked about that
	// shares no byte with those found: a file whose metadata lie clear of its pictures, or that
	// holds none, asks nothing; `rest` reads the file, which must outlive it.
	struct TiffPicturePlaces final : NotMetadata
	{
		TiffPicturePlaces() = default;
		TiffPicturePlaces(JoinedRanges found, std::string why) : places(std::move(found)), unfinished(std::move(why)) {}

		bool Overlaps(std::uint64_t first, std::uint64_t end) const override;

		mutable JoinedRanges places; // (the rest added when first needed)
		std::string unfinished;
		mutable std::function<void(JoinedRanges&)> rest;
	};

	// How libtiff reads the strips or tiles of one directory, asked of libtiff itself: for each
	// it holds, the offset and byte count it holds (its repairs and estimates where the file's
	// are bogus) and, for an uncompressed one, the bytes its rows take (its strip or tile size),
	// which it reads whatever the count says; 0 for a compressed one, read by its count.
	using LibtiffPlace = std::function<void(std::uint64_t offset, std::uint64_t count, std::uint64_t rows)>;
	// Asks libtiff how it reads the directory at an offset of the file, calling `place` for each
	// strip or tile; answers whether it reads a picture there at all.
	using AskLibtiff = std::function<bool(std::uint64_t offset, LibtiffPlace const& place)>;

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
	// Where a directory's strips and tiles lie and how far each reaches is libtiff's answer
	// (`ask`), for every directory that holds an entry of them (StripOffsets, StripByteCounts,
	// TileOffsets, TileByteCounts, TileWidth, TileLength): each place libtiff reads, as far as it
	// reads it, beside those the directory's own offsets and counts give; where libtiff reads no
	// picture there, or `ask` is empty, every strip and tile the directory gives reaches the end
	// of the file. libtiff is asked once the walk is over: at once, or, `whenNeeded`, by
	// `found.rest`.
	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, TiffPicturePlaces& found,
							 AskLibtiff const& ask = {}, bool whenNeeded = false);

} // namespace Wendale::ImageIO
