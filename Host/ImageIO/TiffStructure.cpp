/*
 * Reads and writes the directory structure of TIFF data, classic or BigTIFF, from bytes in memory
 * or in a file. ByteSource reads are checked against the size, and TiffForm, TiffField and
 * TiffIntegers decode entries and the integers they point to. A first-directory read may first
 * pass StructureReader over the tables alone, recording which lower directories are damaged.
 * DirectoryReader then reads the entries and the pointer-tag directories into a TiffDirectory,
 * recording in the TiffReadReport what it reached and passed over. Serialising writes a classic
 * directory back with its values and subdirectories after the table, each at an even offset
 * counted from a given base.
 */
#include "TiffStructure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Wendale::ImageIO
{
	namespace
	{

		// Depth 0 is the first directory. Take and ReadSubDirectory both drop any pointer whose
		// target would lie deeper than this, so a chain of Exif, then Interop, then one level more
		// is the deepest followed.
		constexpr int kMaximumPointerDepth = 3;
		// (what the classic serialiser writes)
		constexpr std::size_t kEntryBytes = 12;

		// Compares against `size - offset` only once `offset <= size` holds, so neither side can
		// wrap. For example, offset 10, length UINT64_MAX and size 100 gives false, where `offset
		// + length` would have wrapped to 9 and passed.
		bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
		{
			return offset <= size && length <= size - offset;
		}

		// An entry's value more than the host takes: no damage.
		class ValueTooLarge : public TiffStructureError
		{
		public:
			using TiffStructureError::TiffStructureError;
		};

		// What a warning calls the directory a pointer tag leads to.
		std::string DirectoryName(std::uint16_t pointer)
		{
			// Callers pass only pointer tags (IsTiffPointerTag), so any tag other than Exif or GPS
			// is named as the interoperability directory.
			return pointer == TiffTag::kExifIfd  ? "Exif directory"
				   : pointer == TiffTag::kGpsIfd ? "GPS directory"
												 : "Interop directory";
		}

		// The structure a read from a TIFF file's first directory finds, judged before any value
		// is read (TiffReadReport::notMetadata): the tables of the directories read as sound, and
		// the directories below the first found damaged, by offset, with what a warning says of
		// each.
		struct Structure
		{
			// Holds the sound tables, each a half-open byte range. Read joins them before
			// returning, so Overlaps on them never meets unjoined places.
			JoinedRanges tables;
			// Holds one message for each damaged table offset. DirectoryReader::Read throws this
			// message when it reaches that offset below the first directory.
			std::map<std::uint64_t, std::string> damaged;
		};

		// Reads the tables alone, as DirectoryReader follows them (every pointer, the first of its
		// tag in a directory): a directory's table, then where its entries' values lie, then the
		// directories it points to. A table below the first is sound when it lies within the
		// source, outside `notMetadata` and outside the tables and values of the directories read
		// before it; else it is damaged, and what it points to is not followed.
		class StructureReader
		{
		public:
			// Keeps references to the source and to `notMetadata`, so both must outlive the
			// reader; the form is copied.
			StructureReader(ByteSource const& source, TiffForm const& form, NotMetadata const& notMetadata)
				: _source(source), _form(form), _notMetadata(notMetadata)
			{
			}

			// Starts at depth 0 with no pointer tag. Join is needed because a lower table may lie
			// before its parent and so be added out of order.
			Structure Read(std::uint64_t offset)
			{
				Take(offset, 0, 0);
				_structure.tables.Join();
				return std::move(_structure);
			}

		private:
			// A repeated offset returns silently; the directory read reports the loop itself. The
			// count is read only after checking that its bytes lie within the source.
			void Take(std::uint64_t offset, int depth, std::uint16_t pointer)
			{
				if (!_visited.insert(offset).second)
					return; // (the read itself says that the chain loops)
				std::uint64_t const size = _source.Size();
				std::uint64_t const entryBytes = _form.EntryBytes();
				if (offset > size || _form.CountBytes() > size - offset)
					return Damage(offset, depth, pointer, "reaches past the end");
				std::uint64_t const tableStart = offset + _form.CountBytes();
				std::uint8_t countBytes[8];
				_source.Read(offset, _form.CountBytes(), countBytes);
				std::uint64_t count = _form.EntryCount(countBytes);
				// This is how many whole entries fit between the table start and the end of the
				// source. For example, with 12-byte entries, size 100 and table start 92, `fits`
				// is 0. A claimed count of 1 then gives `tableEnd` = 101, one byte past the end.
				std::uint64_t const fits = (size - tableStart) / entryBytes;
				// (where the table claims to end; past the end of the source, at its end)
				std::uint64_t const tableEnd = count > fits ? size + 1 : tableStart + count * entryBytes;
				// The first directory is always recorded, clamped to the source, and its count is
				// cut to what fits. A directory below it is instead judged, and the checks run in
				// order, so only the first failing reason is kept.
				if (depth == 0)
				{
					// (the read keeps what fits, as many entries as a directory holds; its link to
					// the next one is the table's too)
					_structure.tables.Add(offset, std::min(tableEnd + _form.WordBytes(), size));
					count = std::min({count, fits, kMostTiffEntries});
				}
				else
				{
					if (count > fits)
						return Damage(offset, depth, pointer, "reaches past the end");
					if (count > kMostTiffEntries)
						return Damage(offset, depth, pointer, "holds more entries than there are tags");
					if (_notMetadata.Overlaps(offset, tableEnd))
						return Damage(offset, depth, pointer, "overlaps the file's header or image data");
					if (AnyOverlaps(_read, offset, tableEnd))
						return Damage(offset, depth, pointer, "overlaps values or directories read before it");
					// (without a link to a next directory, which a directory below the first does
					// not use, and which some writers leave out, a value following the table)
					_structure.tables.Add(offset, tableEnd);
				}
				// `_read` gains the table even at depth 0, so every later table is checked against
				// it.
				_read.emplace_back(offset, tableEnd);
				std::vector<std::uint8_t> raw(static_cast<std::size_t>(count * entryBytes));
				_source.Read(tableStart, raw.size(), raw.data());
				std::vector<TiffField> pointers;
				std::set<std::uint16_t> seen;
				// Only the first entry of each pointer tag is followed. A repeated pointer tag
				// falls to the value branch, so its out-of-table bytes count as read like any
				// other value.
				for (std::size_t i = 0; i < count; ++i)
				{
					TiffField const field(raw.data() + i * entryBytes, _form);
					if (IsTiffPointerTag(field.tag) && seen.insert(field.tag).second)
						pointers.push_back(field);
					else if (!field.inPlace && FitsIn(field.offset, field.length, size))
						_read.emplace_back(field.offset, field.offset + field.length);
				}
				// Pointers are followed only after every value of this table is in `_read`, so a
				// lower table overlapping any value of its parent is damaged. Recursion is
				// depth-first: the whole subtree of one pointer is read before the next pointer is
				// taken.
				for (TiffField const& field : pointers)
				{
					// An empty result covers a pointer with no integer type, a count of 0, an
					// offset past the end or a negative signed value; such a pointer is not
					// followed.
					std::optional<std::uint64_t> const below = FirstTiffInteger(_source, _form, field.entry);
					if (below && depth + 1 <= kMaximumPointerDepth)
						Take(*below, depth + 1, field.tag);
				}
			}

			// Nothing is recorded at depth 0. Because of `_visited`, each offset is judged once,
			// so `emplace` never meets an existing key.
			void Damage(std::uint64_t offset, int depth, std::uint16_t pointer, char const* problem)
			{
				if (depth > 0) // (the first directory's read says itself what it cannot read)
					_structure.damaged.emplace(offset, DirectoryName(pointer) + " " + problem);
			}

			// Checks half-open ranges by a linear scan, since `_read` is neither sorted nor
			// joined.
			static bool AnyOverlaps(ByteRanges const& ranges, std::uint64_t first, std::uint64_t end)
			{
				return std::any_of(ranges.begin(), ranges.end(),
								   [&](auto const& range) { return first < range.second && range.first < end; });
			}

			ByteSource const& _source;
			TiffForm _form;
			NotMetadata const& _notMetadata;
			Structure _structure;
			// Holds pairs of (first, end) in the order they were read.
			ByteRanges _read; // the tables and values read so far
			std::set<std::uint64_t> _visited;
		};

		// Reads a directory's entries and, through pointer tags, its lower directories into a
		// TiffDirectory. Each Read call adds to the same report, visited set and value budget.
		class DirectoryReader
		{
		public:
			// `structure`: the structure of a read with the report's notMetadata, judged first.
			DirectoryReader(ByteSource const& source, TiffForm const& form, TiffEntryFilter const& keep,
							TiffReadReport& report, Structure const* structure = nullptr)
				: _source(source), _form(form), _keep(keep), _report(report), _structure(structure),
				  // (the values of a block also fit in the block: more means entries sharing one
				  // large value to multiply it in memory)
				  _budget(std::min(source.Size(), kLargestMetadataBytes))
			{
			}

			// A loop throws here, unlike in StructureReader. Under a lenient read, the catch in
			// the parent's entry loop turns that throw into one passed-over directory.
			TiffDirectory Read(std::uint64_t offset, int depth)
			{
				if (!_visited.insert(offset).second)
					throw TiffStructureError("directory chain loops back on itself");
				if (depth > 0 && _structure != nullptr)
				{
					auto const damaged = _structure->damaged.find(offset);
					if (damaged != _structure->damaged.end())
						throw TiffStructureError(damaged->second);
				}
				std::uint8_t countBytes[8];
				// This read throws when the count lies past the end, so `tableStart` is at most
				// the size and the `fits` subtraction below cannot wrap.
				_source.Read(offset, _form.CountBytes(), countBytes);
				std::uint64_t count = _form.EntryCount(countBytes);
				std::uint64_t const tableStart = offset + _form.CountBytes(), entryBytes = _form.EntryBytes();
				std::uint64_t const fits = (_source.Size() - tableStart) / entryBytes;
				// A lenient read keeps the entries that fit and counts one problem; a strict read
				// throws.
				if (count > fits)
				{
					if (!_report.lenient)
						throw TiffStructureError("directory reaches past the end");
					PassOver("directory reaches past the end");
					count = fits;
				}
				if (count > kMostTiffEntries) // (a BigTIFF's count: a classic one holds no more)
				{
					if (!_report.lenient)
						throw TiffStructureError("directory holds more entries than there are tags");
					PassOver("directory holds more entries than there are tags");
					count = kMostTiffEntries;
				}
				std::vector<std::uint8_t> raw(static_cast<std::size_t>(count * entryBytes));
				_source.Read(tableStart, raw.size(), raw.data());
				// `_report.end` tracks the farthest byte read, covering tables, links and
				// out-of-table values but not in-place values.
				Reach(tableStart + raw.size());
				std::uint64_t const link = tableStart + raw.size();
				_report.tables.emplace_back(offset, std::min(link + _form.WordBytes(), _source.Size()));
				// Only the first directory's link is read, and only when all of its bytes are
				// present. Otherwise `nextDirectory` stays as the report held it.
				if (depth == 0 && FitsIn(link, _form.WordBytes(), _source.Size()))
				{
					std::uint8_t next[8];
					_source.Read(link, _form.WordBytes(), next);
					_report.nextDirectory = _form.Word(next);
					Reach(link + _form.WordBytes());
				}

				// Orientation first, so that a budget spent or a read failing later cannot lose it.
				std::vector<std::size_t> order(static_cast<std::size_t>(count));
				for (std::size_t i = 0; i < count; ++i)
					order[i] = i;
				// The stable partition moves Orientation entries to the front and keeps the rest
				// in file order. The sort after the loop restores tag order, so callers never see
				// this processing order.
				if (depth == 0)
					std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
						return ReadU16(raw.data() + i * entryBytes, _form.order) == TiffTag::kOrientation;
					});

				TiffDirectory directory;
				std::set<std::uint16_t> seen;
				for (std::size_t i : order)
				{
					TiffField const field(raw.data() + i * entryBytes, _form);
					// `seen` is filled only for kept tags. The first kept entry of a tag wins, and
					// later duplicates are skipped silently.
					if (!_keep(depth, field.tag) || !seen.insert(field.tag).second)
						continue;
					// Under `firstTableOnly`, only values held inside the entries themselves are
					// read: no pointer is followed and nothing outside the table is touched.
					if (_report.firstTableOnly && (IsTiffPointerTag(field.tag) || !field.inPlace))
						continue;
					try
					{
						if (IsTiffPointerTag(field.tag))
							ReadSubDirectory(field, depth, directory);
						else
							AddEntry(field, directory);
					}
					catch (TiffStructureError const& error)
					{
						// A strict read lets the first problem end the whole read. A lenient read
						// passes over this one entry and counts it as too large only when it is a
						// ValueTooLarge.
						if (!_report.lenient)
							throw;
						PassOver(error.what(), dynamic_cast<ValueTooLarge const*>(&error) != nullptr);
					}
				}
				if (depth == 0)
					std::stable_sort(directory.entries.begin(), directory.entries.end(),
									 [](TiffEntry const& a, TiffEntry const& b) { return a.tag < b.tag; });
				return directory;
			}

		private:
			// A pointer past the depth limit is ignored without any report. A pointer with no
			// offset is reported only under a lenient read, and is ignored under a strict one.
			void ReadSubDirectory(TiffField const& field, int depth, TiffDirectory& directory)
			{
				if (depth + 1 > kMaximumPointerDepth)
					return;
				std::optional<std::uint64_t> const below = FirstTiffInteger(_source, _form, field.entry);
				if (!below)
				{
					// (a lenient read says what it leaves out; a block read strictly stays as it is)
					if (_report.lenient)
						throw TiffStructureError("the pointer to its " + DirectoryName(field.tag) + " holds no offset");
					return;
				}
				directory.subDirectories[field.tag] = Read(*below, depth + 1);
			}

			void AddEntry(TiffField const& field, TiffDirectory& directory)
			{
				// A type of size 0 is recorded as (tag, type) in `ofUnknownType`. No length or
				// overlap check is made for it.
				if (_form.TypeSize(field.type) == 0)
				{
					_report.ofUnknownType.emplace(field.tag, field.type);
					return; // unknown field types are skipped, as TIFF readers must
				}
				std::uint64_t const length = field.length;
				// This also catches lengths that TiffField saturated to UINT64_MAX on overflow.
				if (length > _source.Size())
					throw TiffStructureError("entry value reaches past the end");
				std::uint64_t const offset = field.offset;
				// `_structure` is set only by ReadTiffDirectory, and only when `notMetadata` is
				// present, so the dereference holds whenever this test reaches it.
				if (!field.inPlace && _structure != nullptr &&
					(_report.notMetadata->Overlaps(offset, offset + length) ||
					 _structure->tables.Overlaps(offset, offset + length)))
					throw TiffStructureError("entry value overlaps the file's header, image data or directories");
				TiffEntry entry;
				entry.tag = field.tag;
				entry.type = field.type;
				entry.count = static_cast<std::uint32_t>(field.count); // (no more than the source's bytes)
				if (length > kLargestMetadataBytes)
				{
					_report.tooLarge.insert(entry.tag);
					throw ValueTooLarge("a value of " + MoreThanTheLargestMetadata());
				}
				// `_valueBytes` never exceeds `_budget`, because each value is added only after
				// passing this test. When the source is smaller than the host limit, the budget is
				// the source size, and any excess is structural damage. For example, with a source
				// of 1,000 bytes, 900 bytes already read and a new value of 200, the total is
				// 1,100, more than the source. The too-large case arises only when the source is
				// larger than the limit.
				if (length > _budget - _valueBytes)
				{
					if (_valueBytes + length > _source.Size())
						throw TiffStructureError("entry values larger together than the data that holds them");
					// the values fit the data, and come to more than the host takes together
					_report.tooLarge.insert(entry.tag);
					throw ValueTooLarge(MoreThanTheLargestMetadata() + " of values");
				}
				entry.value.resize(static_cast<std::size_t>(length));
				if (field.inPlace)
				{
					std::copy(field.value, field.value + entry.value.size(), entry.value.begin());
				}
				else
				{
					_source.Read(offset, entry.value.size(), entry.value.data());
					// Only values read from outside the table move `_report.end`.
					Reach(offset + length);
				}
				_valueBytes += length;
				directory.entries.push_back(std::move(entry));
			}

			void Reach(std::uint64_t end) { _report.end = std::max(_report.end, end); }

			// Counts an entry or directory passed over; the first damage is the reason the
			// report gives, where any is, before a value too large.
			void PassOver(char const* problem, bool tooLarge = false)
			{
				if (_report.passedOver == 0 || (!tooLarge && _report.passedOver == _report.tooLargeParts))
					_report.firstProblem = problem;
				_report.passedOver += 1;
				_report.tooLargeParts += tooLarge ? 1 : 0;
			}

			ByteSource const& _source;
			TiffForm _form;
			TiffEntryFilter const& _keep;
			TiffReadReport& _report;
			Structure const* _structure;
			std::uint64_t _budget;
			std::set<std::uint64_t> _visited;
			std::uint64_t _valueBytes = 0;
		};

		// Pads to an even absolute offset, counted from `base`, before appending. The zero pad is
		// written even when the check that follows throws. The end of the bytes must stay within
		// 32 bits, the classic offset width.
		void AppendAligned(std::vector<std::uint8_t>& out, std::uint64_t base, std::vector<std::uint8_t> const& bytes,
						   std::uint32_t& offsetOfBytes)
		{
			if ((base + out.size()) % 2 != 0)
				out.push_back(0);
			std::uint64_t const offset = base + out.size();
			if (offset + bytes.size() > UINT32_MAX)
				throw TiffStructureError("structure exceeds 4 GB");
			offsetOfBytes = static_cast<std::uint32_t>(offset);
			out.insert(out.end(), bytes.begin(), bytes.end());
		}

	} // namespace

	// Adds every place, then joins any that came out of order, so the result is always ready for
	// Overlaps.
	JoinedRanges::JoinedRanges(ByteRanges const& ranges)
	{
		for (auto const& [first, end] : ranges)
			Add(first, end);
		Join();
	}

	// An empty or inverted range is dropped. A place that starts at or after the last start is
	// merged when it touches or overlaps the last place: [0,10) and then [10,20) become [0,20).
	void JoinedRanges::AddApart(std::uint64_t first, std::uint64_t end)
	{
		if (first >= end)
			return;
		if (_joined.empty() || first >= _joined.back().first)
		{
			if (!_joined.empty() && first <= _joined.back().second)
				_joined.back().second = std::max(_joined.back().second, end);
			else
				_joined.emplace_back(first, end);
			return;
		}
		// out of order: nothing to add where a joined place holds it already
		auto const after = std::upper_bound(_joined.begin(), _joined.end(), first,
											[](std::uint64_t at, auto const& range) { return at < range.first; });
		if (after == _joined.begin() || std::prev(after)->second < end)
			_outOfOrder.emplace_back(first, end);
	}

	// Sorts the queued places, merges them with the joined ones by start, then re-adds all in
	// ascending order. shrink_to_fit releases the queue's memory.
	void JoinedRanges::Join()
	{
		if (_outOfOrder.empty())
			return;
		std::sort(_outOfOrder.begin(), _outOfOrder.end());
		ByteRanges all;
		all.reserve(_joined.size() + _outOfOrder.size());
		std::merge(_joined.begin(), _joined.end(), _outOfOrder.begin(), _outOfOrder.end(), std::back_inserter(all));
		_joined.clear();
		_outOfOrder.clear();
		_outOfOrder.shrink_to_fit();
		for (auto const& [first, end] : all) // in order now
			Add(first, end);
	}

	// Joined places are disjoint and sorted, so their ends ascend as well. The first place ending
	// past `first` is therefore the only candidate. For example, with [10,20) and [30,40) joined,
	// the query [20,30) lands on [30,40); since 30 < 30 is false, there is no overlap. An empty
	// query gives false.
	bool JoinedRanges::Overlaps(std::uint64_t first, std::uint64_t end) const
	{
		if (!_outOfOrder.empty())
			throw std::logic_error("places added out of order are not joined yet");
		// the first place that ends past `first`: the only one that may begin before `end`
		auto const place = std::upper_bound(_joined.begin(), _joined.end(), first,
											[](std::uint64_t at, auto const& range) { return at < range.second; });
		return first < end && place != _joined.end() && place->first < end;
	}

	void MemoryByteSource::Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const
	{
		if (!FitsIn(offset, length, _size))
			throw TiffStructureError("read past the end of the data");
		// A zero-length read copies nothing, even when the offset equals the size.
		if (length != 0)
			std::memcpy(out, _data + offset, length);
	}

	// The source owns this descriptor, and the destructor closes it.
	FileByteSource::FileByteSource(std::string const& path) : _fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
	{
		TakeSize();
	}

	// Duplicates the descriptor with close-on-exec, so the caller keeps, and must close, its own.
	FileByteSource::FileByteSource(int descriptor) : _fd(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0))
	{
		TakeSize();
	}

	// `errno` here comes from whichever of open, fcntl or fstat failed. The descriptor is closed
	// before throwing, because the destructor does not run when a constructor throws.
	void FileByteSource::TakeSize()
	{
		struct stat status
		{
		};
		if (_fd < 0 || ::fstat(_fd, &status) != 0)
		{
			std::string const reason = std::strerror(errno);
			if (_fd >= 0)
				::close(_fd);
			throw TiffStructureError("cannot open: " + reason);
		}
		if (S_ISDIR(status.st_mode))
		{
			::close(_fd);
			throw TiffStructureError(std::string("cannot read: ") + std::strerror(EISDIR));
		}
		// The size is taken once. Every later read is checked against it, and a file that shrinks
		// afterwards shows as an end-of-file from pread.
		_size = static_cast<std::uint64_t>(status.st_size);
	}

	FileByteSource::~FileByteSource()
	{
		if (_mapped != nullptr)
			::munmap(const_cast<std::uint8_t*>(_mapped), static_cast<std::size_t>(_size));
		::close(_fd);
	}

	// Loops until every byte is read. Short reads continue from where they stopped, EINTR retries,
	// and a return of 0 means the file is now shorter than the size taken.
	void FileByteSource::Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const
	{
		if (!FitsIn(offset, length, _size))
			throw TiffStructureError("read past the end of the file");
		std::size_t done = 0;
		while (done < length)
		{
			ssize_t const got = ::pread(_fd, out + done, length - done, static_cast<off_t>(offset + done));
			if (got < 0 && errno == EINTR)
				continue;
			if (got < 0)
				throw TiffStructureError(std::string("cannot read: ") + std::strerror(errno));
			if (got == 0)
				throw TiffStructureError("cannot read: the file has become shorter");
			done += static_cast<std::size_t>(got);
		}
	}

	// Maps lazily, and only a non-empty file whose size fits in size_t. A failed map returns null
	// and is tried again on the next call, so callers must be able to fall back to Read. The map
	// is shared and read-only, so later changes to the file can show through it.
	std::uint8_t const* FileByteSource::Mapped() const
	{
		if (_mapped == nullptr && _size != 0 && _size <= SIZE_MAX)
		{
			void* const at = ::mmap(nullptr, static_cast<std::size_t>(_size), PROT_READ, MAP_SHARED, _fd, 0);
			if (at != MAP_FAILED)
				_mapped = static_cast<std::uint8_t const*>(at);
		}
		return _mapped;
	}

	std::string MoreThanTheLargestMetadata()
	{
		// The shift rounds down to whole mebibytes.
		return "more than " + std::to_string(kLargestMetadataBytes >> 20) + " MB";
	}

	std::size_t TiffTypeSize(std::uint16_t type)
	{
		static constexpr std::size_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
		// Unknown or out-of-table types give 0, which AddEntry and TiffField treat as a value of
		// unknown size.
		return type < sizeof(kSizes) / sizeof(kSizes[0]) ? kSizes[type] : 0;
	}

	bool IsEightByteTiffType(std::uint16_t type)
	{
		return type == TiffType::kLong8 || type == TiffType::kSLong8 || type == TiffType::kIfd8;
	}

	std::size_t TiffForm::TypeSize(std::uint16_t type) const
	{
		// A big form gives 8 for the three 8-byte types, whatever the table gives them.
		return big && IsEightByteTiffType(type) ? 8 : TiffTypeSize(type);
	}

	std::uint64_t TiffForm::Word(std::uint8_t const* bytes) const
	{
		return big ? ReadU64(bytes, order) : ReadU32(bytes, order);
	}

	std::uint64_t TiffForm::EntryCount(std::uint8_t const* bytes) const
	{
		// A classic count is 16 bits wide and a BigTIFF count is 64 bits wide.
		return big ? ReadU64(bytes, order) : ReadU16(bytes, order);
	}

	TiffField::TiffField(std::uint8_t const* field, TiffForm const& form)
		: entry(field), tag(ReadU16(field, form.order)), type(ReadU16(field + 2, form.order)),
		  count(form.Word(field + 4)), value(field + 4 + form.WordBytes()), offset(form.Word(value))
	{
		// Length saturates rather than wraps. A type of size 0 gives length 0, so such an entry
		// counts as in place.
		std::uint64_t const unit = form.TypeSize(type);
		length = unit != 0 && count > UINT64_MAX / unit ? UINT64_MAX : unit * count;
		inPlace = length <= form.WordBytes();
	}

	bool IsTiffPointerTag(std::uint16_t tag)
	{
		// SubIFDs (tag 330) is not among these tags, so neither reader follows it as a directory.
		return tag == TiffTag::kExifIfd || tag == TiffTag::kGpsIfd || tag == TiffTag::kInteropIfd;
	}

	std::size_t TiffIntegerSize(std::uint16_t type)
	{
		// Only integer and IFD types have a size here. Rationals, floats and undefined data give
		// 0, and so yield no numbers at all.
		switch (type)
		{
			case TiffType::kByte:
			case TiffType::kSByte:
				return 1;
			case TiffType::kShort:
			case TiffType::kSShort:
				return 2;
			case TiffType::kLong:
			case TiffType::kSLong:
			case TiffType::kIfd:
				return 4;
			case TiffType::kLong8:
			case TiffType::kSLong8:
			case TiffType::kIfd8:
				return 8;
			default:
				return 0;
		}
	}

	// A null entry or a non-integer type leaves the count at 0.
	TiffIntegers::TiffIntegers(ByteSource const& source, TiffForm const& form, std::uint8_t const* field,
							   std::uint64_t most)
		: _source(source), _order(form.order)
	{
		if (field == nullptr)
			return;
		std::uint16_t const type = ReadU16(field + 2, form.order);
		_unit = TiffIntegerSize(type);
		if (_unit == 0)
			return;
		_signed = type == TiffType::kSByte || type == TiffType::kSShort || type == TiffType::kSLong ||
				  type == TiffType::kSLong8;
		std::uint64_t const count = form.Word(field + 4);
		std::uint8_t const* const value = field + 4 + form.WordBytes();
		// For example, in a classic form with a 4-byte word, a SHORT with count 2 lies in the
		// entry. Its bytes are copied to `_small`, and `_inBuffer` equal to the count means Next
		// never touches the source for it.
		if (count <= form.WordBytes() / _unit) // (the numbers lie in the entry)
		{
			std::copy(value, value + form.WordBytes(), _small);
			_count = _inBuffer = std::min(count, most);
			return;
		}
		_at = form.Word(value);
		// The count is cut to the whole numbers between `_at` and the end of the source, and to
		// `most`. An offset at or past the end gives 0.
		_count = _at >= source.Size() ? 0 : std::min({count, (source.Size() - _at) / _unit, most});
	}

	// Next does no bounds check of its own, so callers call it at most Count() times. Buffers are
	// refilled 4,096 numbers at a time, and the same size test picks `_small` or `_buffer` both
	// when filling and when reading.
	std::optional<std::uint64_t> TiffIntegers::Next()
	{
		if (_next == _inBuffer)
		{
			constexpr std::uint64_t kBufferNumbers = 4096;
			_inBuffer = std::min(kBufferNumbers, _count - _taken);
			auto const size = static_cast<std::size_t>(_inBuffer * _unit);
			if (size > sizeof _small)
				_buffer.resize(size);
			_source.Read(_at + _taken * _unit, size, size > sizeof _small ? _buffer.data() : _small);
			_next = 0;
		}
		std::uint8_t const* const bytes =
			(_inBuffer * _unit > sizeof _small ? _buffer.data() : _small) + _next++ * _unit;
		++_taken;
		std::uint64_t const number = _unit == 1   ? bytes[0]
									 : _unit == 2 ? ReadU16(bytes, _order)
									 : _unit == 4 ? ReadU32(bytes, _order)
												  : ReadU64(bytes, _order);
		// A negative signed number is consumed but yields no value. For example, an SSHORT of
		// 0xFFFF has its sign bit set and gives nothing.
		if (_signed && (number >> (8 * _unit - 1)) != 0) // (its sign bit)
			return std::nullopt;
		return number;
	}

	std::optional<std::uint64_t> FirstTiffInteger(ByteSource const& source, TiffForm const& form,
												  std::uint8_t const* field)
	{
		// With `most` = 1, at most one number is read, however long the array.
		TiffIntegers numbers(source, form, field, 1);
		if (numbers.Count() == 0)
			return std::nullopt;
		return numbers.Next();
	}

	TiffEntry const* TiffDirectory::Find(std::uint16_t tag) const
	{
		// Returns the first entry of the tag, or null when there is none.
		for (TiffEntry const& entry : entries)
			if (entry.tag == tag)
				return &entry;
		return nullptr;
	}

	std::vector<std::uint32_t> TiffNumbers(TiffEntry const* entry, ByteOrder order)
	{
		std::vector<std::uint32_t> numbers;
		// Only SHORT and LONG arrays are decoded; any trailing bytes short of a whole number are
		// ignored.
		if (entry == nullptr || (entry->type != TiffType::kShort && entry->type != TiffType::kLong))
			return numbers;
		std::size_t const unit = TiffTypeSize(entry->type);
		for (std::size_t at = 0; at + unit <= entry->value.size(); at += unit)
			numbers.push_back(unit == 2 ? ReadU16(&entry->value[at], order) : ReadU32(&entry->value[at], order));
		return numbers;
	}

	std::uint16_t ReadU16(std::uint8_t const* b, ByteOrder order)
	{
		return order == ByteOrder::LittleEndian ? static_cast<std::uint16_t>(b[0] | (b[1] << 8))
												: static_cast<std::uint16_t>((b[0] << 8) | b[1]);
	}

	std::uint32_t ReadU32(std::uint8_t const* b, ByteOrder order)
	{
		std::uint32_t const b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
		return order == ByteOrder::LittleEndian ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
												: ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
	}

	std::uint64_t ReadU64(std::uint8_t const* b, ByteOrder order)
	{
		// Each half is read in the given order, and the halves are then placed high or low by that
		// same order.
		std::uint64_t const first = ReadU32(b, order), second = ReadU32(b + 4, order);
		return order == ByteOrder::LittleEndian ? first | (second << 32) : (first << 32) | second;
	}

	void WriteU16(std::uint8_t* b, std::uint16_t value, ByteOrder order)
	{
		std::uint8_t const low = static_cast<std::uint8_t>(value & 0xFF), high = static_cast<std::uint8_t>(value >> 8);
		b[0] = order == ByteOrder::LittleEndian ? low : high;
		b[1] = order == ByteOrder::LittleEndian ? high : low;
	}

	void WriteU32(std::uint8_t* b, std::uint32_t value, ByteOrder order)
	{
		bool const little = order == ByteOrder::LittleEndian;
		// The low half goes to the first two bytes in little-endian order and to the last two in
		// big-endian order.
		WriteU16(b + (little ? 0 : 2), static_cast<std::uint16_t>(value & 0xFFFF), order);
		WriteU16(b + (little ? 2 : 0), static_cast<std::uint16_t>(value >> 16), order);
	}

	TiffHeader ReadTiffHeader(ByteSource const& source)
	{
		std::uint8_t header[8];
		// A source shorter than 8 bytes throws from Read before any mark is checked.
		source.Read(0, sizeof header, header);
		TiffHeader result;
		if (header[0] == 'I' && header[1] == 'I')
		{
			result.order = ByteOrder::LittleEndian;
		}
		else if (header[0] == 'M' && header[1] == 'M')
		{
			result.order = ByteOrder::BigEndian;
		}
		else
		{
			throw TiffStructureError("no TIFF byte-order mark");
		}
		if (ReadU16(header + 2, result.order) != 42)
			throw TiffStructureError("not a classic TIFF header");
		result.firstDirectory = ReadU32(header + 4, result.order);
		return result;
	}

	TiffHeader ReadTiffFileHeader(ByteSource const& source)
	{
		std::uint8_t header[16];
		// Only 4 bytes are read first, so an 8-byte classic header is never required to be 16
		// bytes long. `order` is used only when the mark is valid.
		source.Read(0, 4, header);
		bool const marked = header[0] == header[1] && (header[0] == 'I' || header[0] == 'M');
		ByteOrder const order = header[0] == 'M' ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
		if (!marked || ReadU16(header + 2, order) != 43)
			return ReadTiffHeader(source); // (classic, or what it says is wrong with the header)
		source.Read(0, sizeof header, header);
		// A BigTIFF header states an offset size of 8 followed by a zero word, and its
		// first-directory offset fills bytes 8 to 15.
		if (ReadU16(header + 4, order) != 8 || ReadU16(header + 6, order) != 0)
			throw TiffStructureError("not a BigTIFF header of 8-byte offsets");
		TiffHeader result;
		result.order = order;
		result.big = true;
		result.firstDirectory = ReadU64(header + 8, order);
		return result;
	}

	TiffDirectory ReadTiffDirectory(ByteSource const& source, TiffForm const& form, std::uint64_t offset,
									TiffEntryFilter const& keep, TiffReadReport* report)
	{
		TiffReadReport strict;
		// With no report, a default report is used and the read is strict.
		TiffReadReport& used = report != nullptr ? *report : strict;
		std::optional<Structure> structure;
		if (used.notMetadata != nullptr && !used.firstTableOnly)
		{
			try
			{
				structure = StructureReader(source, form, *used.notMetadata).Read(offset);
			}
			catch (TiffStructureError const&)
			{
				// An empty but present structure still enables the checks against `notMetadata`,
				// but it marks no directory as damaged and no table as taken.
				structure = Structure{}; // (the first table cannot be read: the read itself says so)
			}
		}
		Structure const* const judged = structure ? &*structure : nullptr;
		if (!used.lenient)
			return DirectoryReader(source, form, keep, used, judged).Read(offset, 0);
		try
		{
			return DirectoryReader(source, form, keep, used, judged).Read(offset, 0);
		}
		catch (TiffStructureError const& error)
		{
			// not even the first directory's table could be read
			used.passedOver += 1;
			if (used.firstProblem.empty())
				used.firstProblem = error.what();
			return {};
		}
	}

	std::vector<std::uint8_t> SerialiseTiffDirectory(TiffDirectory const& directory, ByteOrder order,
													 std::uint32_t baseOffset, TiffEntry const* apart)
	{
		// Pointer-tag entries and tags with a subdirectory are left out as plain entries; only
		// subdirectories are written under those tags.
		std::vector<TiffEntry const*> entries;
		for (TiffEntry const& entry : directory.entries)
			if (!IsTiffPointerTag(entry.tag) && directory.subDirectories.count(entry.tag) == 0)
				entries.push_back(&entry);
		if (apart != nullptr)
			entries.push_back(apart);
		std::stable_sort(entries.begin(), entries.end(),
						 [](TiffEntry const* a, TiffEntry const* b) { return a->tag < b->tag; });
		std::size_t const fieldCount = entries.size() + directory.subDirectories.size();
		if (fieldCount > UINT16_MAX)
			throw TiffStructureError("too many entries for one directory");

		// The buffer starts zeroed, so the link to a next directory is always 0, and any value
		// shorter than 4 bytes is padded with zeros.
		std::vector<std::uint8_t> out(2 + fieldCount * kEntryBytes + 4, 0);
		WriteU16(out.data(), static_cast<std::uint16_t>(fieldCount), order);

		// Fields and pointers interleaved in tag order.
		std::vector<std::pair<std::uint16_t, void const*>> fields;
		for (TiffEntry const* entry : entries)
			fields.emplace_back(entry->tag, entry);
		for (auto const& sub : directory.subDirectories)
			fields.emplace_back(sub.first, &sub.second);
		std::stable_sort(fields.begin(), fields.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

		std::size_t apartField = SIZE_MAX;
		for (std::size_t i = 0; i < fields.size(); ++i)
		{
			std::uint8_t* field = out.data() + 2 + i * kEntryBytes;
			std::uint16_t const tag = fields[i].first;
			if (directory.subDirectories.count(tag) != 0)
			{
				auto const* sub = static_cast<TiffDirectory const*>(fields[i].second);
				// The subdirectory is serialised with its own absolute offset, so its values point
				// correctly once it is appended here.
				if ((baseOffset + out.size()) % 2 != 0)
					out.push_back(0);
				std::uint64_t const subOffset = std::uint64_t{baseOffset} + out.size();
				if (subOffset > UINT32_MAX)
					throw TiffStructureError("structure exceeds 4 GB");
				std::vector<std::uint8_t> const bytes =
					SerialiseTiffDirectory(*sub, order, static_cast<std::uint32_t>(subOffset));
				// The padding `push_back` may reallocate the buffer, so the entry pointer is taken
				// again.
				field = out.data() + 2 + i * kEntryBytes;
				WriteU16(field, tag, order);
				WriteU16(field + 2, TiffType::kLong, order);
				WriteU32(field + 4, 1, order);
				WriteU32(field + 8, static_cast<std::uint32_t>(subOffset), order);
				out.insert(out.end(), bytes.begin(), bytes.end());
				continue;
			}
			auto const* entry = static_cast<TiffEntry const*>(fields[i].second);
			std::uint32_t const count =
				static_cast<std::uint32_t>(entry->value.size() / std::max<std::size_t>(1, TiffTypeSize(entry->type)));
			WriteU16(field, tag, order);
			WriteU16(field + 2, entry->type, order);
			WriteU32(field + 4, count, order);
			if (entry->value.size() <= 4)
			{
				std::copy(entry->value.begin(), entry->value.end(), field + 8);
			}
			else if (entry != apart)
			{
				std::uint32_t valueOffset = 0;
				AppendAligned(out, baseOffset, entry->value, valueOffset);
				WriteU32(out.data() + 2 + i * kEntryBytes + 8, valueOffset, order);
			}
			else
				apartField = i;
		}
		// The bytes of the separated entry are not written. Its offset is the even position just
		// past everything else, where the caller must append exactly `value.size()` bytes.
		if (apartField != SIZE_MAX) // (its place: where the bytes end)
		{
			std::uint32_t valueOffset = 0;
			AppendAligned(out, baseOffset, {}, valueOffset);
			if (std::uint64_t{valueOffset} + apart->value.size() > UINT32_MAX)
				throw TiffStructureError("structure exceeds 4 GB");
			WriteU32(out.data() + 2 + apartField * kEntryBytes + 8, valueOffset, order);
		}
		return out;
	}

	// Answers true for the tags that describe the layout, coding or colour of the file's own pixel
	// data, and for the DNG range; every other tag gives false.
	bool BelongsToItsFile(std::uint16_t tag)
	{
		switch (tag)
		{
			case 254: // NewSubfileType, SubfileType, ImageWidth, ImageLength, BitsPerSample, Compression
			case 255:
			case 256:
			case 257:
			case 258:
			case 259:
			case 262: // PhotometricInterpretation, Thresholding, CellWidth, CellLength, FillOrder
			case 263:
			case 264:
			case 265:
			case 266:
			case 273: // StripOffsets
			case 277: // SamplesPerPixel, RowsPerStrip, StripByteCounts, Min- and MaxSampleValue
			case 278:
			case 279:
			case 280:
			case 281:
			case 284: // PlanarConfiguration
			case 288: // FreeOffsets, FreeByteCounts, GrayResponseUnit, GrayResponseCurve, T4Options, T6Options
			case 289:
			case 290:
			case 291:
			case 292:
			case 293:
			case 317: // Predictor
			case 320: // ColorMap, HalftoneHints, TileWidth, TileLength, TileOffsets, TileByteCounts
			case 321:
			case 322:
			case 323:
			case 324:
			case 325:
			case 330: // SubIFDs
			case 332: // InkSet, InkNames, NumberOfInks
			case 333:
			case 334:
			case 336: // DotRange
			case 338: // ExtraSamples, SampleFormat, SMinSampleValue, SMaxSampleValue, TransferRange
			case 339:
			case 340:
			case 341:
			case 342:
			case 346: // Indexed, JPEGTables
			case 347:
			case 512: // the JPEG tags of TIFF 6.0 (513 and 514 hold an EXIF thumbnail)
			case 513:
			case 514:
			case 515:
			case 517:
			case 518:
			case 519:
			case 520:
			case 521:
			case 530: // YCbCrSubSampling, YCbCrPositioning, ReferenceBlackWhite (the coding range of the
			case 531: // samples: taken for an RGB file's, it would change its colours)
			case 532:
			case 32995: // Matteing, DataType, ImageDepth, TileDepth (older names of extra samples, sample
			case 32996: // format, and the depth of a volume)
			case 32997:
			case 32998:
			case TiffTag::kIccProfile:
				return true;
			default:
				// the tags of a raw file (DNG) that describe its raw data and how to develop it:
				// another file holding them would be taken for a raw file
				return tag >= 50706 && tag <= 52600;
		}
	}

	// These are the tags whose values say where picture data lies or how long it is: strips,
	// tiles, the JPEG stream and its length, and SubIFDs.
	bool LocatesAPicture(std::uint16_t tag)
	{
		return tag == TiffTag::kStripOffsets || tag == TiffTag::kStripByteCounts || tag == TiffTag::kTileOffsets ||
			   tag == 325 || tag == TiffTag::kJpegInterchangeFormat || tag == 514 || tag == 330;
	}

	// Lower directories are trimmed first. Each pointer to a subdirectory takes one of the entry
	// slots, and when entries exceed what remains, the highest tags are dropped. For example, with
	// 3 subdirectories and exactly the limit of entries, the 3 highest-tagged entries go. The
	// return value counts what was dropped in the whole tree.
	std::size_t KeepWithinWhatLibtiffReads(TiffDirectory& directory)
	{
		std::size_t leftOut = 0;
		for (auto& sub : directory.subDirectories)
			leftOut += KeepWithinWhatLibtiffReads(sub.second);
		std::size_t const room =
			kMostEntriesLibtiffReads - std::min(kMostEntriesLibtiffReads, directory.subDirectories.size());
		std::vector<TiffEntry>& entries = directory.entries;
		if (entries.size() <= room)
			return leftOut;
		std::stable_sort(entries.begin(), entries.end(),
						 [](TiffEntry const& a, TiffEntry const& b) { return a.tag < b.tag; });
		leftOut += entries.size() - room;
		entries.resize(room);
		return leftOut;
	}

	std::vector<std::uint8_t> FirstDirectoryWithAdditions(ByteSource const& file, TiffDirectory const& additions,
														  std::uint32_t offset, std::uint16_t apartTag,
														  TiffEntry const** apart, std::size_t* leftOut)
	{
		// Only a classic header is accepted, and the directory is read strictly with every tag
		// kept, so any damage throws rather than being passed over.
		TiffHeader const header = ReadTiffHeader(file);
		TiffDirectory directory =
			ReadTiffDirectory(file, header.order, header.firstDirectory, [](int, std::uint16_t) { return true; });
		std::size_t entries = directory.entries.size() + directory.subDirectories.size(), passed = 0;
		// Counts each addition offered, as kept while below the limit and as passed otherwise. The
		// directory's own entries are never removed, only additions refused.
		auto const room = [&] {
			bool const fits = entries < kMostEntriesLibtiffReads;
			++(fits ? entries : passed);
			return fits;
		};
		for (auto const& sub : additions.subDirectories)
			if (directory.Find(sub.first) == nullptr && directory.subDirectories.count(sub.first) == 0 && room())
				directory.subDirectories.emplace(sub.first, sub.second);
		TiffEntry const* laidApart = nullptr;
		for (TiffEntry const& entry : additions.entries)
			if (directory.Find(entry.tag) == nullptr && directory.subDirectories.count(entry.tag) == 0 && room())
			{
				// Only the first addition with the given tag and more than 4 bytes is separated;
				// shorter values stay in the table, where they fit in the entry.
				if (apart != nullptr && entry.tag == apartTag && laidApart == nullptr && entry.value.size() > 4)
					laidApart = &entry;
				else
					directory.entries.push_back(entry);
			}
		if (apart != nullptr)
			*apart = laidApart;
		if (leftOut != nullptr)
			*leftOut = passed;
		return SerialiseTiffDirectory(directory, header.order, offset, laidApart);
	}

	std::vector<std::uint8_t> SerialiseTiffBlock(TiffDirectory const& directory, ByteOrder order)
	{
		// The header states directory offset 8, and the body is serialised with base 8, so every
		// offset inside is counted from the start of the block.
		std::vector<std::uint8_t> block(8);
		block[0] = block[1] = order == ByteOrder::LittleEndian ? 'I' : 'M';
		WriteU16(block.data() + 2, 42, order);
		WriteU32(block.data() + 4, 8, order);
		std::vector<std::uint8_t> const body = SerialiseTiffDirectory(directory, order, 8);
		block.insert(block.end(), body.begin(), body.end());
		return block;
	}

} // namespace Wendale::ImageIO
