#include "ImageReadTarget.h"

// Reads the input as a JPEG file.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	Fuzz::RunImageInput(data, size, Wendale::ImageIO::ImageFileFormat::Jpeg);
	return 0;
}
