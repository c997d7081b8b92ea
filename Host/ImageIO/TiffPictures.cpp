#include "TiffPictures.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Wendale::ImageIO
{
	namespace
	{

		// The most directories libtiff reads in a file ("Cannot handle more than 1048576 TIFF
		// directories"): a file that has more is no file a reader reads whole.
		constexpr std::size_t kMostDirectories = std::size_t{1} << 20;
		constexpr char kMoreThanTheMostDirectories[] = "more than 1,048,576 directories";
		constexpr std::uint16_t kSubIfds = 330;

		// The tags of a directory the walk reads, each with its place in a table's index: where
		// its pictures lie, and the directories it leads to.
		enum TagRead : std::size_t {
			kStripOffsetsRead,
			kStripByteCountsRead,
			kTileOffsetsRead,
			kTileByteCountsRead,
			kTileWidthRead,
			kTileLengthRead,
			kJpegStreamRead,
			kJpegStreamLengthRead,
			kSubIfdsRead,
			kExifIfdRead,
			kGpsIfdRead,
			kInteropIfdRead,
			kTagsRead,
		};
		constexpr std::size_t SlotOf(std::uint16_t tag)
		{
			switch (tag)
			{
				case TiffTag::kStripOffsets:
					return kStripOffsetsRead;
				case TiffTag::kStripByteCounts:
					return kStripByteCountsRead;
				case TiffTag::kTileOffsets:
					return kTileOffsetsRead;
				case 325:
					return kTileByteCountsRead;
				case 322:
					return kTileWidthRead;
				case 323:
					return kTileLengthRead;
				case TiffTag::kJpegInterchangeFormat:
					return kJpegStreamRead;
				case 514:
					return kJpegStreamLengthRead;
				case kSubIfds:
					return kSubIfdsRead;
				case TiffTag::kExifIfd:
					return kExifIfdRead;
				case TiffTag::kGpsIfd:
					return kGpsIfdRead;
				case TiffTag::kInteropIfd:
					return kInteropIfdRead;
				default:
					return kTagsRead;
			}
		}
		// Pairs of the tags that give where a directory's picture lies: offsets and lengths
		// (strips, tiles, a JPEG stream).
		constexpr TagRead kPlaces[][2] = {{kStripOffsetsRead, kStripByteCountsRead},
										  {kTileOffsetsRead, kTileByteCountsRead},
										  {kJpegStreamRead, kJpegStreamLengthRead}};

		// A directory's table as it lies within the source (what of it fits, as many entries as a
		// directory holds), its link to the next one (0 when that does not fit), and the entries
		// of the tags read, found in one pass.
		struct Table
		{
			std::vector<std::uint8_t> raw;
			std::uint64_t next = 0;
			// where in `raw` the entry of each tag read lies, plus 1 (0: none); the last slot, of
			// the tags not read, is not asked
			std::uint32_t fieldAt[kTagsRead + 1] = {};

			// The field of the first entry of the tag; nullptr when it has none.
			std::uint8_t const* Field(TagRead tag) const
			{
				return fieldAt[tag] == 0 ? nullptr : &raw[fieldAt[tag] - 1];
			}
		};

		Table ReadTable(ByteSource const& source, TiffForm const& form, std::uint64_t offset)
		{
			Table table;
			std::uint64_t const size = source.Size();
			if (offset > size || form.CountBytes() > size - offset)
				return table;
			std::uint64_t const tableStart = offset + form.CountBytes();
			std::uint8_t countBytes[8];
			source.Read(offset, form.CountBytes(), countBytes);
			std::uint64_t const count =
				std::min({form.EntryCount(countBytes), (size - tableStart) / form.EntryBytes(), kMostTiffEntries});
			table.raw.resize(static_cast<std::size_t>(count * form.EntryBytes()));
			source.Read(tableStart, table.raw.size(), table.raw.data());
			std::uint64_t const link = tableStart + table.raw.size();
			if (form.WordBytes() <= size - link)
			{
				std::uint8_t next[8];
				source.Read(link, form.WordBytes(), next);
				table.next = form.Word(next);
			}
			for (std::size_t at = table.raw.size(); at != 0;) // (backwards: the first of a tag stays)
			{
				at -= form.EntryBytes();
				table.fieldAt[SlotOf(ReadU16(&table.raw[at], form.order))] = static_cast<std::uint32_t>(at + 1);
			}
			return table;
		}

		// Whether a table holds an entry of strips or tiles (the first six tags read): it lays out
		// a picture libtiff may read.
		bool HoldsStriles(Table const& table)
		{
			return std::any_of(table.fieldAt, table.fieldAt + kJpegStreamRead,
							   [](std::uint32_t at) { return at != 0; });
		}

		// Calls `place(first, end)` for a place at `first` of `length` bytes (none where the
		// table gives none), as far as a reader may read it: one whose length is not given (none,
		// a negative one or 0) to the end of the source, but for one at offset 0 of length 0 (a
		// sparse file's empty tile, which readers do not read), and an uncompressed strip or tile
		// at least as far as its rows (`rows`); cut at the end of the source.
		template <typename Place>
		void PlaceAsRead(std::uint64_t size, std::uint64_t first, std::optional<std::uint64_t> length,
						 std::uint64_t rows, Place&& place)
		{
			if (first >= size)
				return;
			if (length && *length != 0)
				place(first, first + std::min(std::max(*length, rows), size - first));
			else if (first != 0 || !length)
				place(first, size);
		}

		// Calls `place(first, end)` for each place of the picture the table lays out (but its
		// strips and tiles without `stripsAndTiles`), cut at the end of the source; `spend(bytes)`
		// is asked first for the bytes of each pair of arrays, and none of a pair is read when it
		// refuses. `asReadersRead`, each place reaches as far as a reader may read it
		// (PlaceAsRead), a strip or tile at least `strileReach` bytes; else a place is what its
		// length says, one without a length none.
		template <typename Place, typename Spend>
		void ForEachPlace(ByteSource const& source, TiffForm const& form, Table const& table, Place&& place,
						  Spend&& spend, bool stripsAndTiles, bool asReadersRead, std::uint64_t strileReach = 0)
		{
			std::uint64_t const size = source.Size();
			for (auto const& [offsetsTag, lengthsTag] : kPlaces)
			{
				bool const striles = offsetsTag != kJpegStreamRead;
				if (!stripsAndTiles && striles)
					continue;
				TiffIntegers offsets(source, form, table.Field(offsetsTag));
				TiffIntegers lengths(source, form, table.Field(lengthsTag));
				std::uint64_t const count =
					asReadersRead ? offsets.Count() : std::min(offsets.Count(), lengths.Count());
				if (count == 0 || !spend(offsets.Bytes() + lengths.Bytes()))
					continue;
				std::uint64_t const reach = striles ? strileReach : 0;
				for (std::uint64_t i = 0; i < count; ++i)
				{
					std::optional<std::uint64_t> const first = offsets.Next();
					std::optional<std::uint64_t> const length =
						i < lengths.Count() ? lengths.Next() : std::optional<std::uint64_t>();
					if (!first)
						continue;
					if (asReadersRead)
						PlaceAsRead(size, *first, length, reach, place);
					else if (length && *length != 0 && *first < size)
						place(*first, *first + std::min(*length, size - *first));
				}
			}
		}

		// Adds the strips and tiles of the directory at `directory` as far as libtiff reads them
		// (`ask`), or, where it reads no picture there, every one the directory gives to the end
		// of the file.
		void AddAsLibtiffReads(ByteSource const& file, TiffForm const& form, std::uint64_t directory,
							   AskLibtiff const& ask, JoinedRanges& places)
		{
			std::uint64_t const size = file.Size();
			auto const add = [&places](std::uint64_t at, std::uint64_t end) { places.Add(at, end); };
			if (ask && ask(directory, [&](std::uint64_t at, std::uint64_t count, std::uint64_t rows) {
					PlaceAsRead(size, at, count, rows, add);
				}))
				return;
			ForEachPlace(
				file, form, ReadTable(file, form, directory), add, [](std::uint64_t) { return true; }, true, true,
				UINT64_MAX);
		}

		// The walk of AddTiffFilePictures. A directory's pictures are added once, however it is
		// reached; a chain goes on from every directory reached as a link of one (a page, a
		// SubIFD's chain), never from one a pointer tag leads to, which is no link of a chain.
		class PictureWalk
		{
		public:
			PictureWalk(ByteSource const& file, TiffForm const& form, JoinedRanges& pictures)
				: _file(file), _form(form), _pictures(pictures), _budget(2 * file.Size() + 65536)
			{
			}

			// Walks from the first directory; answers why the walk stopped early, empty when it
			// reached every directory it was led to.
			std::string Walk(std::uint64_t first)
			{
				_pending.push_back({first, true});
				while (!_pending.empty() && _stopped.empty())
				{
					Pending const next = _pending.back();
					_pending.pop_back();
					Directory(next);
				}
				return _stopped;
			}

			// The directories past the first reached that hold an entry of strips or tiles, whose
			// strips and tiles were added as their entries give them, by their counts: libtiff is
			// yet to be asked how it reads them (AddAsLibtiffReads).
			std::vector<std::uint64_t> TakeStriled() { return std::move(_striled); }

		private:
			struct Pending
			{
				std::uint64_t offset;
				bool linked; // (reached as a link of a chain, or as one of its SubIFDs)
			};
			enum : std::uint8_t { kLinked = 1, kVisited = 2 };

			// Adds the directory's picture the first time it is reached, and puts on the list
			// what it leads to: the chains of its SubIFDs, the Exif, GPS and interoperability
			// directories its pointer tags lead to, and, reached as a link of a chain, its link.
			void Directory(Pending const& reached)
			{
				auto const known = _reached.find(reached.offset);
				if (known == _reached.end() && _reached.size() >= kMostDirectories)
					return Stop(kMoreThanTheMostDirectories);
				std::uint8_t& flags = known == _reached.end() ? _reached[reached.offset] : known->second;
				if ((flags & (reached.linked ? kLinked : kLinked | kVisited)) != 0)
					return; // (a chain that loops ends; a directory is added once)
				flags |= reached.linked ? kLinked : 0;
				Table const table = ReadTable(_file, _form, reached.offset);
				if (!Spend(table.raw.size()))
					return;
				// (pushed first, taken last: the SubIFDs' chains, then the pointers, then the link)
				if (reached.linked && table.next != 0)
					Put({table.next, true});
				if ((flags & kVisited) != 0)
					return;
				flags |= kVisited;
				// (the first directory's strips and tiles are the caller's, as libtiff reads them)
				bool const stripsAndTiles = _pastTheFirst;
				_pastTheFirst = true;
				auto const add = [this](std::uint64_t at, std::uint64_t end) { _pictures.Add(at, end); };
				ForEachPlace(
					_file, _form, table, add, [this](std::uint64_t bytes) { return Spend(bytes); }, stripsAndTiles,
					true);
				if (stripsAndTiles && _stopped.empty() && HoldsStriles(table))
					_striled.push_back(reached.offset);
				if (!_stopped.empty())
					return;
				for (TagRead const pointer : {kInteropIfdRead, kGpsIfdRead, kExifIfdRead})
					if (std::uint8_t const* field = table.Field(pointer))
						if (std::optional<std::uint64_t> const below = FirstTiffInteger(_file, _form, field))
							Put({*below, false});
				TiffIntegers subIfds(_file, _form, table.Field(kSubIfdsRead));
				if (subIfds.Count() == 0 || !Spend(subIfds.Bytes()))
					return;
				std::vector<std::uint64_t> below;
				for (std::uint64_t i = 0; i < subIfds.Count(); ++i)
					if (std::optional<std::uint64_t> const sub = subIfds.Next())
					{
						if (_pending.size() + below.size() >= kMostDirectories)
							return Stop(kMoreThanTheMostDirectories);
						below.push_back(*sub);
					}
				for (auto sub = below.rbegin(); sub != below.rend(); ++sub)
					Put({*sub, true});
			}

			// Puts a directory on the list; one past the end of the file is none, and leads nowhere.
			void Put(Pending const& directory)
			{
				if (directory.offset < _file.Size())
					_pending.push_back(directory);
			}

			bool Spend(std::uint64_t bytes)
			{
				if (bytes > _budget)
				{
					_budget = 0;
					Stop("its directories share their bytes: read, they come to more than twice the file");
					return false;
				}
				_budget -= bytes;
				return true;
			}

			void Stop(std::string why)
			{
				if (_stopped.empty())
					_stopped = std::move(why);
			}

			ByteSource const& _file;
			TiffForm _form;
			JoinedRanges& _pictures;
			std::uint64_t _budget;
			std::vector<Pending> _pending; // the directories still to visit, the next one last
			std::unordered_map<std::uint64_t, std::uint8_t> _reached; // kLinked, kVisited
			std::string _stopped;
			bool _pastTheFirst = false;
			std::vector<std::uint64_t> _striled;
		};

	} // namespace

	ByteRanges PictureOfDirectory(ByteSource const& source, TiffForm const& form, std::uint64_t offset)
	{
		ByteRanges places;
		try
		{
			ForEachPlace(
				source, form, ReadTable(source, form, offset),
				[&](std::uint64_t first, std::uint64_t end) { places.emplace_back(first, end); },
				[](std::uint64_t) { return true; }, true, false);
		}
		catch (TiffStructureError const&)
		{
			// (a source that cannot be read further: the places found so far)
		}
		return places;
	}

	bool TiffPicturePlaces::Overlaps(std::uint64_t first, std::uint64_t end) const
	{
		if (places.Overlaps(first, end))
			return true;
		if (!rest || first >= end)
			return false;
		rest(places);
		rest = nullptr;
		places.Join();
		return places.Overlaps(first, end);
	}

	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, TiffPicturePlaces& found,
							 AskLibtiff const& ask, bool whenNeeded)
	{
		TiffForm const form = header.Form();
		std::vector<std::uint64_t> striled;
		try
		{
			PictureWalk walk(file, form, found.places);
			found.unfinished = walk.Walk(header.firstDirectory);
			striled = walk.TakeStriled();
		}
		catch (TiffStructureError const& error)
		{
			found.unfinished = std::string("the file cannot be read further: ") + error.what();
		}
		if (!found.unfinished.empty() || striled.empty())
			return;
		auto asked = [&file, form, ask, striled = std::move(striled)](JoinedRanges& places) {
			try
			{
				for (std::uint64_t const directory : striled)
					AddAsLibtiffReads(file, form, directory, ask, places);
			}
			catch (TiffStructureError const&)
			{
				places.Add(0, file.Size()); // (a file that cannot be read further may hold a picture anywhere)
			}
		};
		if (whenNeeded)
			found.rest = std::move(asked);
		else
			asked(found.places);
	}

} // namespace Wendale::ImageIO
