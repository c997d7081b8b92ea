#include "ImageReadTarget.h"

// Reads the input as a TIFF file.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	Fuzz::RunImageInput(data, size, Wendale::ImageIO::ImageFileFormat::Tiff);
	return 0;
}
