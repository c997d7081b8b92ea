#include "ExifBlock.h"

#include <algorithm>
#include <functional>

#include "EmbeddedPictures.h"
#include "ImageFileWarnings.h"

namespace Wendale::ImageIO
{
	namespace
	{

		bool KeepAll(int, std::uint16_t)
		{
			return true;
		}

		// From a TIFF file's IFD0 only the tags that describe the picture belong in the block (the
		// others describe the file's own layout); every entry of the Exif and GPS directories (and
		// of the interoperability directory) is kept.
		bool KeepForTiffFileBlock(int depth, std::uint16_t tag)
		{
			if (depth > 0)
				return true;
			switch (tag)
			{
				case TiffTag::kImageDescription:
				case TiffTag::kMake:
				case TiffTag::kModel:
				case TiffTag::kOrientation:
				case TiffTag::kXResolution:
				case TiffTag::kYResolution:
				case TiffTag::kResolutionUnit:
				case TiffTag::kSoftware:
				case TiffTag::kDateTime:
				case TiffTag::kArtist:
				case TiffTag::kCopyright:
				case TiffTag::kExifIfd:
				case TiffTag::kGpsIfd:
					return true;
				default:
					return false;
			}
		}

		std::string Damaged(std::string const& reason)
		{
			return "EXIF data damaged (" + reason + "); ";
		}

		std::string DamagedWarning(TiffReadReport const& report, bool keptSome)
		{
			if (!keptSome)
				return Damaged(report.firstProblem) + "left out";
			return Damaged(report.firstProblem) + "kept the tags that could be read, left out " +
				   std::to_string(report.passedOver) + (report.passedOver == 1 ? " part" : " parts");
		}

		// The directories of a block read leniently; the warning says what was passed over.
		std::optional<ParsedExif> Salvage(std::vector<std::uint8_t> const& block, std::string const& path)
		{
			TiffReadReport report;
			report.lenient = true;
			std::optional<ParsedExif> parsed;
			try
			{
				parsed = ParseExifBlock(block, &report);
			}
			catch (TiffStructureError const& error)
			{
				report.passedOver += 1;
				report.firstProblem = error.what(); // the header itself
			}
			bool const keptSome = parsed && !parsed->ifd0.IsEmpty();
			if (report.passedOver != 0)
				WarnAboutImageFile(path, DamagedWarning(report, keptSome));
			if (!keptSome)
				return std::nullopt;
			return parsed;
		}

