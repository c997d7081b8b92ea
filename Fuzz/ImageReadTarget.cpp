#include "ImageReadTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Check.h"
#include "DeclaredSize.h"
#include "ExifBlock.h"
#include "ImageCodecs.h"
#include "ImageSource.h"
#include "PhotoshopResources.h"
#include "SameDirectory.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

namespace Fuzz
{
	namespace
	{

		Wendale::ImageIO::HostImage ReadAs(Wendale::ImageIO::ImageFileFormat format,
										   Wendale::ImageIO::ImageSource& source)
		{
			switch (format)
			{
				case Wendale::ImageIO::ImageFileFormat::Tiff:
					return Wendale::ImageIO::ReadTiffImage(source);
				case Wendale::ImageIO::ImageFileFormat::Png:
					return Wendale::ImageIO::ReadPngImage(source);
				case Wendale::ImageIO::ImageFileFormat::Jpeg:
					return Wendale::ImageIO::ReadJpegImage(source);
			}
			return {};
		}

		// The TIFF file an accepted image is written to (the writers write files): one for the
		// process, in a temporary folder of its own that goes when the process ends normally.
		class RoundTripFile
		{
		public:
			RoundTripFile()
			{
				std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
				if (::mkdtemp(pattern.data()) == nullptr)
				{
					std::perror("fuzz target: mkdtemp");
					std::abort();
				}
				_folder = pattern;
				_path = _folder + "/round-trip.tif";
			}
			~RoundTripFile()
			{
				std::remove(_path.c_str());
				::rmdir(_folder.c_str());
			}
			RoundTripFile(RoundTripFile const&) = delete;
			RoundTripFile& operator=(RoundTripFile const&) = delete;

			std::string const& Path() const { return _path; }

		private:
			std::string _folder;
			std::string _path;
		};

		// The image's EXIF block read, or nothing when it has none; a block that does not parse
		// is a finding.
		Wendale::ImageIO::ParsedExif ExifOf(Wendale::ImageIO::HostImage const& image)
		{
			if (image.Exif().empty())
				return {};
			try
			{
				return Wendale::ImageIO::ParseExifBlock(image.Exif());
			}
			catch (Wendale::ImageIO::TiffStructureError const&)
			{
				Check(false, "an image's EXIF block parses");
				throw;
			}
		}

		Wendale::ImageIO::TiffDirectory const* ExifDirectoryOf(Wendale::ImageIO::ParsedExif const& exif)
		{
			auto const found = exif.ifd0.subDirectories.find(Wendale::ImageIO::TiffTag::kExifIfd);
			return found == exif.ifd0.subDirectories.end() ? nullptr : &found->second;
		}

		// What a TIFF file keeps of a directory below its first: the entries that hold something
		// (but `leftOut`, and those that name a picture of the data they came from), and the
		// sub-directories left with any. libtiff refuses an entry of a count of 0, and a
		// directory of no entries.
		Wendale::ImageIO::TiffDirectory KeptInATiffFile(Wendale::ImageIO::TiffDirectory const& directory,
														std::uint16_t leftOut = 0)
		{
			Wendale::ImageIO::TiffDirectory kept;
			for (Wendale::ImageIO::TiffEntry const& entry : directory.entries)
				if (entry.count != 0 && (leftOut == 0 || entry.tag != leftOut) &&
					!Wendale::ImageIO::LocatesAPicture(entry.tag))
					kept.entries.push_back(entry);
			for (auto const& [tag, sub] : directory.subDirectories)
				if (Wendale::ImageIO::TiffDirectory held = KeptInATiffFile(sub); !held.IsEmpty())
					kept.subDirectories.emplace(tag, std::move(held));
			return kept;
		}

		// Whether two resource blocks are the same but for the resolution their ResolutionInfo
		// resources state, which an output makes that of its own.
		bool SameButTheirResolution(std::vector<std::uint8_t> const& a, std::vector<std::uint8_t> const& b)
		{
			Wendale::ImageIO::PrintResolution const any{1, 1, Wendale::ImageIO::ResolutionUnit::Inch};
			return Wendale::ImageIO::WithResolution(a, any) == Wendale::ImageIO::WithResolution(b, any);
		}

