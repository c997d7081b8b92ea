#include "ImageReadTarget.h"

#include <algorithm>

#include "Check.h"
#include "DeclaredSize.h"
#include "ExifBlock.h"
#include "ImageCodecs.h"
#include "MemoryFile.h"
#include "SameDirectory.h"

namespace Fuzz
{
	namespace
	{

		ImageIO::HostImage ReadAs(ImageIO::ImageFileFormat format, const std::string& path)
		{
			switch (format)
			{
				case ImageIO::ImageFileFormat::Tiff:
					return ImageIO::ReadTiffImage(path);
				case ImageIO::ImageFileFormat::Png:
					return ImageIO::ReadPngImage(path);
				case ImageIO::ImageFileFormat::Jpeg:
					return ImageIO::ReadJpegImage(path);
			}
			return {};
		}

		// The image's EXIF block read, or nothing when it has none; a block that does not parse
		// is a finding.
		ImageIO::ParsedExif ExifOf(const ImageIO::HostImage& image)
		{
			if (image.Exif().empty())
				return {};
			try
			{
				return ImageIO::ParseExifBlock(image.Exif());
			}
			catch (const ImageIO::TiffStructureError&)
			{
				Check(false, "an image's EXIF block parses");
				throw;
			}
		}

		const ImageIO::TiffDirectory* ExifDirectoryOf(const ImageIO::ParsedExif& exif)
		{
			const auto found = exif.ifd0.subDirectories.find(ImageIO::TiffTag::kExifIfd);
			return found == exif.ifd0.subDirectories.end() ? nullptr : &found->second;
		}

	} // namespace

	void RunImageInput(const std::uint8_t* data, std::size_t size, ImageIO::ImageFileFormat format)
	{
		const MemoryFile input(data, size);
		if (DeclaredImageBytes(format, input) > kLargestFuzzedImageBytes)
			return;
		ImageIO::HostImage image;
		try
		{
			image = ReadAs(format, input.Path());
		}
		catch (const ImageIO::ImageFileError&)
		{
			return;
		}
		Check(!image.IsEmpty(), "an accepted file gives pixels");
		const ImageIO::ParsedExif exif = ExifOf(image);

		// TIFF is lossless for every layout the host holds, and the one writer that rewrites
		// the EXIF block rather than copying it.
		const MemoryFile output;
		ImageIO::WriteImageFileAs(image, ImageIO::ImageFileFormat::Tiff, output.Path());
		const ImageIO::HostImage again = ImageIO::ReadTiffImage(output.Path());
		Check(again.Width() == image.Width() && again.Height() == image.Height() &&
				  again.Channels() == image.Channels() && again.BitDepth() == image.BitDepth(),
			  "a written image reads back with its size and layout");
		Check(std::equal(image.Bytes(), image.Bytes() + image.RowBytes() * image.Height(), again.Bytes()),
			  "a written image reads back with its pixels");
		const ImageIO::TiffDirectory* exifDirectory = ExifDirectoryOf(exif);
		if (exifDirectory != nullptr)
		{
			const ImageIO::ParsedExif keptExif = ExifOf(again);
			const ImageIO::TiffDirectory* kept = ExifDirectoryOf(keptExif);
			Check(kept != nullptr && SameDirectory(*kept, *exifDirectory), "a TIFF file keeps the Exif directory");
		}
	}

} // namespace Fuzz
