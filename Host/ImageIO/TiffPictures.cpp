#include "TiffPictures.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr std::size_t kMostDirectories = 65536;
		constexpr int kDeepestSubIfds = 4;
		constexpr std::uint16_t kSubIfds = 330;
		// Pairs of tags that give where a directory's picture lies: offsets and lengths (strips,
		// tiles, a JPEG stream).
		constexpr std::uint16_t kPlaces[][2] = {{TiffTag::kStripOffsets, TiffTag::kStripByteCounts},
												{TiffTag::kTileOffsets, 325},
												{TiffTag::kJpegInterchangeFormat, 514}};

		// The numbers of a SHORT, LONG or IFD entry (or LONG8 or IFD8 in a BigTIFF), taken one after
		// the other and read from the source 4,096 at a time; as many as lie within the source,
		// none of another type.
		class Numbers
		{
		public:
			Numbers(ByteSource const& source, TiffForm const& form, std::uint8_t const* at)
				: _source(source), _order(form.order)
			{
				if (at == nullptr)
					return;
				TiffField const field(at, form);
				bool const wide = form.big && (field.type == TiffType::kLong8 || field.type == TiffType::kIfd8);
				_unit = field.type == TiffType::kShort                                  ? 2
						: field.type == TiffType::kLong || field.type == TiffType::kIfd ? 4
						: wide                                                          ? 8
																						: 0;
				if (_unit == 0)
					return;
				if (field.inPlace)
				{
					_buffer.assign(field.value, field.value + form.WordBytes());
					_count = _inBuffer = field.count;
					return;
				}
				_at = field.offset;
				_count = _at >= source.Size() ? 0 : std::min<std::uint64_t>(field.count, (source.Size() - _at) / _unit);
			}

			std::uint64_t Count() const { return _count; }
			std::uint64_t Bytes() const { return _count * _unit; }

			// The next number; call no more than Count() times.
			std::uint64_t Next()
			{
				if (_next == _inBuffer)
				{
					constexpr std::uint64_t kBufferNumbers = 4096;
					_inBuffer = std::min(kBufferNumbers, _count - _taken);
					_buffer.resize(static_cast<std::size_t>(_inBuffer * _unit));
					_source.Read(_at + _taken * _unit, _buffer.size(), _buffer.data());
					_next = 0;
				}
				std::uint8_t const* const bytes = _buffer.data() + _next++ * _unit;
				++_taken;
				return _unit == 2   ? ReadU16(bytes, _order)
					   : _unit == 4 ? ReadU32(bytes, _order)
									: ReadU64(bytes, _order);
			}

		private:
			ByteSource const& _source;
			ByteOrder _order;
			std::uint64_t _unit = 0;
			std::uint64_t _count = 0;
			std::uint64_t _at = 0;
			std::vector<std::uint8_t> _buffer;
			std::uint64_t _inBuffer = 0, _next = 0, _taken = 0;
		};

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
		// strips and tiles without `stripsAndTiles`), cut at the end of the source;
		// `spend(bytes)` is asked first for the bytes of each pair of arrays, and none of a pair
		// is read when it refuses.
		template <typename Place, typename Spend>
		void ForEachPlace(ByteSource const& source, TiffForm const& form, Table const& table, Place&& place,
						  Spend&& spend, bool stripsAndTiles = true)
		{
			for (auto const& [offsetsTag, lengthsTag] : kPlaces)
			{
				if (!stripsAndTiles && offsetsTag != TiffTag::kJpegInterchangeFormat)
					continue;
				Numbers offsets(source, form, table.Field(offsetsTag, form));
				Numbers lengths(source, form, table.Field(lengthsTag, form));
				std::uint64_t const count = std::min(offsets.Count(), lengths.Count());
				if (count == 0 || !spend(offsets.Bytes() + lengths.Bytes()))
					continue;
				for (std::uint64_t i = 0; i < count; ++i)
				{
					std::uint64_t const first = offsets.Next(), length = lengths.Next();
					std::uint64_t const end =
						first < source.Size() ? first + std::min(length, source.Size() - first) : 0;
					if (first < end)
						place(first, end);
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

			void Chain(std::uint64_t offset, int depth)
			{
				for (std::uint64_t next = offset; next != 0;)
				{
					if (_linked.size() >= kMostDirectories || !_linked.insert(next).second)
						return;
					next = Directory(next, depth);
				}
			}

		private:
			// Adds the directory's picture and those of the directories it names (the chains of its
			// SubIFDs, and the Exif, GPS and interoperability directories its pointer tags lead
			// to), the first time it is reached; answers its link, 0 where the walk stops.
			std::uint64_t Directory(std::uint64_t offset, int depth)
			{
				if (_visited.size() >= kMostDirectories)
					return 0;
				Table const table = ReadTable(_file, _form, offset);
				if (!Spend(table.raw.size()))
					return 0;
				if (!_visited.insert(offset).second)
					return table.next;
				bool stopped = false;
				ForEachPlace(
					_file, _form, table, [this](std::uint64_t first, std::uint64_t end) { _pictures.Add(first, end); },
					[&](std::uint64_t bytes) {
						stopped = stopped || !Spend(bytes);
						return !stopped;
					},
					_visited.size() > 1); // (the first directory's strips and tiles are the caller's)
				if (stopped || depth >= kDeepestSubIfds)
					return stopped ? 0 : table.next;
				Numbers subIfds(_file, _form, table.Field(kSubIfds, _form));
				if (subIfds.Count() != 0 && Spend(subIfds.Bytes()))
				{
					std::vector<std::uint64_t> below;
					for (std::uint64_t i = 0; i < subIfds.Count() && below.size() < kMostDirectories; ++i)
						below.push_back(subIfds.Next());
					for (std::uint64_t sub : below)
						Chain(sub, depth + 1);
				}
				for (std::uint16_t const pointer : {TiffTag::kExifIfd, TiffTag::kGpsIfd, TiffTag::kInteropIfd})
					if (std::uint8_t const* field = table.Field(pointer, _form))
						if (std::optional<std::uint64_t> const below = TiffPointerOf(TiffField(field, _form), _form))
							Directory(*below, depth + 1);
				return table.next;
			}

			bool Spend(std::uint64_t bytes)
			{
				if (bytes > _budget)
				{
					_budget = 0;
					return false;
				}
				_budget -= bytes;
				return true;
			}

			ByteSource const& _file;
			TiffForm _form;
			JoinedRanges& _pictures;
			std::uint64_t _budget;
			std::set<std::uint64_t> _linked; // the directories reached as links of a chain
			std::set<std::uint64_t> _visited; // those whose pictures are added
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
				[](std::uint64_t) { return true; });
		}
		catch (TiffStructureError const&)
		{
			// (a source that cannot be read further: the places found so far)
		}
		return places;
	}

	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, JoinedRanges& pictures)
	{
		try
		{
			PictureWalk(file, header.Form(), pictures).Chain(header.firstDirectory, 0);
		}
		catch (TiffStructureError const&)
		{
			// (a file that cannot be read further: the places found so far)
		}
	}

} // namespace Wendale::ImageIO