		// Whether the resolution a TIFF file's Photoshop resources state is that of its tags in
		// inches, as their numbers (16.16 fixed point, 1/65536 to 32768) hold it; true where
		// either states none, or the tags one without a unit.
		bool StateTheResolutionOf(Wendale::ImageIO::HostImage const& tiff)
		{
			std::optional<Wendale::ImageIO::PrintResolution> const tags = tiff.Resolution();
			std::optional<Wendale::ImageIO::PrintResolution> const resources =
				Wendale::ImageIO::ResolutionInResources(tiff.PhotoshopResources());
			if (!tags || !resources || tags->unit == Wendale::ImageIO::ResolutionUnit::None)
				return true;
			double const toInches = tags->unit == Wendale::ImageIO::ResolutionUnit::Centimetre ? 2.54 : 1.0;
			auto const agree = [toInches](double perUnit, double stated) {
				double const held = std::clamp(perUnit * toInches, 1.0 / 65536, 2147483647.0 / 65536);
				return std::abs(stated - held) <= 1.0 / 65536 + held * 1e-5;
			};
			return agree(tags->x, resources->x) && agree(tags->y, resources->y);
		}

	} // namespace

	Wendale::ImageIO::HostImage RunImageInput(std::uint8_t const* data, std::size_t size,
											  Wendale::ImageIO::ImageFileFormat format)
	{
		if (DeclaredImageBytes(format, data, size) > kLargestFuzzedImageBytes)
			return {};
		Wendale::ImageIO::SeekableImageSource input(data, size, "fuzz input");
		Wendale::ImageIO::HostImage image;
		try
		{
			image = ReadAs(format, input);
		}
		catch (Wendale::ImageIO::ImageFileError const&)
		{
			return {};
		}
		Check(!image.IsEmpty(), "an accepted file gives pixels");
		Wendale::ImageIO::ParsedExif const exif = ExifOf(image);

		// TIFF is lossless for every layout the host holds, and the one writer that rewrites
		// the EXIF block rather than copying it.
		static RoundTripFile const output;
		Wendale::ImageIO::WriteImageFileAs(image, Wendale::ImageIO::ImageFileFormat::Tiff, output.Path());
		Wendale::ImageIO::HostImage const again = Wendale::ImageIO::ReadImageFile(output.Path());
		Check(again.Width() == image.Width() && again.Height() == image.Height() &&
				  again.Channels() == image.Channels() && again.BitDepth() == image.BitDepth(),
			  "a written image reads back with its size and layout");
		Check(std::equal(image.Bytes(), image.Bytes() + image.RowBytes() * image.Height(), again.Bytes()),
			  "a written image reads back with its pixels");
		Check(again.Xmp() == Wendale::ImageIO::XmpInUtf8(
								 Wendale::ImageIO::XmpAsOnePacket(image.Xmp(), image.ExtendedXmp(), output.Path())),
			  "a TIFF file keeps the XMP packet, its extension joined to it, in UTF-8");
		Check(again.Iptc() == image.Iptc() &&
				  SameButTheirResolution(again.PhotoshopResources(), image.PhotoshopResources()),
			  "a TIFF file keeps the IPTC records and the Photoshop resources (but the resolution they state)");
		Check(StateTheResolutionOf(again), "a TIFF file's Photoshop resources state the resolution of its tags");
		Wendale::ImageIO::TiffDirectory const* exifDirectory = ExifDirectoryOf(exif);
		if (exifDirectory != nullptr)
		{
			Wendale::ImageIO::ParsedExif const keptExif = ExifOf(again);
			Wendale::ImageIO::TiffDirectory const* kept = ExifDirectoryOf(keptExif);
			// all of it but the maker note, whose offsets would not hold in a TIFF file
			Wendale::ImageIO::TiffDirectory const expected =
				KeptInATiffFile(*exifDirectory, Wendale::ImageIO::TiffTag::kMakerNote);
			Check(expected.IsEmpty() ? kept == nullptr : kept != nullptr && SameDirectory(*kept, expected),
				  "a TIFF file keeps the Exif directory");
		}
		return image;
	}

} // namespace Fuzz
