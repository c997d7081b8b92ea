#pragma once

#include <string>

#include "HostImage.h"
#include "ImageFile.h"

namespace Wendale::ImageIO
{

	// One reader and one writer per file format. Readers throw ImageFileError naming the
	// file; they allocate the image only once the header is accepted and refuse sizes above
	// the options' limit first. Writers write to exactly the path given (callers go through
	// WriteImageFile or PendingOutputFile so that a failed write never replaces an output).

	HostImage ReadTiffImage(const std::string& path, const ImageReadOptions& options = {});
	void WriteTiffImage(const HostImage& image, const std::string& path, const ImageWriteOptions& options);

	HostImage ReadPngImage(const std::string& path, const ImageReadOptions& options = {});
	void WritePngImage(const HostImage& image, const std::string& path, const ImageWriteOptions& options);

	// 8-bit only: 16-bit images are rounded to 8 bits and an alpha plane is dropped.
	HostImage ReadJpegImage(const std::string& path, const ImageReadOptions& options = {});
	void WriteJpegImage(const HostImage& image, const std::string& path, const ImageWriteOptions& options);

} // namespace Wendale::ImageIO
