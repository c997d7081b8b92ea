#pragma once

#include <cstddef>
#include <cstdint>

#include "ImageFile.h"

namespace Fuzz
{

	// One fuzz input as an image file of the format, taken the way the host program takes a
	// file: read; and when it is accepted, written as a TIFF file and read back. A file is
	// refused with ImageFileError or gives an image whose EXIF block parses; the TIFF file
	// reads again with the same size, layout and pixels, an EXIF block that parses, and the
	// same XMP packet (one, its extension joined), IPTC records and Photoshop resources, these
	// stating the resolution of the file's own tags. Returns the image read (empty when the
	// file is refused or not taken).
	Wendale::ImageIO::HostImage RunImageInput(std::uint8_t const* data, std::size_t size,
											  Wendale::ImageIO::ImageFileFormat format);

} // namespace Fuzz
