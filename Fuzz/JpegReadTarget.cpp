#include "ImageReadTarget.h"

// Reads the input as a JPEG file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	Fuzz::RunImageInput(data, size, Wendale::ImageIO::ImageFileFormat::Jpeg);
	return 0;
}
