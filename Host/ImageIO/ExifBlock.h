#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HostImage.h"
#include "TiffPictures.h"
#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// The EXIF block as the filters read it: a TIFF header ("II" or "MM"), IFD0 and, through
	// tag 34665, the Exif directory, all offsets counted from the header.

	// The block an image read from `path` carries: the block itself when it reads completely;
	// when it is damaged (a value or directory past its end, values larger together than the
	// block, a directory loop), the tags that can be read, Orientation first, laid out again;
	// empty when nothing can be read. Anything left out is one warning line naming `path`.
	std::vector<std::uint8_t> ReadableExifBlock(std::vector<std::uint8_t> block, std::string const& path);

	// Builds the block for the TIFF file `source` (named `path`): IFD0 with every tag of the
	// file's first directory that describes the picture (all but those BelongsToItsFile names
	// and the XMP, IPTC and Photoshop tags, which the image keeps apart; an upright Orientation
	// and the resolution too), each value as it was, and the pointers to copies of the file's
	// Exif and GPS directories (without the tags that name a picture of the file,
	// LocatesAPicture), in the file's byte order. A BigTIFF's values of its 8-byte types are
	// held in the block's 4-byte types (a LONG8 as a LONG, an SLONG8 as an SLONG, an IFD8 as
	// an IFD); one beyond them is left out with a warning. Its maker note, which no output
	// keeps, is left out with a warning, and an Exif directory that held nothing else with it.
	// Empty when the file has none of these or its metadata cannot be read at all; damaged
	// parts are left out with a warning:
	// a value lying in the file's header and `pictures` or in a directory's table, and a
	// directory below the first whose table lies there, over values read before it or past the
	// end of the file (TiffReadReport::notMetadata), among them; a pointer to a directory that
	// holds no offset leaves that directory out. Where the pictures could not all be found,
	// the tags whose values the first directory's entries hold themselves alone, without a
	// word (the caller says so).
	std::vector<std::uint8_t> ExifBlockFromTiffFile(ByteSource const& source, std::string const& path,
													TiffPicturePlaces const& pictures);

	// The block as a JPEG or PNG output at `path` carries it: without the thumbnail (IFD1
	// describes the unfiltered picture: its link is gone and its bytes are zeros), the rest
	// left where it was so that offsets inside a maker note stay valid; the pictures it holds
	// elsewhere (a camera's preview in its maker note or a directory of its own) are blanked
	// in place. A block larger than `largest` bytes is cut at its thumbnail when that ends the
	// block, or else sheds, in this order, its maker note, its values of more than a
	// kilobyte, everything but Make, Model, Orientation and the small Exif values, and then
	// everything but Make, Model and Orientation, with a warning line that names what of the
	// maker note and those values was there and went (none when the thumbnail alone went) or
	// what stays; empty, with a warning line, when even that does not fit or nothing would
	// stay; empty, without a word, when no entry of it holds a value (a thumbnail alone). The
	// entries that hold nothing (of a count of 0) are taken out of their directories, every
	// value staying in place.
	std::vector<std::uint8_t> ExifBlockForOutput(std::vector<std::uint8_t> const& block, std::size_t largest,
												 std::string const& path);
	struct ParsedExif
	{
		ByteOrder order = ByteOrder::LittleEndian;
		TiffDirectory ifd0; // with its Exif and GPS sub-directories
	};

	// Reads a block completely; throws TiffStructureError when it is malformed.
	ParsedExif ParseExifBlock(std::vector<std::uint8_t> const& block, TiffReadReport* report = nullptr);

	// The block's directories as a TIFF output at `path` adds them to its IFD0: without the
	// tags that belong to a file (BelongsToItsFile: the TIFF file states its own) but a copy
	// of an ICC profile (the output's own where the image carries none), and without
	// the maker note, whose offsets count from a block that the TIFF file does not keep (a
	// warning says so), and without the entries that hold nothing and the directories that
	// leaves empty, which libtiff refuses, nor those below the first that name a picture of
	// the block (LocatesAPicture), whose places the TIFF file would take for its own. Nothing
	// when the block is empty or nothing of it can be read.
	std::optional<ParsedExif> ExifForTiffOutput(std::vector<std::uint8_t> const& block, std::string const& path);

	// The print resolution the block's first directory states: XResolution and YResolution
	// (positive rationals) in its ResolutionUnit (inches where it has none, as EXIF and TIFF
	// say); none when either is missing or unreadable, or the unit is not one of the three.
	std::optional<PrintResolution> ResolutionInExif(std::vector<std::uint8_t> const& block);

	// The print resolution an output of `image` states: its EXIF data's where they state one
	// (what photo software shows), else the one its input kept in its format's own place,
	// else that of its image resources (their ResolutionInfo).
	std::optional<PrintResolution> ResolutionToWrite(HostImage const& image);

	// Says that the EXIF data of the file at `path` were damaged and left out, for `reason`
	// (for a block its codec refused before it reached ReadableExifBlock).
	void WarnExifLeftOut(std::string const& path, std::string const& reason);

	// The text of an ASCII entry up to its first NUL (or its end when it has none).
	std::string AsciiValue(TiffEntry const& entry);

} // namespace Wendale::ImageIO
