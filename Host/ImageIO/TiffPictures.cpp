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
		// Pairs of tags that give where a directory's picture lies: offsets and lengths (strips,
		// tiles, a JPEG stream).
		constexpr std::uint16_t kPlaces[][2] = {{TiffTag::kStripOffsets, TiffTag::kStripByteCounts},
												{TiffTag::kTileOffsets, 325},
												{TiffTag::kJpegInterchangeFormat, 514}};

		// A directory's table as it lies within the source (what of it fits, as many entries as a
		// directory holds), and its link to the next one (0 when that does not fit).
		struct Table
		{
			std::vector<std::uint8_t> raw;
			std::uint64_t next = 0;

			// The field of the first entry of `tag`; nullptr when it has none.
			std::uint8_t const* Field(std::uint16_t tag, TiffForm const& form) const
			{
				for (std::size_t at = 0; at < raw.size(); at += form.EntryBytes())
					if (ReadU16(&raw[at], form.order) == tag)
						return &raw[at];
				return nullptr;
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
			return table;
		}

		// Calls `place(first, end)` for each place of the picture the table lays out (but its
		// strips and tiles without `stripsAndTiles`), cut at the end of the source; `spend(bytes)`
		// is asked first for the bytes of each pair of arrays, and none of a pair is read when it
		// refuses. With `unsizedToTheEnd`, a place whose length the table does not give (none, a
		// negative one or 0) reaches the end of the source, as far as a reader may read it, but
		// for one at offset 0 of length 0 (a sparse file's empty tile, which readers do not read);
		// without it, such a place is none.
		template <typename Place, typename Spend>
		void ForEachPlace(ByteSource const& source, TiffForm const& form, Table const& table, Place&& place,
						  Spend&& spend, bool stripsAndTiles, bool unsizedToTheEnd)
		{
			std::uint64_t const size = source.Size();
			for (auto const& [offsetsTag, lengthsTag] : kPlaces)
			{
				if (!stripsAndTiles && offsetsTag != TiffTag::kJpegInterchangeFormat)
					continue;
				TiffIntegers offsets(source, form, table.Field(offsetsTag, form));
				TiffIntegers lengths(source, form, table.Field(lengthsTag, form));
				std::uint64_t const count =
					unsizedToTheEnd ? offsets.Count() : std::min(offsets.Count(), lengths.Count());
				if (count == 0 || !spend(offsets.Bytes() + lengths.Bytes()))
					continue;
				for (std::uint64_t i = 0; i < count; ++i)
				{
					std::optional<std::uint64_t> const first = offsets.Next();
					std::optional<std::uint64_t> const length =
						i < lengths.Count() ? lengths.Next() : std::optional<std::uint64_t>();
					if (!first || *first >= size)
						continue;
					if (length && *length != 0)
						place(*first, *first + std::min(*length, size - *first));
					else if (unsizedToTheEnd && (*first != 0 || !length))
						place(*first, size);
				}
			}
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
				ForEachPlace(
					_file, _form, table, [this](std::uint64_t at, std::uint64_t end) { _pictures.Add(at, end); },
					[this](std::uint64_t bytes) { return Spend(bytes); },
					_pastTheFirst, // (the first directory's strips and tiles are the caller's)
					true);
				_pastTheFirst = true;
				if (!_stopped.empty())
					return;
				for (std::uint16_t const pointer : {TiffTag::kInteropIfd, TiffTag::kGpsIfd, TiffTag::kExifIfd})
					if (std::uint8_t const* field = table.Field(pointer, _form))
						if (std::optional<std::uint64_t> const below =
								TiffPointerOf(_file, TiffField(field, _form), _form))
							Put({*below, false});
				TiffIntegers subIfds(_file, _form, table.Field(kSubIfds, _form));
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

	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, TiffPicturePlaces& found)
	{
		try
		{
			found.unfinished = PictureWalk(file, header.Form(), found.places).Walk(header.firstDirectory);
		}
		catch (TiffStructureError const& error)
		{
			found.unfinished = std::string("the file cannot be read further: ") + error.what();
		}
	}

} // namespace Wendale::ImageIO
