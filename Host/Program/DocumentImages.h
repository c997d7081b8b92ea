// Between image files and the host's document: an image's colour channels give the
// document's mode (greyscale or RGB, 8 or 16 bits), its alpha becomes an extra channel,
// and its EXIF block becomes the document's 'EXIF' property. The document holds the
// image itself, so it moves in and out without a copy.
#pragma once

#include "HostDocument.h"
#include "HostImage.h"
#include "InputFile.h"

#include <string>

namespace Wendale::HostProgram
{

	// The plug-in API's mode of an image's colour channels and depth.
	int16_t ModeOfImage(Wendale::ImageIO::HostImage const& image);
	// "8-bit greyscale", "16-bit RGB", ... for messages and the filter list.
	std::string ModeName(int16_t mode);

	Wendale::HostStandin::Document DocumentFromImage(Wendale::ImageIO::HostImage image);
	// The document's pixels with the EXIF block and ICC profile it was made with; the
	// document is left without its image.
	Wendale::ImageIO::HostImage ImageFromDocument(Wendale::HostStandin::Document& document);

	// Reads a selection for a document of the given size from a greyscale image without
	// alpha (16-bit values are scaled to 0..255). ProgramError naming the file otherwise.
	std::vector<uint8_t> ReadSelectionMask(InputFile const& file, int width, int height,
										   Wendale::ImageIO::ImageReadOptions const& options = {});

} // namespace Wendale::HostProgram
