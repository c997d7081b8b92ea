#include "TiffPictures.h"

#include <algorithm>
#include <set>
#include <vector>

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr std::size_t kEntryBytes = 12;
		constexpr std::size_t kMostDirectories = 65536;
		constexpr int kDeepestSubIfds = 4;
		constexpr std::uint16_t kSubIfds = 330;
		// Pairs of tags that give where a directory's picture lies: offsets and lengths (strips,
		// tiles, a JPEG stream).
		constexpr std::uint16_t kPlaces[][2] = {{TiffTag::kStripOffsets, TiffTag::kStripByteCounts},
												{TiffTag::kTileOffsets, 325},
												{TiffTag::kJpegInterchangeFormat, 514}};

		// The numbers of a SHORT, LONG or IFD entry, taken one after the other and read from the
		// source 4,096 at a time; as many as lie within the source, none of another type.
		class Numbers
		{
		public:
			Numbers(ByteSource const& source, ByteOrder order, std::uint8_t const* field)
				: _source(source), _order(order)
			{
				if (field == nullptr)
					return;
				std::uint16_t const type = ReadU16(field + 2, order);
				_unit = type == TiffType::kShort ? 2 : type == TiffType::kLong || type == TiffType::kIfd ? 4 : 0;
				if (_unit == 0)
					return;
				_count = ReadU32(field + 4, order);
				if (_unit * _count <= 4)
				{
					_buffer.assign(field + 8, field + 12);
					_inBuffer = _count;
					return;
				}
				_at = ReadU32(field + 8, order);
				_count = _at >= source.Size() ? 0 : std::min<std::uint64_t>(_count, (source.Size() - _at) / _unit);
			}

			std::uint64_t Count() const { return _count; }
			std::uint64_t Bytes() const { return _count * _unit; }

			// The next number; call no more than Count() times.
			std::uint32_t Next()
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
				return _unit == 2 ? ReadU16(bytes, _order) : ReadU32(bytes, _order);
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

		// A directory's table as it lies within the source (what of it fits), and its link to
		// the next one (0 when that does not fit).
		struct Table
		{
			std::vector<std::uint8_t> raw;
			std::uint32_t next = 0;

			// The field of the first entry of `tag`; nullptr when it has none.
			std::uint8_t const* Field(std::uint16_t tag, ByteOrder order) const
			{
				for (std::size_t at = 0; at < raw.size(); at += kEntryBytes)
					if (ReadU16(&raw[at], order) == tag)
						return &raw[at];
				return nullptr;
			}
		};

		Table ReadTable(ByteSource const& source, ByteOrder order, std::uint32_t offset)
		{
			Table table;
			std::uint64_t const size = source.Size(), tableStart = std::uint64_t{offset} + 2;
			if (tableStart > size)
				return table;
			std::uint8_t countBytes[2];
			source.Read(offset, 2, countBytes);
			std::uint64_t const count = std::min<std::uint64_t>(ReadU16(countBytes, order), (size - tableStart) / 12);
			table.raw.resize(static_cast<std::size_t>(count * kEntryBytes));
			source.Read(tableStart, table.raw.size(), table.raw.data());
			std::uint64_t const link = tableStart + table.raw.size();
			if (link + 4 <= size)
			{
				std::uint8_t next[4];
				source.Read(link, 4, next);
				table.next = ReadU32(next, order);
			}
			return table;
		}

		// Calls `place(first, end)` for each place of the picture the table lays out (but its
		// strips and tiles without `stripsAndTiles`), cut at the end of the source;
		// `spend(bytes)` is asked first for the bytes of each pair of arrays, and none of a pair
		// is read when it refuses.
		template <typename Place, typename Spend>
		void ForEachPlace(ByteSource const& source, ByteOrder order, Table const& table, Place&& place, Spend&& spend,
						  bool stripsAndTiles = true)
		{
			for (auto const& [offsetsTag, lengthsTag] : kPlaces)
			{
				if (!stripsAndTiles && offsetsTag != TiffTag::kJpegInterchangeFormat)
					continue;
				Numbers offsets(source, order, table.Field(offsetsTag, order));
				Numbers lengths(source, order, table.Field(lengthsTag, order));
				std::uint64_t const count = std::min(offsets.Count(), lengths.Count());
				if (count == 0 || !spend(offsets.Bytes() + lengths.Bytes()))
					continue;
				for (std::uint64_t i = 0; i < count; ++i)
				{
					std::uint64_t const first = offsets.Next();
					std::uint64_t const end = std::min(first + lengths.Next(), source.Size());
					if (first < end)
						place(first, end);
				}
			}
		}

		// The walk of AddTiffFilePictures.
		class PictureWalk
		{
		public:
			PictureWalk(ByteSource const& file, ByteOrder order, JoinedRanges& pictures)
				: _file(file), _order(order), _pictures(pictures), _budget(2 * file.Size() + 65536)
			{
			}

			void Chain(std::uint32_t offset, int depth)
			{
				for (std::uint32_t next = offset; next != 0;)
				{
					if (_visited.size() >= kMostDirectories || !_visited.insert(next).second)
						return;
					next = Directory(next, depth);
				}
			}

		private:
			// Adds the directory's picture and those of its SubIFDs; answers its link, 0 where
			// the walk stops.
			std::uint32_t Directory(std::uint32_t offset, int depth)
			{
				Table const table = ReadTable(_file, _order, offset);
				if (!Spend(table.raw.size()))
					return 0;
				bool stopped = false;
				ForEachPlace(
					_file, _order, table, [this](std::uint64_t first, std::uint64_t end) { _pictures.Add(first, end); },
					[&](std::uint64_t bytes) {
						stopped = stopped || !Spend(bytes);
						return !stopped;
					},
					_visited.size() > 1); // (the first directory's strips and tiles are the caller's)
				if (stopped)
					return 0;
				Numbers subIfds(_file, _order, table.Field(kSubIfds, _order));
				if (depth < kDeepestSubIfds && subIfds.Count() != 0 && Spend(subIfds.Bytes()))
				{
					std::vector<std::uint32_t> below;
					for (std::uint64_t i = 0; i < subIfds.Count() && below.size() < kMostDirectories; ++i)
						below.push_back(subIfds.Next());
					for (std::uint32_t sub : below)
						Chain(sub, depth + 1);
				}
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
			ByteOrder _order;
			JoinedRanges& _pictures;
			std::uint64_t _budget;
			std::set<std::uint32_t> _visited;
		};

	} // namespace

	ByteRanges PictureOfDirectory(ByteSource const& source, ByteOrder order, std::uint32_t offset)
	{
		ByteRanges places;
		try
		{
			ForEachPlace(
				source, order, ReadTable(source, order, offset),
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
			PictureWalk(file, header.order, pictures).Chain(header.firstDirectory, 0);
		}
		catch (TiffStructureError const&)
		{
			// (a file that cannot be read further: the places found so far)
		}
	}

} // namespace Wendale::ImageIO
