#pragma once

#include <cstdint>

#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// Where the pictures of a TIFF file (classic or BigTIFF) or an EXIF block lie, by what
	// their directories declare: the strips (StripOffsets, StripByteCounts), the tiles
	// (TileOffsets, TileByteCounts) and the JPEG stream (JPEGInterchangeFormat and its length)
	// of each. Reads are bounded by the source; what cannot be read declares no place.

	// The places of the picture the directory at `offset` lays out, in the order its entries
	// give them, each cut at the end of the source (a place that begins past it is none).
	// Nothing when the directory cannot be read.
	ByteRanges PictureOfDirectory(ByteSource const& source, TiffForm const& form, std::uint64_t offset);

	// Adds to `pictures` the places of every picture the TIFF file declares but the strips and
	// tiles of its first directory (the picture read, which the caller adds as its reader reads
	// it): wherever a directory the walk reaches names a picture, it is one. The walk reaches
	// every directory of the chain from `header` (its pages and thumbnails, and the first one's
	// JPEG stream), every SubIFD (tag 330) below them with the SubIFDs' own chains, and the
	// Exif, GPS and interoperability directories their pointer tags lead to (those the
	// metadata are read from among them), and the same below each of these, four levels deep.
	// The arrays of offsets and counts are read 4,096 numbers at a time: the cost is one pass
	// over them, places in order join as they come. A directory is visited once; the walk
	// stops at 65,536 directories, or once the tables and arrays it has read come to more than
	// twice the file (directories sharing their bytes), its places so far added. Never throws
	// for what the file holds.
	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, JoinedRanges& pictures);

} // namespace Wendale::ImageIO
