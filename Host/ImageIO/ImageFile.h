#pragma once

#include <functional>
#include <string>

#include "HostImage.h"
#include "ImageFileError.h"

namespace Wendale::ImageIO
{

	class FileWriter;
	class ImageSource;

	enum class ImageFileFormat { Tiff, Png, Jpeg };

	// The format of an existing file, told by its first bytes (not its name).
	ImageFileFormat DetectImageFileFormat(std::string const& path);

	// The format an output file gets, from its extension (.tif .tiff .png .jpg .jpeg, any case);
	// ImageFileError for any other name, so a run can be refused before any work is done.
	ImageFileFormat OutputFormatFor(std::string const& path);

	// Reads a TIFF, PNG or JPEG file with its EXIF block and ICC profile. Every problem
	// (missing, unreadable, corrupt or truncated file, unsupported colour mode, not enough
	// memory) is an ImageFileError naming the file; an image above the options' size limit
	// is an ImageTooLargeError, refused before its memory is taken.
	HostImage ReadImageFile(std::string const& path, ImageReadOptions const& options = {});
	// The same from a source of a file's bytes (ImageSource.h), errors naming the source: a
	// file in memory, or a stream, read as it comes when it is a PNG or JPEG file (anything
	// else is taken whole first). What the source's reads throw is passed on.
	HostImage ReadImage(ImageSource& source, ImageReadOptions const& options = {});

	constexpr int kDefaultJpegQuality = 95;

	struct ImageWriteOptions
	{
		int jpegQuality = kDefaultJpegQuality; // 1 (smallest file) to 100 (least loss)
		// Told after each row written, as (rows done, rows); answering false stops the write
		// with an ImageFileError ("writing stopped"), so a long write can be cancelled.
		std::function<bool(int done, int total)> rowWritten;
	};

	// Writes the image in the format its extension names, carrying EXIF and ICC where the
	// format holds them. The file appears complete or not at all: the data go to a temporary
	// file in the same folder, renamed over the path only when every byte was written, so a
	// failed write leaves an existing file as it was.
	void WriteImageFile(HostImage const& image, std::string const& path, ImageWriteOptions const& options = {});

	// Writes the image in the given format into the file given (FileWriter: a pending output
	// file, written through its descriptor), from its start; for use with PendingOutputFile.
	void WriteImageFileAs(HostImage const& image, ImageFileFormat format, FileWriter& file,
						  ImageWriteOptions const& options = {});
	// The same to exactly this path, created or emptied (no temporary file).
	void WriteImageFileAs(HostImage const& image, ImageFileFormat format, std::string const& path,
						  ImageWriteOptions const& options = {});

} // namespace Wendale::ImageIO
