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
		// its pictures lie, the directories it leads to, and how its pictures lay out their rows.
		enum TagRead : std::size_t {
			kStripOffsetsRead,
			kStripByteCountsRead,
			kTileOffsetsRead,
			kTileByteCountsRead,
			kJpegStreamRead,
			kJpegStreamLengthRead,
			kSubIfdsRead,
			kExifIfdRead,
			kGpsIfdRead,
			kInteropIfdRead,
			kImageWidthRead,
			kImageLengthRead,
			kBitsPerSampleRead,
			kCompressionRead,
			kPhotometricRead,
			kSamplesPerPixelRead,
			kRowsPerStripRead,
			kPlanarConfigurationRead,
			kTileWidthRead,
			kTileLengthRead,
			kYCbCrSubsamplingRead,
			kImageDepthRead,
			kTileDepthRead,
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
				case 256:
					return kImageWidthRead;
				case 257:
					return kImageLengthRead;
				case 258:
					return kBitsPerSampleRead;
				case 259:
					return kCompressionRead;
				case 262:
					return kPhotometricRead;
				case 277:
					return kSamplesPerPixelRead;
				case 278:
					return kRowsPerStripRead;
				case 284:
					return kPlanarConfigurationRead;
				case 322:
					return kTileWidthRead;
				case 323:
					return kTileLengthRead;
				case 530:
					return kYCbCrSubsamplingRead;
				case 32997:
					return kImageDepthRead;
				case 32998:
					return kTileDepthRead;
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

		std::uint64_t Times(std::uint64_t a, std::uint64_t b)
		{
			return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
		}
		std::uint64_t Parts(std::uint64_t whole, std::uint64_t part) // (how many parts cover it)
		{
			return whole / part + (whole % part != 0 ? 1 : 0);
		}

		// The bytes of each strip or tile of a directory's uncompressed picture by its
		// dimensions, as libtiff reckons them (TIFFVStripSize64, TIFFTileSize64) and reads them
		// whatever its count says: a strip of the rows it holds (the last of each plane those
		// left), a tile whole, in sampling blocks where the picture is subsampled YCbCr. 0 for a
		// compressed picture, one whose table lacks its dimensions, and the strips or tiles past
		// those its dimensions make.
		class UncompressedStriles
		{
		public:
			UncompressedStriles() = default; // (of no picture: 0 for each)
			// As libtiff answered for the directory.
			explicit UncompressedStriles(StrilesAsLibtiffReads const& read)
				: _perPlane(read.perPlane), _count(read.count), _full(read.full), _last(read.last)
			{
			}
			// Of a directory whose pictures may be of any size: each reaches the end of the file.
			static UncompressedStriles ToTheEnd()
			{
				UncompressedStriles all;
				all._perPlane = all._count = UINT64_MAX;
				all._full = all._last = UINT64_MAX;
				return all;
			}
			// By the entries of a table, where each that sizes its strips and tiles has the type
			// and count its tag is defined with: a SHORT (or for a dimension a LONG) of one number,
			// YCbCrSubsampling's two, BitsPerSample's one or one for each sample, all the same.
			// libtiff takes such an entry as it stands, and the sizes follow from the entries; one
			// of another form it may ignore and take its default instead, repair, or refuse the
			// directory for, and so may ImageDepth and TileDepth change how many tiles it counts:
			// their sizes are then not Plain(). A compressed picture, read by its counts alone, is
			// sized plainly (0 for each) whatever else its table holds.
			UncompressedStriles(ByteSource const& source, TiffForm const& form, Table const& table, bool tiles)
			{
				// an entry's numbers, SHORTs or LONGs, as they lie in the entry (none for no entry)
				std::size_t const inEntry = 4 + form.WordBytes();
				auto const plain = [&](TagRead tag, std::uint64_t count, bool longToo) {
					std::uint8_t const* const field = table.Field(tag);
					if (field == nullptr)
						return true;
					std::uint16_t const type = ReadU16(field + 2, form.order);
					_plain = _plain && form.Word(field + 4) == count &&
							 (type == TiffType::kShort || (longToo && type == TiffType::kLong));
					return _plain;
				};
				// the number `at` of a plain entry of `count`, as it lies there (none for no entry)
				auto const number = [&](TagRead tag, bool longToo = false, std::uint64_t count = 1,
										std::size_t at = 0) {
					std::uint8_t const* const field = table.Field(tag);
					if (field == nullptr || !plain(tag, count, longToo))
						return std::optional<std::uint64_t>();
					return std::optional<std::uint64_t>(ReadU16(field + 2, form.order) == TiffType::kShort
															? ReadU16(field + inEntry + 2 * at, form.order)
															: ReadU32(field + inEntry, form.order));
				};
				if (number(kCompressionRead).value_or(1) != 1 || !_plain)
					return;
				std::optional<std::uint64_t> const width = number(kImageWidthRead, true),
												   length = number(kImageLengthRead, true),
												   rowsPerStrip = number(kRowsPerStripRead, true),
												   tileWidth = number(kTileWidthRead, true),
												   tileLength = number(kTileLengthRead, true);
				std::uint64_t const samples = number(kSamplesPerPixelRead).value_or(1),
									planar = number(kPlanarConfigurationRead).value_or(1);
				std::optional<std::uint64_t> const photometric = number(kPhotometricRead);
				// (subsampled 2 x 2 where it is not said)
				std::uint64_t const across = number(kYCbCrSubsamplingRead, false, 2, 0).value_or(2),
									down = number(kYCbCrSubsamplingRead, false, 2, 1).value_or(2);
				std::uint64_t bits = 1;
				if (std::uint8_t const* field = table.Field(kBitsPerSampleRead))
				{
					TiffIntegers each(source, form, field, samples);
					std::optional<std::uint64_t> const first = each.Next();
					bits = first.value_or(0);
					std::uint64_t const count = form.Word(field + 4);
					if (plain(kBitsPerSampleRead, count == 1 ? 1 : samples, false))
						for (std::uint64_t i = 1; i < each.Count(); ++i)
							_plain = _plain && each.Next() == first;
				}
				if (table.Field(kImageDepthRead) != nullptr || table.Field(kTileDepthRead) != nullptr)
					_plain = false;
				if (!_plain || !width || !length || *width == 0 || *length == 0)
					return;
				// a strile's width and rows: a tile's, or a strip's of the picture's width (a
				// RowsPerStrip of none, 0 or more than the picture's rows: all of them)
				std::uint64_t strileWidth = *width, rows = rowsPerStrip.value_or(0);
				if (tiles)
				{
					strileWidth = tileWidth.value_or(0);
					rows = tileLength.value_or(0);
					if (strileWidth == 0 || rows == 0)
						return;
				}
				else if (rows == 0 || rows > *length)
					rows = *length;
				bool const separate = samples > 1 && planar == 2;
				// the samples of a row's block of h x v pixels: a YCbCr picture's, subsampled, h x v
				// luma samples and two chroma samples; libtiff reads none of one subsampled other
				// than 1, 2 or 4 each way, which counts as not subsampled (and so larger)
				std::uint64_t h = 1, v = 1;
				if (!separate && samples == 3 && photometric == 6)
				{
					h = across;
					v = down;
					if ((h != 1 && h != 2 && h != 4) || (v != 1 && v != 2 && v != 4))
						h = v = 1;
				}
				std::uint64_t const blockSamples = h * v == 1 ? (separate ? 1 : samples) : h * v + 2;
				std::uint64_t const rowBytes = Parts(Times(Times(Parts(strileWidth, h), blockSamples), bits), 8);
				auto const bytesOf = [&](std::uint64_t strileRows) { return Times(rowBytes, Parts(strileRows, v)); };
				_perPlane = tiles ? Times(Parts(*width, strileWidth), Parts(*length, rows)) : Parts(*length, rows);
				_count = Times(_perPlane, separate ? samples : 1);
				_full = bytesOf(rows);
				_last = tiles ? _full : bytesOf(*length - (_perPlane - 1) * rows);
			}

			// Whether the sizes follow from the table's entries alone.
			bool Plain() const { return _plain; }

			std::uint64_t Bytes(std::uint64_t index) const
			{
				if (index >= _count)
					return 0;
				std::uint64_t const inPlane = index < _perPlane ? index : index % _perPlane;
				return inPlane + 1 == _perPlane ? _last : _full;
			}

		private:
			std::uint64_t _perPlane = 0, _count = 0;
			std::uint64_t _full = 0, _last = 0;
			bool _plain = true;
		};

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
		// refuses. With `rowsOf`, each place reaches as far as a reader may read it (PlaceAsRead),
		// an uncompressed strip or tile as far as `rowsOf(tiles)` says its rows reach; without
		// it, a place is what its length says, one without a length none.
		template <typename Place, typename Spend, typename Rows>
		void ForEachPlace(ByteSource const& source, TiffForm const& form, Table const& table, Place&& place,
						  Spend&& spend, bool stripsAndTiles, Rows const* rowsOf)
		{
			bool const asReadersRead = rowsOf != nullptr;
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
				UncompressedStriles const rows =
					asReadersRead && striles ? (*rowsOf)(offsetsTag == kTileOffsetsRead) : UncompressedStriles();
				for (std::uint64_t i = 0; i < count; ++i)
				{
					std::optional<std::uint64_t> const first = offsets.Next();
					std::optional<std::uint64_t> const length =
						i < lengths.Count() ? lengths.Next() : std::optional<std::uint64_t>();
					if (!first)
						continue;
					if (asReadersRead)
						PlaceAsRead(size, *first, length, rows.Bytes(i), place);
					else if (length && *length != 0 && *first < size)
						place(*first, *first + std::min(*length, size - *first));
				}
			}
		}

		// The walk of AddTiffFilePictures. A directory's pictures are added once, however it is
		// reached; a chain goes on from every directory reached as a link of one (a page, a
		// SubIFD's chain), never from one a pointer tag leads to, which is no link of a chain.
		class PictureWalk
		{
		public:
			PictureWalk(ByteSource const& file, TiffForm const& form, JoinedRanges& pictures, AskLibtiff const& ask)
				: _file(file), _form(form), _pictures(pictures), _ask(ask), _budget(2 * file.Size() + 65536)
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
				// (the first directory's strips and tiles are the caller's, as libtiff reads them)
				bool const stripsAndTiles = _pastTheFirst;
				_pastTheFirst = true;
				auto const add = [this](std::uint64_t at, std::uint64_t end) { _pictures.Add(at, end); };
				// libtiff is asked once the arrays are found within what the walk reads
				bool askedYet = false;
				std::optional<StrilesAsLibtiffReads> asked;
				auto const rowsOf = [&](bool tiles) {
					UncompressedStriles const rows(_file, _form, table, tiles);
					if (rows.Plain())
						return rows;
					if (!askedYet && _ask)
						asked = _ask(reached.offset);
					askedYet = true;
					return asked ? UncompressedStriles(*asked) : UncompressedStriles::ToTheEnd();
				};
				ForEachPlace(
					_file, _form, table, add, [this](std::uint64_t bytes) { return Spend(bytes); }, stripsAndTiles,
					&rowsOf);
				if (asked) // (and where libtiff reads them, which may be other places than the table's)
				{
					UncompressedStriles const rows(*asked);
					for (std::size_t i = 0; i < asked->places.size(); ++i)
						PlaceAsRead(_file.Size(), asked->places[i].first, asked->places[i].second, rows.Bytes(i), add);
				}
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
			AskLibtiff const& _ask;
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
			struct NotAsRead
			{
				UncompressedStriles operator()(bool) const { return {}; }
			};
			ForEachPlace(
				source, form, ReadTable(source, form, offset),
				[&](std::uint64_t first, std::uint64_t end) { places.emplace_back(first, end); },
				[](std::uint64_t) { return true; }, true, static_cast<NotAsRead const*>(nullptr));
		}
		catch (TiffStructureError const&)
		{
			// (a source that cannot be read further: the places found so far)
		}
		return places;
	}

	void AddTiffFilePictures(ByteSource const& file, TiffHeader const& header, TiffPicturePlaces& found,
							 AskLibtiff const& ask)
	{
		try
		{
			found.unfinished = PictureWalk(file, header.Form(), found.places, ask).Walk(header.firstDirectory);
		}
		catch (TiffStructureError const& error)
		{
			found.unfinished = std::string("the file cannot be read further: ") + error.what();
		}
	}

} // namespace Wendale::ImageIO
