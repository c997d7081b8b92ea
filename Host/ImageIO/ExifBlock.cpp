#include "ExifBlock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

#include "EmbeddedPictures.h"
#include "ImageFileWarnings.h"
#include "PhotoshopResources.h"
#include "TiffPictures.h"

namespace Wendale::ImageIO
{
	namespace
	{

		bool KeepAll(int, std::uint16_t)
		{
			return true;
		}

		// From a TIFF file's IFD0 every tag that describes the photograph belongs in the block:
		// not those that lay out the file's own pixels (BelongsToItsFile), nor those of the
		// metadata the host keeps in forms of their own (XMP, IPTC, Photoshop's resources and
		// the layers Photoshop keeps of the unfiltered picture). Every entry of the Exif and GPS
		// directories (and of the interoperability directory) is kept, but where one names a
		// picture of the file (LocatesAPicture), which no other file holds.
		bool KeepForTiffFileBlock(int depth, std::uint16_t tag)
		{
			if (depth > 0)
				return !LocatesAPicture(tag);
			return !BelongsToItsFile(tag) && tag != TiffTag::kXmp && tag != TiffTag::kIptc &&
				   tag != TiffTag::kPhotoshopResources && tag != TiffTag::kImageSourceData;
		}

		std::string Damaged(std::string const& reason)
		{
			return "EXIF data damaged (" + reason + "); ";
		}

