#pragma once

#include <string>

#include "FileWriter.h"
#include "HostImage.h"
#include "ImageFile.h"
#include "ImageSource.h"
#include "TiffPictures.h"

namespace Wendale::ImageIO
{

	// One reader and one writer per file format. Readers throw ImageFileError naming the
	// source (or pass on what its reads threw); they allocate the image only once the header
	// is accepted and refuse sizes above the options' limit first. Writers write the file
	// given, through its descriptor, from its start, and close their descriptor of it, errors
	// naming it by its name (callers go through WriteImageFile or PendingOutputFile so that a
	// failed write never replaces an output).

	// Reads the whole file at any offset (ImageSource::Whole).
	HostImage ReadTiffImage(ImageSource& source, ImageReadOptions const& options = {});
	void WriteTiffImage(HostImage const& image, FileWriter& file, ImageWriteOptions const& options);
	// Where the TIFF file's header and pictures lie, from which ReadTiffImage takes no metadata:
	// the strips or tiles of its first directory as libtiff reads them, and every picture its
	// directories declare (its header alone when libtiff cannot open it); and, where they
	// could not all be found, why (AddTiffFilePictures).
	TiffPicturePlaces WhereTiffPicturesLie(ByteSource const& file);

	// Reads the file in order from its start.
	HostImage ReadPngImage(ImageSource& source, ImageReadOptions const& options = {});
	void WritePngImage(HostImage const& image, FileWriter& file, ImageWriteOptions const& options);

	// Reads the file in order from its start. 8-bit only: 16-bit images are rounded to 8 bits
	// and an alpha plane is dropped.
	HostImage ReadJpegImage(ImageSource& source, ImageReadOptions const& options = {});
	void WriteJpegImage(HostImage const& image, FileWriter& file, ImageWriteOptions const& options);

} // namespace Wendale::ImageIO
