/*
 * Finds a file's format from its first bytes when reading and from its extension when writing, and
 * hands the work to the per-format reader or writer. Running out of memory inside a codec becomes
 * an ImageFileError that names the file. WriteImageFile writes into a pending temporary file and
 * commits it only once the write has returned, so a failed write leaves the asked-for path as it
 * was; its errors name the path the caller asked for.
 */
#include "ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "CodecSupport.h"
#include "ImageCodecs.h"
#include "ImageFileWarnings.h"
#include "ImageSource.h"
#include "PendingOutputFile.h"

namespace Wendale::ImageIO
{
	namespace
	{

		// The extension lies after the last dot of the final path component: "a.v2/photo" gives an
		// empty string because the dot lies before the slash, and "Photo.JPG" gives "jpg".
		std::string LowerCaseExtension(std::string const& path)
		{
			std::size_t const slash = path.find_last_of('/');
			std::size_t const dot = path.find_last_of('.');
			if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
				return {};
			std::string extension = path.substr(dot + 1);
			std::transform(extension.begin(), extension.end(), extension.begin(),
						   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
			return extension;
		}

		// PNG's whole signature; TIFF and JPEG need fewer bytes.
		constexpr std::size_t kSignatureBytes = 8;

		// The format a file's first bytes tell, if any.
		std::optional<ImageFileFormat> FormatOf(std::vector<std::uint8_t> const& start)
		{
			static constexpr unsigned char kPng[kSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
			std::uint8_t const* head = start.data();
			std::size_t const got = start.size();
			// A TIFF header is a byte-order mark followed by 42 (classic) or 43 (BigTIFF) as a
			// 16-bit value: "II" puts that number in byte 2 with 0 in byte 3, and "MM" the other
			// way round.
			if (got >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
							 (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
				return ImageFileFormat::Tiff;
			// A start of fewer than eight bytes is never taken for PNG.
			if (got == kSignatureBytes && std::memcmp(head, kPng, kSignatureBytes) == 0)
				return ImageFileFormat::Png;
			// A JPEG file starts with the SOI marker FF D8, followed by the FF of its next marker.
			if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
				return ImageFileFormat::Jpeg;
			return std::nullopt;
		}

		[[noreturn]] void ThrowNoImage(std::string const& name, std::vector<std::uint8_t> const& start)
		{
			// A start of no bytes at all is reported as an empty file rather than as an unknown
			// format.
			throw ImageFileError(name, start.empty() ? "empty file" : "not a TIFF, PNG or JPEG image");
		}

	} // namespace

	ImageFileFormat DetectImageFileFormat(std::string const& path)
	{
		SeekableImageSource source(path);
		// Only the first bytes are read, enough for any of the three signatures.
		std::vector<std::uint8_t> const start = source.Start(kSignatureBytes);
		if (std::optional<ImageFileFormat> const format = FormatOf(start))
			return *format;
		ThrowNoImage(path, start);
	}

	ImageFileFormat OutputFormatFor(std::string const& path)
	{
		std::string const extension = LowerCaseExtension(path);
		if (extension == "tif" || extension == "tiff")
			return ImageFileFormat::Tiff;
		if (extension == "png")
			return ImageFileFormat::Png;
		if (extension == "jpg" || extension == "jpeg")
			return ImageFileFormat::Jpeg;
		throw ImageFileError(path, "unknown output file type (use .tif, .tiff, .png, .jpg or .jpeg)");
	}

	HostImage ReadImageFile(std::string const& path, ImageReadOptions const& options)
	{
		SeekableImageSource source(path);
		return ReadImage(source, options);
	}

	HostImage ReadImage(ImageSource& source, ImageReadOptions const& options)
	{
		// The format is taken from the same first bytes as DetectImageFileFormat, before any
		// reader runs.
		std::vector<std::uint8_t> const start = source.Start(kSignatureBytes);
		std::optional<ImageFileFormat> const format = FormatOf(start);
		try
		{
			if (format == ImageFileFormat::Png)
				return ReadPngImage(source, options);
			if (format == ImageFileFormat::Jpeg)
				return ReadJpegImage(source, options);
			// Anything else is taken whole first, as a TIFF file is read: a stream is copied, as
			// far as its source allows, before it is found to be no image at all.
			source.Whole();
			// Any format other than TIFF falls through to ThrowNoImage once the whole source has
			// been read.
			if (format == ImageFileFormat::Tiff)
				return ReadTiffImage(source, options);
		}
		catch (std::bad_alloc const&)
		{
			// Only running out of memory is turned into an ImageFileError naming the source; every
			// other exception passes on unchanged.
			throw ImageFileError(source.Name(), NotEnoughMemoryTo("read the image"));
		}
		ThrowNoImage(source.Name(), start);
	}

	void WriteImageFileAs(HostImage const& image, ImageFileFormat format, FileWriter& file,
						  ImageWriteOptions const& options)
	{
		try
		{
			// Each of the three formats has a case, so there is no default.
			switch (format)
			{
				case ImageFileFormat::Tiff:
					return WriteTiffImage(image, file, options);
				case ImageFileFormat::Png:
					return WritePngImage(image, file, options);
				case ImageFileFormat::Jpeg:
					return WriteJpegImage(image, file, options);
			}
		}
		catch (std::bad_alloc const&)
		{
			throw ImageFileError(file.Name(), NotEnoughMemoryTo("write the image"));
		}
	}

	void WriteImageFileAs(HostImage const& image, ImageFileFormat format, std::string const& path,
						  ImageWriteOptions const& options)
	{
		// The path is created or emptied before anything is written, so this overload writes in
		// place rather than through a pending file.
		FileWriter file(path);
		WriteImageFileAs(image, format, file, options);
	}

	void WriteImageFile(HostImage const& image, std::string const& path, ImageWriteOptions const& options)
	{
		// The extension is checked before the pending file is made, so an unknown type leaves
		// nothing behind.
		ImageFileFormat const format = OutputFormatFor(path);
		PendingOutputFile output(path);
		try
		{
			ScopedImageFileWarnings const named(output.TemporaryPath(), path);
			// Declared inside the try so that the writer's descriptor is closed, by Close in the
			// codec or by its destructor, before Commit runs.
			FileWriter file(output.Descriptor(), output.TemporaryPath());
			WriteImageFileAs(image, format, file, options);
		}
		catch (ImageFileError const& error)
		{
			// Only ImageFileError is renamed here; after any throw, Commit is never reached.
			throw ImageFileError(path, error.Problem()); // name the file the caller asked for
		}
		// Reached only when the write returned without throwing.
		output.Commit();
	}

} // namespace Wendale::ImageIO
