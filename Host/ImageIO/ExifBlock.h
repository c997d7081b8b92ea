#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// The EXIF block as the filters read it: a TIFF header ("II" or "MM"), IFD0 and, through
	// tag 34665, the Exif directory, all offsets counted from the header.

	// The block when its header, IFD0 and the directories IFD0 points to can be read within
	// its bounds; an empty block otherwise (a malformed block is dropped, never passed on).
	std::vector<std::uint8_t> ValidatedExifBlock(std::vector<std::uint8_t> block);

	// Builds the block for a TIFF file: IFD0 with Make and Model (where the file has them)
	// and the pointer to a copy of the file's Exif directory, in the file's byte order.
	// Empty when the file has none of these or its metadata cannot be read safely.
	std::vector<std::uint8_t> ExifBlockFromTiffFile(const std::string& path);

	struct ParsedExif
	{
		ByteOrder order = ByteOrder::LittleEndian;
		TiffDirectory ifd0; // with its Exif and GPS sub-directories
	};

	// Reads a block completely; throws TiffStructureError when it is malformed.
	ParsedExif ParseExifBlock(const std::vector<std::uint8_t>& block);

	// Puts the block's sub-directories (Exif, GPS) into a finished TIFF file whose IFD0 holds
	// placeholder pointer entries for them: libtiff cannot write a directory of arbitrary
	// entries, so they are appended at the end of the file, in its byte order, and IFD0's
	// pointers are set to them. Throws TiffStructureError when that fails.
	void AppendExifSubDirectories(const std::string& tiffPath, const ParsedExif& exif);

	// The text of an ASCII entry up to its first NUL (or its end when it has none).
	std::string AsciiValue(const TiffEntry& entry);

} // namespace Wendale::ImageIO