		// What a read passed over: damaged parts, or values more than the host takes (which
		// counts all the values of a block together) where those are all.
		std::string DamagedWarning(TiffReadReport const& report, bool keptSome)
		{
			bool const tooLarge = report.tooLargeParts == report.passedOver;
			std::string const said =
				tooLarge ? "EXIF data too large (" + report.firstProblem + "); " : Damaged(report.firstProblem);
			if (!keptSome)
				return said + "left out";
			return said + (tooLarge ? "kept the tags that fit" : "kept the tags that could be read") + ", left out " +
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

		struct WithoutItsThumbnail
		{
			std::vector<std::uint8_t> block;
			// Where the block may end without losing anything but the thumbnail: its size when
			// something else may lie past the thumbnail.
			std::size_t cut;
		};

		// The block without its link to IFD1 and with the thumbnail's bytes zeros, every other
		// byte where it was: a maker note's offsets reach wherever the camera put its values,
		// past the thumbnail too. (A thumbnail that would overlap the directories is left as it
		// is.) It may be cut at the thumbnail when the thumbnail ends the block and nothing
		// the directories use lies past its start.
		WithoutItsThumbnail WithoutThumbnail(std::vector<std::uint8_t> const& block, TiffReadReport const& report,
											 ByteOrder order)
		{
			WithoutItsThumbnail result{block, block.size()};
			std::vector<std::uint8_t>& kept = result.block;
			std::uint32_t const ifd0 = ReadU32(&kept[4], order);
			std::uint64_t const link = std::uint64_t{ifd0} + 2 + std::uint64_t{ReadU16(&kept[ifd0], order)} * 12;
			WriteU32(&kept[link], 0, order); // within the block: the read reached past it
			ByteRanges tablesAndHeader = report.tables;
			tablesAndHeader.emplace_back(0, 8);
			JoinedRanges const fixed(tablesAndHeader);
			ByteRanges const thumbnail = PictureOfDirectory(MemoryByteSource(block), order, report.nextDirectory);
			for (auto const& range : thumbnail)
			{
				if (fixed.Overlaps(range.first, range.second))
					continue;
				std::fill(kept.begin() + static_cast<std::ptrdiff_t>(range.first),
						  kept.begin() + static_cast<std::ptrdiff_t>(range.second), std::uint8_t{0});
				if (thumbnail.size() == 1 && range.first >= report.end && range.second + 1 >= block.size())
					result.cut = static_cast<std::size_t>(range.first);
			}
			try
			{
				ParseExifBlock(kept);
			}
			catch (TiffStructureError const&)
			{
				// A block whose structures overlap (the link inside another field) is laid out
				// again instead.
				kept = SerialiseTiffBlock(ParseExifBlock(block).ifd0, order);
				result.cut = kept.size();
			}
			return result;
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

		// Whether an entry holds a value: one of a count of 0 holds nothing, and TIFF readers
		// refuse it (libtiff with an error).
		bool HoldsSomething(TiffEntry const& entry)
		{
			return !entry.value.empty();
		}

		// The directory without the entries that hold nothing, in it and its sub-directories,
		// which stay even where that leaves them empty.
		TiffDirectory WithoutEmptyEntries(TiffDirectory directory)
		{
			std::vector<TiffEntry>& entries = directory.entries;
			entries.erase(std::remove_if(entries.begin(), entries.end(), std::not_fn(HoldsSomething)), entries.end());
			for (auto& sub : directory.subDirectories)
				sub.second = WithoutEmptyEntries(std::move(sub.second));
			return directory;
		}

		// The block with the entries that hold nothing (of a count of 0, that is) taken out of
		// their directories in place: the entries after one and the directory's link move up,
		// every value stays where it was (a maker note's offsets still hold). A block whose
		// directories share bytes with each other or with a value is left as it is.
		void TakeOutEmptyEntries(std::vector<std::uint8_t>& block)
		{
			if (block.empty())
				return;
			TiffReadReport report;
			ParsedExif parsed;
			try
			{
				parsed = ParseExifBlock(block, &report); // what an output is given reads completely
			}
			catch (TiffStructureError const&)
			{
				return;
			}
			// Tables that share bytes are left as they are: one rewritten would change the other.
			ByteRanges tables = report.tables;
			std::sort(tables.begin(), tables.end());
			for (std::size_t i = 1; i < tables.size(); ++i)
				if (tables[i].first < tables[i - 1].second)
					return;
			ByteOrder const order = parsed.order;
			std::vector<std::uint8_t> kept = block;
			bool changed = false;
			for (auto const& [first, end] : tables)
			{
				auto const table = kept.begin() + static_cast<std::ptrdiff_t>(first);
				std::size_t const count = ReadU16(&*table, order);
				if (end > kept.size() || 2 + count * 12 > end - first) // (as the read found it)
					return;
				std::vector<std::uint8_t> laidOut(2);
				for (std::size_t i = 0; i < count; ++i)
				{
					auto const field = table + static_cast<std::ptrdiff_t>(2 + i * 12);
					if (ReadU32(&*field + 4, order) != 0)
						laidOut.insert(laidOut.end(), field, field + 12);
				}
				if (laidOut.size() == 2 + count * 12)
					continue;
				WriteU16(laidOut.data(), static_cast<std::uint16_t>((laidOut.size() - 2) / 12), order);
				laidOut.insert(laidOut.end(), table + static_cast<std::ptrdiff_t>(2 + count * 12),
							   kept.begin() + static_cast<std::ptrdiff_t>(end)); // the link
				laidOut.resize(static_cast<std::size_t>(end - first), 0);
				std::copy(laidOut.begin(), laidOut.end(), table);
				changed = true;
			}
			if (!changed)
				return;
			try
			{
				// the same directories but for the entries taken out, as their layouts say
				if (SerialiseTiffBlock(ParseExifBlock(kept).ifd0, order) ==
					SerialiseTiffBlock(WithoutEmptyEntries(parsed.ifd0), order))
					block = std::move(kept);
			}
			catch (TiffStructureError const&)
			{
			}
		}

		// A maker note's own offsets count from where it sat in its block or file: moved to
		// another place, it would be misread. It is left out, with a warning line naming
		// `path` that says of it `leftOut` (where it is left out of, and why); an Exif directory
		// that held nothing else goes with it.
		void WithoutMakerNote(TiffDirectory& ifd0, std::string const& path, std::string const& leftOut)
		{
			auto const exif = ifd0.subDirectories.find(TiffTag::kExifIfd);
			if (exif == ifd0.subDirectories.end() || exif->second.Find(TiffTag::kMakerNote) == nullptr)
				return;
			std::vector<TiffEntry>& entries = exif->second.entries;
			entries.erase(std::remove_if(entries.begin(), entries.end(), IsMakerNote), entries.end());
			if (exif->second.IsEmpty())
				ifd0.subDirectories.erase(exif);
			WarnAboutImageFile(path, "the camera's maker note (its private settings) is left out of " + leftOut);
		}

		// The entry's numbers of BigTIFF's 8-byte types in the form of the 4-byte types an EXIF
		// block holds: a LONG8 as a LONG, an SLONG8 as an SLONG, an IFD8 as an IFD; false when
		// one of them is out of the 4-byte type's range.
		bool InFourBytes(TiffEntry& entry, ByteOrder order)
		{
			std::uint16_t const narrow = entry.type == TiffType::kLong8    ? TiffType::kLong
										 : entry.type == TiffType::kSLong8 ? TiffType::kSLong
																		   : TiffType::kIfd;
			std::vector<std::uint8_t> value(entry.value.size() / 2);
			for (std::size_t i = 0; i < value.size() / 4; ++i)
			{
				std::uint64_t const number = ReadU64(&entry.value[8 * i], order);
				bool const fits = narrow == TiffType::kSLong ? static_cast<std::int64_t>(number) >= INT32_MIN &&
																   static_cast<std::int64_t>(number) <= INT32_MAX
															 : number <= UINT32_MAX;
				if (!fits)
					return false;
				WriteU32(&value[4 * i], static_cast<std::uint32_t>(number), order);
			}
			entry.type = narrow;
			entry.value = std::move(value);
			return true;
		}

		// The directories of a BigTIFF with their values in the forms an EXIF block holds
		// (InFourBytes); the tags of those that cannot be, left out, are added to `leftOut`.
		void InBlockForms(TiffDirectory& directory, ByteOrder order, std::set<std::uint16_t>& leftOut)
		{
			std::vector<TiffEntry>& entries = directory.entries;
			entries.erase(std::remove_if(entries.begin(), entries.end(),
										 [&](TiffEntry& entry) {
											 if (!IsEightByteTiffType(entry.type) || InFourBytes(entry, order))
												 return false;
											 leftOut.insert(entry.tag);
											 return true;
										 }),
						  entries.end());
			for (auto& sub : directory.subDirectories)
				InBlockForms(sub.second, order, leftOut);
		}

		// Whether the directory or one below it holds an entry `which` names.
		bool HoldsAny(TiffDirectory const& directory, std::function<bool(TiffEntry const&)> const& which)
		{
			return std::any_of(directory.entries.begin(), directory.entries.end(), which) ||
				   std::any_of(directory.subDirectories.begin(), directory.subDirectories.end(),
							   [&](auto const& sub) { return HoldsAny(sub.second, which); });
		}

		// What shedding the maker note, and with `valuesOverOneKb` the values over a kilobyte,
		// takes of `given`: those of them it holds.
		std::string WhatWent(TiffDirectory const& given, bool valuesOverOneKb)
		{
			std::vector<std::string> went;
			if (HoldsAny(given, IsMakerNote))
				went.emplace_back("the maker note");
			if (valuesOverOneKb && HoldsAny(given, [](TiffEntry const& entry) {
					return !IsMakerNote(entry) && entry.value.size() > 1024;
				}))
				went.emplace_back("the values over 1 KB");
			return Listed(went);
		}

		// What stays of Make, Model, Orientation and the values of the directories below the
		// first, in a shed directory.
		std::string WhatStays(TiffDirectory const& kept)
		{
			std::vector<std::string> stays;
			for (auto const& [tag, name] : {std::pair<std::uint16_t, char const*>{TiffTag::kMake, "Make"},
											{TiffTag::kModel, "Model"},
											{TiffTag::kOrientation, "Orientation"}})
				if (kept.Find(tag) != nullptr)
					stays.emplace_back(name);
			if (!kept.subDirectories.empty())
				stays.emplace_back("the small Exif values");
			return Listed(stays);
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
			std::size_t cut = 0;
			try
			{
				parsed = ParseExifBlock(block, &report);
				WithoutItsThumbnail kept = report.nextDirectory == 0 ? WithoutItsThumbnail{block, block.size()}
																	 : WithoutThumbnail(block, report, parsed->order);
				result = std::move(kept.block);
				cut = kept.cut;
			}
			catch (TiffStructureError const&)
			{
				parsed = Salvage(block, path);
				if (!parsed)
					return {};
				result = SerialiseTiffBlock(parsed->ifd0, parsed->order);
				cut = result.size();
			}
			if (!HoldsAny(parsed->ifd0, HoldsSomething)) // (a thumbnail alone goes without a word)
				return {};
			if (result.size() <= largest)
				return result;
			if (cut <= largest)
			{
				result.resize(cut);
				return result;
			}

			// What stays at each step; Make, Model and Orientation always do. The line of each of
			// the first two steps names what was there and went (the thumbnail goes from every
			// output without a word), that of the last two what stays.
			auto const identity = [](TiffEntry const& entry) {
				if (entry.tag == TiffTag::kMake || entry.tag == TiffTag::kModel)
					return entry.type == TiffType::kAscii && entry.value.size() <= 256;
				return entry.tag == TiffTag::kOrientation && entry.type == TiffType::kShort && entry.value.size() == 2;
			};
			auto const small = [](TiffEntry const& entry) { return !IsMakerNote(entry) && entry.value.size() <= 1024; };
			enum class Said { MakerNote, LargeValues, WhatStays };
			const struct
			{
				std::function<bool(TiffEntry const&)> keepInIfd0;
				std::function<bool(TiffEntry const&)> keepBelow;
				Said said;
			} steps[] = {
				{std::not_fn(IsMakerNote), std::not_fn(IsMakerNote), Said::MakerNote},
				{small, small, Said::LargeValues},
				{identity, [](TiffEntry const& entry) { return entry.value.size() <= 8; }, Said::WhatStays},
				// (directories below the first whose tables alone are more than fits)
				{identity, [](TiffEntry const&) { return false; }, Said::WhatStays},
			};
			for (auto const& step : steps)
			{
				TiffDirectory kept = Filtered(parsed->ifd0, step.keepBelow);
				kept.entries.clear();
				for (TiffEntry const& entry : parsed->ifd0.entries)
					if (identity(entry) || step.keepInIfd0(entry))
						kept.entries.push_back(entry);
				if (kept.IsEmpty()) // (and so at every later step, which keeps less)
					break;
				result = SerialiseTiffBlock(kept, parsed->order);
				if (result.size() > largest)
					continue;
				std::string const leftOut = step.said == Said::WhatStays
												? "all but " + WhatStays(kept)
												: WhatWent(parsed->ifd0, step.said == Said::LargeValues);
				if (!leftOut.empty())
					WarnAboutImageFile(path, "EXIF data too large for " + path + ": left out " + leftOut);
				return result;
			}
			WarnAboutImageFile(path, "EXIF data too large for " + path + ": left out");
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
		MemoryByteSource const source(block);
		TiffHeader const header = ReadTiffHeader(source);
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
		std::optional<ParsedExif> const salvaged = Salvage(block, path);
		return salvaged ? SerialiseTiffBlock(salvaged->ifd0, salvaged->order) : std::vector<std::uint8_t>();
	}

	std::vector<std::uint8_t> ExifBlockFromTiffFile(ByteSource const& source, std::string const& path,
													TiffPicturePlaces const& pictures)
	{
		try
		{
			TiffHeader const header = ReadTiffFileHeader(source);
			TiffReadReport report;
			report.lenient = true;
			// (a value whose pointer was left at an old place may lie in the file's pictures or
			// structure: it is damaged, and its bytes are no metadata)
			report.notMetadata = &pictures;
			report.firstTableOnly = !pictures.unfinished.empty();
			TiffDirectory ifd0 =
				ReadTiffDirectory(source, header.Form(), header.firstDirectory, KeepForTiffFileBlock, &report);
			if (report.passedOver != 0)
				WarnAboutImageFile(path, DamagedWarning(report, !ifd0.IsEmpty()));
			std::set<std::uint16_t> wide;
			InBlockForms(ifd0, header.order, wide);
			if (!wide.empty())
			{
				std::string tags;
				for (std::uint16_t tag : wide)
					tags += (tags.empty() ? "" : ", ") + std::to_string(tag);
				WarnAboutImageFile(path, "EXIF data: " + std::string(wide.size() == 1 ? "tag " : "tags ") + tags +
											 (wide.size() == 1 ? " holds" : " hold") +
											 " 8-byte numbers beyond the 4-byte ones EXIF data hold; left out");
			}
			// (the note's offsets count from the start of the TIFF file, which no output keeps)
			WithoutMakerNote(ifd0, path,
							 "every output: it finds its contents by their places in this TIFF file, which no other "
							 "file keeps");
			if (ifd0.IsEmpty())
				return {};
			return SerialiseTiffBlock(ifd0, header.order);
		}
		catch (TiffStructureError const&)
		{
			return {}; // a header libtiff read differently: no EXIF for this image
		}
	}

	std::vector<std::uint8_t> ExifBlockForOutput(std::vector<std::uint8_t> const& block, std::size_t largest,
												 std::string const& path)
	{
		std::vector<std::uint8_t> result = FittedForOutput(block, largest, path);
		WithoutPictures(result);
		TakeOutEmptyEntries(result);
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
		WithoutMakerNote(parsed->ifd0, path, path + ": a TIFF file cannot keep it in place");
		std::vector<TiffEntry>& entries = parsed->ifd0.entries;
		// (a copy of an ICC profile stays: the output takes it for its own where the image
		// carries none)
		entries.erase(std::remove_if(entries.begin(), entries.end(),
									 [](TiffEntry const& entry) {
										 return BelongsToItsFile(entry.tag) && entry.tag != TiffTag::kIccProfile;
									 }),
					  entries.end());
		// (libtiff refuses an entry that holds nothing, and a directory of no entries; a picture a
		// directory below the first names lies in the block, which the TIFF file does not keep)
		parsed->ifd0 = Filtered(
			parsed->ifd0, [](TiffEntry const& entry) { return HoldsSomething(entry) && !LocatesAPicture(entry.tag); });
		return parsed;
	}

	std::optional<PrintResolution> ResolutionInExif(std::vector<std::uint8_t> const& block)
	{
		if (block.empty())
			return std::nullopt;
		TiffReadReport report;
		report.lenient = true;
		ParsedExif parsed;
		try
		{
			parsed = ParseExifBlock(block, &report);
		}
		catch (TiffStructureError const&)
		{
			return std::nullopt;
		}
		auto const rational = [&](std::uint16_t tag) -> std::optional<double> {
			TiffEntry const* entry = parsed.ifd0.Find(tag);
			if (entry == nullptr || entry->type != TiffType::kRational || entry->value.size() < 8)
				return std::nullopt;
			std::uint32_t const numerator = ReadU32(entry->value.data(), parsed.order);
			std::uint32_t const denominator = ReadU32(entry->value.data() + 4, parsed.order);
			if (numerator == 0 || denominator == 0)
				return std::nullopt;
			return static_cast<double>(numerator) / denominator;
		};
		std::optional<double> const x = rational(TiffTag::kXResolution), y = rational(TiffTag::kYResolution);
		if (!x || !y)
			return std::nullopt;
		std::vector<std::uint32_t> const unit = TiffNumbers(parsed.ifd0.Find(TiffTag::kResolutionUnit), parsed.order);
		std::optional<ResolutionUnit> const stated = ResolutionUnitOfCode(unit.empty() ? 2 : unit.front());
		if (!stated)
			return std::nullopt;
		return PrintResolution{*x, *y, *stated};
	}

	std::optional<PrintResolution> ResolutionToWrite(HostImage const& image)
	{
		if (std::optional<PrintResolution> const stated = ResolutionInExif(image.Exif()))
			return stated;
		if (image.Resolution())
			return image.Resolution();
		return ResolutionInResources(image.PhotoshopResources());
	}

	void WarnExifLeftOut(std::string const& path, std::string const& reason)
	{
		WarnAboutImageFile(path, Damaged(reason) + "left out");
	}

	std::string AsciiValue(TiffEntry const& entry)
	{
		std::string text(entry.value.begin(), entry.value.end());
		std::size_t const end = text.find('\0');
		return end == std::string::npos ? text : text.substr(0, end);
	}

} // namespace Wendale::ImageIO
