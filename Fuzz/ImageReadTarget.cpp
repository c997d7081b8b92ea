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

		Wendale::ImageIO::HostImage ReadAs(Wendale::ImageIO::ImageFileFormat format, const std::string& path)
		{
			switch (format)
			{
				case Wendale::ImageIO::ImageFileFormat::Tiff:
					return Wendale::ImageIO::ReadTiffImage(path);
				case Wendale::ImageIO::ImageFileFormat::Png:
					return Wendale::ImageIO::ReadPngImage(path);
				case Wendale::ImageIO::ImageFileFormat::Jpeg:
					return Wendale::ImageIO::ReadJpegImage(path);
			}
			return {};
		}

		// The image's EXIF block read, or nothing when it has none; a block that does not parse
		// is a finding.
		Wendale::ImageIO::ParsedExif ExifOf(const Wendale::ImageIO::HostImage& image)
		{
			if (image.Exif().empty())
				return {};
			try
			{
				return Wendale::ImageIO::ParseExifBlock(image.Exif());
			}
			catch (const Wendale::ImageIO::TiffStructureError&)
			{
				Check(false, "an image's EXIF block parses");
				throw;
			}
		}

		const Wendale::ImageIO::TiffDirectory* ExifDirectoryOf(const Wendale::ImageIO::ParsedExif& exif)
		{
			const auto found = exif.ifd0.subDirectories.find(Wendale::ImageIO::TiffTag::kExifIfd);
			return found == exif.ifd0.subDirectories.end() ? nullptr : &found->second;
		}

	} // namespace

	void RunImageInput(const std::uint8_t* data, std::size_t size, Wendale::ImageIO::ImageFileFormat format)
	{
		const MemoryFile input(data, size);
		if (DeclaredImageBytes(format, input) > kLargestFuzzedImageBytes)
			return;
		Wendale::ImageIO::HostImage image;
		try
		{
			image = ReadAs(format, input.Path());
		}
		catch (const Wendale::ImageIO::ImageFileError&)
		{
			return;
		}
		Check(!image.IsEmpty(), "an accepted file gives pixels");
		const Wendale::ImageIO::ParsedExif exif = ExifOf(image);

		// TIFF is lossless for every layout the host holds, and the one writer that rewrites
		// the EXIF block rather than copying it.
		const MemoryFile output;
		Wendale::ImageIO::WriteImageFileAs(image, Wendale::ImageIO::ImageFileFormat::Tiff, output.Path());
		const Wendale::ImageIO::HostImage again = Wendale::ImageIO::ReadTiffImage(output.Path());
		Check(again.Width() == image.Width() && again.Height() == image.Height() &&
				  again.Channels() == image.Channels() && again.BitDepth() == image.BitDepth(),
			  "a written image reads back with its size and layout");
		Check(std::equal(image.Bytes(), image.Bytes() + image.RowBytes() * image.Height(), again.Bytes()),
			  "a written image reads back with its pixels");
		const Wendale::ImageIO::TiffDirectory* exifDirectory = ExifDirectoryOf(exif);
		if (exifDirectory != nullptr)
		{
			const Wendale::ImageIO::ParsedExif keptExif = ExifOf(again);
			const Wendale::ImageIO::TiffDirectory* kept = ExifDirectoryOf(keptExif);
			// all of it but the maker note, whose offsets would not hold in a TIFF file
			Wendale::ImageIO::TiffDirectory expected = *exifDirectory;
			expected.entries.erase(std::remove_if(expected.entries.begin(), expected.entries.end(),
												  [](const Wendale::ImageIO::TiffEntry& entry) {
													  return entry.tag == Wendale::ImageIO::TiffTag::kMakerNote;
												  }),
								   expected.entries.end());
			Check(kept != nullptr && SameDirectory(*kept, expected), "a TIFF file keeps the Exif directory");
		}
	}

} // namespace Fuzz