		// The block without its link to IFD1 and cut after the last byte the rest uses: the
		// thumbnail (usually at the end) is gone, and nothing that stays has moved.
		std::vector<std::uint8_t> WithoutThumbnail(std::vector<std::uint8_t> const& block, TiffReadReport const& report,
												   ByteOrder order)
		{
			std::vector<std::uint8_t> kept(block.begin(),
										   block.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
															   std::max<std::uint64_t>(report.end, 8), block.size())));
			const std::uint32_t ifd0 = ReadU32(&kept[4], order);
			const std::uint64_t link = std::uint64_t{ifd0} + 2 + std::uint64_t{ReadU16(&kept[ifd0], order)} * 12;
			WriteU32(&kept[link], 0, order); // within the kept bytes: the read reached past it
			try
			{
				ParseExifBlock(kept);
				return kept;
			}
			catch (TiffStructureError const&)
			{
				// A block whose structures overlap (the link inside another field, values shared
				// beyond the shorter block's size) is laid out again instead.
				return SerialiseTiffBlock(ParseExifBlock(block).ifd0, order);
			}
		}

		// The directory with only the entries `keep` accepts, in it and its sub-directories.
		TiffDirectory Filtered(TiffDirectory const& directory, std::function<bool(TiffEntry const&)> const& keep)
		{
			TiffDirectory result;
			for (TiffEntry const& entry : directory.entries)
				if (keep(entry))
					result.entries.push_back(entry);
			for (auto const& sub : directory.subDirectories)
			{
				TiffDirectory kept = Filtered(sub.second, keep);
				if (!kept.IsEmpty())
					result.subDirectories.emplace(sub.first, std::move(kept));
			}
			return result;
		}

		bool IsMakerNote(TiffEntry const& entry)
		{
			return entry.tag == TiffTag::kMakerNote;
		}

		// A maker note's own offsets count from where it sat in its block or file: moved to
		// another place, it would be misread. It is left out, with a warning naming `where`.
		void WithoutMakerNote(TiffDirectory& ifd0, std::string const& path, char const* where)
		{
			auto const exif = ifd0.subDirectories.find(TiffTag::kExifIfd);
			if (exif == ifd0.subDirectories.end() || exif->second.Find(TiffTag::kMakerNote) == nullptr)
				return;
			std::vector<TiffEntry>& entries = exif->second.entries;
			entries.erase(std::remove_if(entries.begin(), entries.end(), IsMakerNote), entries.end());
			WarnAboutImageFile(path, std::string("maker note left out: its offsets would not hold in ") + where);
		}

		// The block without its thumbnail, shed to `largest` bytes as ExifBlockForOutput says.
		std::vector<std::uint8_t> FittedForOutput(std::vector<std::uint8_t> const& block, std::size_t largest,
												  std::string const& path)
		{
			if (block.empty())
				return {};
			TiffReadReport report;
			std::optional<ParsedExif> parsed;
			std::vector<std::uint8_t> result;
			try
			{
				parsed = ParseExifBlock(block, &report);
				result = report.nextDirectory == 0 ? block : WithoutThumbnail(block, report, parsed->order);
			}
			catch (TiffStructureError const&)
			{
				parsed = Salvage(block, path);
				if (!parsed)
					return {};
				result = SerialiseTiffBlock(parsed->ifd0, parsed->order);
			}
			if (result.size() <= largest)
				return result;

			// What stays at each step; Make, Model and Orientation always do.
			auto const identity = [](TiffEntry const& entry) {
				if (entry.tag == TiffTag::kMake || entry.tag == TiffTag::kModel)
					return entry.type == TiffType::kAscii && entry.value.size() <= 256;
				return entry.tag == TiffTag::kOrientation && entry.type == TiffType::kShort && entry.value.size() == 2;
			};
			const struct
			{
				std::function<bool(TiffEntry const&)> keepInIfd0;
				std::function<bool(TiffEntry const&)> keepBelow;
				char const* leftOut;
			} steps[] = {
				{[](TiffEntry const& entry) { return !IsMakerNote(entry); },
				 [](TiffEntry const& entry) { return !IsMakerNote(entry); }, "the maker note"},
				{[](TiffEntry const& entry) { return entry.value.size() <= 1024; },
				 [](TiffEntry const& entry) { return !IsMakerNote(entry) && entry.value.size() <= 1024; },
				 "the maker note and the values over 1 KB"},
				{identity, [](TiffEntry const& entry) { return entry.value.size() <= 8; },
				 "all but Make, Model, Orientation and the small Exif values"},
			};
			for (auto const& step : steps)
			{
				TiffDirectory kept = Filtered(parsed->ifd0, step.keepBelow);
				kept.entries.clear();
				for (TiffEntry const& entry : parsed->ifd0.entries)
					if (identity(entry) || step.keepInIfd0(entry))
						kept.entries.push_back(entry);
				result = SerialiseTiffBlock(kept, parsed->order);
				if (result.size() <= largest)
				{
					WarnAboutImageFile(path,
									   "EXIF data too large for this file type: left out " + std::string(step.leftOut));
					return result;
				}
			}
			WarnAboutImageFile(path, "EXIF data too large for this file type: left out");
			return {};
		}

		// The block with every picture it holds blanked in place (its structures untouched).
		void WithoutPictures(std::vector<std::uint8_t>& block)
		{
			if (block.empty())
				return;
			TiffReadReport report;
			try
			{
				ParseExifBlock(block, &report); // what an output is given reads completely
			}
			catch (TiffStructureError const&)
			{
				return;
			}
			report.tables.emplace_back(0, 8); // the header
			BlankJpegStreams(block, report.tables);
		}

	} // namespace

	ParsedExif ParseExifBlock(std::vector<std::uint8_t> const& block, TiffReadReport* report)
	{
		const MemoryByteSource source(block);
		const TiffHeader header = ReadTiffHeader(source);
		ParsedExif parsed;
		parsed.order = header.order;
		parsed.ifd0 = ReadTiffDirectory(source, header.order, header.firstDirectory, KeepAll, report);
		return parsed;
	}

	std::vector<std::uint8_t> ReadableExifBlock(std::vector<std::uint8_t> block, std::string const& path)
	{
		if (block.empty())
			return block;
		try
		{
			ParseExifBlock(block);
			return block;
		}
		catch (TiffStructureError const&)
		{
		}
		const std::optional<ParsedExif> salvaged = Salvage(block, path);
		return salvaged ? SerialiseTiffBlock(salvaged->ifd0, salvaged->order) : std::vector<std::uint8_t>();
	}

	std::vector<std::uint8_t> ExifBlockFromTiffFile(ByteSource const& source, std::string const& path)
	{
		try
		{
			const TiffHeader header = ReadTiffHeader(source);
			TiffReadReport report;
			report.lenient = true;
			TiffDirectory ifd0 =
				ReadTiffDirectory(source, header.order, header.firstDirectory, KeepForTiffFileBlock, &report);
			if (report.passedOver != 0)
				WarnAboutImageFile(path, DamagedWarning(report, !ifd0.IsEmpty()));
			WithoutMakerNote(ifd0, path, "the EXIF data taken from a TIFF file");
			TiffEntry const* orientation = ifd0.Find(TiffTag::kOrientation);
			bool const onlyUpright = ifd0.entries.size() == 1 && ifd0.subDirectories.empty() &&
									 orientation != nullptr && orientation->value.size() == 2 &&
									 ReadU16(orientation->value.data(), header.order) == 1;
			if (ifd0.IsEmpty() || onlyUpright)
				return {}; // nothing to say beyond what every picture without EXIF is taken to be
			return SerialiseTiffBlock(ifd0, header.order);
		}
		catch (TiffStructureError const&)
		{
			return {}; // BigTIFF, or a header libtiff read differently: no EXIF for this image
		}
	}

	std::vector<std::uint8_t> ExifBlockForOutput(std::vector<std::uint8_t> const& block, std::size_t largest,
												 std::string const& path)
	{
		std::vector<std::uint8_t> result = FittedForOutput(block, largest, path);
		WithoutPictures(result);
		return result;
	}

	std::optional<ParsedExif> ExifForTiffOutput(std::vector<std::uint8_t> const& block, std::string const& path)
	{
		if (block.empty())
			return std::nullopt;
		std::optional<ParsedExif> parsed;
		try
		{
			parsed = ParseExifBlock(block);
		}
		catch (TiffStructureError const&)
		{
			parsed = Salvage(block, path);
			if (!parsed)
				return std::nullopt;
		}
		WithoutMakerNote(parsed->ifd0, path, "a TIFF file");
		std::vector<TiffEntry>& entries = parsed->ifd0.entries;
		entries.erase(std::remove_if(entries.begin(), entries.end(),
									 [](TiffEntry const& entry) { return BelongsToItsFile(entry.tag); }),
					  entries.end());
		return parsed;
	}

	void WarnExifLeftOut(std::string const& path, std::string const& reason)
	{
		WarnAboutImageFile(path, Damaged(reason) + "left out");
	}

	std::string AsciiValue(TiffEntry const& entry)
	{
		std::string text(entry.value.begin(), entry.value.end());
		const std::size_t end = text.find('\0');
		return end == std::string::npos ? text : text.substr(0, end);
	}

} // namespace Wendale::ImageIO
