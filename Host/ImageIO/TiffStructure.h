#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Wendale::ImageIO
{

	// Bounded reading and writing of TIFF directory structures: the EXIF block (a small
	// TIFF without image data) and the metadata directories of a TIFF file, classic or
	// BigTIFF. Every read is checked against the end of the source; a malformed structure
	// raises TiffStructureError. What is written is classic TIFF.

	class TiffStructureError : public std::runtime_error
	{
	public:
		using std::runtime_error::runtime_error;
	};

	enum class ByteOrder { LittleEndian, BigEndian };

	// Random access to the bytes of a block or a file.
	class ByteSource
	{
	public:
		virtual ~ByteSource() = default;
		virtual std::uint64_t Size() const = 0;
		// Copies length bytes at offset; throws TiffStructureError when they reach past the end
		// or cannot be read.
		virtual void Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const = 0;
		// All the bytes in one piece of memory, read-only, for libraries that read a file mapped:
		// a block's own, a file mapped (once asked); nullptr when they cannot be had so (an
		// empty file, one that cannot be mapped).
		virtual std::uint8_t const* Mapped() const = 0;
	};

	class MemoryByteSource : public ByteSource
	{
	public:
		MemoryByteSource(std::uint8_t const* data, std::size_t size) : _data(data), _size(size) {}
		explicit MemoryByteSource(std::vector<std::uint8_t> const& bytes) : MemoryByteSource(bytes.data(), bytes.size())
		{
		}
		std::uint64_t Size() const override { return _size; }
		void Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const override;
		std::uint8_t const* Mapped() const override { return _size == 0 ? nullptr : _data; }

	private:
		std::uint8_t const* _data;
		std::size_t _size;
	};

	// A file as it is when opened (its size then).
	class FileByteSource : public ByteSource
	{
	public:
		explicit FileByteSource(std::string const& path); // throws TiffStructureError when it cannot be opened
		// An open file, through a descriptor of its own.
		explicit FileByteSource(int descriptor);
		~FileByteSource() override;
		FileByteSource(FileByteSource const&) = delete;
		FileByteSource& operator=(FileByteSource const&) = delete;
		std::uint64_t Size() const override { return _size; }
		void Read(std::uint64_t offset, std::size_t length, std::uint8_t* out) const override;
		std::uint8_t const* Mapped() const override;

	private:
		void TakeSize();

		int _fd = -1;
		std::uint64_t _size = 0;
		mutable std::uint8_t const* _mapped = nullptr;
	};

	// The most the host takes of one kind of metadata (an XMP packet, a resource block, IPTC
	// records, an ICC profile, the values of an EXIF block together) in any file it reads or
	// writes: far above what photographs hold, and what a TIFF directory entry's value may be.
	// Every writer keeps to it, so that the host reads again every file it writes.
	constexpr std::uint64_t kLargestMetadataBytes = std::uint64_t{1} << 24;
	// What a warning line says of metadata larger than that: "more than 16 MB".
	std::string MoreThanTheLargestMetadata();

	// TIFF field types and the size of one value of each in classic TIFF (an EXIF block's
	// form); 0 for types this code does not know. The 8-byte types are BigTIFF's alone.
	namespace TiffType
	{
		constexpr std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSByte = 6, kUndefined = 7,
								kSShort = 8, kSLong = 9, kSRational = 10, kIfd = 13, kLong8 = 16, kSLong8 = 17,
								kIfd8 = 18;
	}
	std::size_t TiffTypeSize(std::uint16_t type);
	// Whether a type is one of BigTIFF's own: LONG8, SLONG8 or IFD8.
	bool IsEightByteTiffType(std::uint16_t type);

	// The two forms of a TIFF structure, which differ only in the sizes of their numbers.
	// Classic TIFF, the only form of an EXIF block: a directory's count of entries in 2 bytes,
	// entries of 12 bytes (the tag, the type, a 4-byte count of values and 4 bytes that hold
	// the value where it fits them, else its offset), links and offsets of 4 bytes. BigTIFF,
	// which large scans and stitched panoramas take for their 8-byte offsets: a count of
	// entries in 8 bytes, entries of 20 bytes (an 8-byte count, 8 bytes for the value or its
	// offset), links and offsets of 8 bytes, and the 8-byte types LONG8, SLONG8 and IFD8. A
	// byte order alone names the classic form.
	struct TiffForm
	{
		TiffForm(ByteOrder order = ByteOrder::LittleEndian, bool big = false) : order(order), big(big) {}

		ByteOrder order;
		bool big;

		std::size_t CountBytes() const { return big ? 8 : 2; }
		std::size_t EntryBytes() const { return big ? 20 : 12; }
		// an offset, a link, an entry's count of values, and the room for a value in its entry
		std::size_t WordBytes() const { return big ? 8 : 4; }
		// The size of one value of the type in this form (TiffTypeSize; 8 for BigTIFF's own types).
		std::size_t TypeSize(std::uint16_t type) const;
		// An offset, link or count of this form's size at `bytes`.
		std::uint64_t Word(std::uint8_t const* bytes) const;
		// The count of entries of the table at `bytes`.
		std::uint64_t EntryCount(std::uint8_t const* bytes) const;
	};

	// The most entries a directory's table holds: what a classic count holds; in a BigTIFF, as
	// many as there are tags (a directory holds each tag once): a larger count is damage.
	constexpr std::uint64_t kMostTiffEntries = 65536;

	// One entry of a table, as it lies in a source of `form`: its tag, its type, its count of
	// values, and where its value lies: in the entry itself (`inPlace`, its bytes at `value`)
	// or at `offset`.
	struct TiffField
	{
		TiffField(std::uint8_t const* field, TiffForm const& form);

		std::uint8_t const* entry; // (its bytes in the table)
		std::uint16_t tag;
		std::uint16_t type;
		std::uint64_t count;
		// The bytes of its values (by the form's type sizes): UINT64_MAX where they come to more
		// than any source holds; 0 for a type this code does not know.
		std::uint64_t length;
		bool inPlace;
		std::uint8_t const* value;
		std::uint64_t offset;
	};

	// The size of one number of a type that libtiff reads an offset or a count of bytes in:
	// BYTE and SBYTE 1, SHORT and SSHORT 2, LONG, SLONG and IFD 4, LONG8, SLONG8 and IFD8 8 (in
	// a classic file too, where libtiff reads BigTIFF's types as well); 0 for another type.
	std::size_t TiffIntegerSize(std::uint16_t type);

	// The numbers of an entry of an integer type (TiffIntegerSize), taken one after the other
	// and read from the source 4,096 at a time where they do not lie in the entry: as many as
	// lie within the source, and no more than `most`; none for an entry of another type. A
	// negative number of a signed type is no offset or count: it is taken as none.
	class TiffIntegers
	{
	public:
		// `field`: an entry as it lies in a source of `form`; nullptr for none.
		TiffIntegers(ByteSource const& source, TiffForm const& form, std::uint8_t const* field,
					 std::uint64_t most = UINT64_MAX);

		std::uint64_t Count() const { return _count; }
		// The bytes the numbers take in the source.
		std::uint64_t Bytes() const { return _count * _unit; }
		// The next number; call no more than Count() times.
		std::optional<std::uint64_t> Next();

	private:
		ByteSource const& _source;
		ByteOrder _order;
		std::uint64_t _unit = 0;
		bool _signed = false;
		std::uint64_t _count = 0;
		std::uint64_t _at = 0;
		// the numbers at hand, _inBuffer of them: in _small where they take no more than its
		// bytes (those that lie in the entry among them), else in _buffer
		std::uint8_t _small[8] = {};
		std::vector<std::uint8_t> _buffer;
		std::uint64_t _inBuffer = 0, _next = 0, _taken = 0;
	};

	// Whether a tag leads to a directory of metadata: the Exif (34665), GPS (34853) and
	// interoperability (40965) directories.
	bool IsTiffPointerTag(std::uint16_t tag);
	// The first number of an entry of an integer type (TiffIntegers) as it lies in a source of
	// `form`, read from the source where it does not lie in the entry; none for no entry
	// (nullptr), no number, another type or a negative number. The directory an entry of a
	// pointer tag leads to is its first number so, as readers follow it.
	std::optional<std::uint64_t> FirstTiffInteger(ByteSource const& source, TiffForm const& form,
												  std::uint8_t const* field);

	// One directory entry; value holds count * TiffTypeSize(type) bytes in the byte order
	// of the structure it belongs to.
	struct TiffEntry
	{
		std::uint16_t tag = 0;
		std::uint16_t type = 0;
		std::uint32_t count = 0;
		std::vector<std::uint8_t> value;
	};

	// A directory with the sub-directories its pointer tags lead to (keyed by pointer tag).
	// Pointer entries are not kept among the entries: they are rewritten on serialisation.
	struct TiffDirectory
	{
		std::vector<TiffEntry> entries;
		std::map<std::uint16_t, TiffDirectory> subDirectories;

		TiffEntry const* Find(std::uint16_t tag) const;
		bool IsEmpty() const { return entries.empty() && subDirectories.empty(); }
	};

	// Tags the host reads or carries; the pointer tags (34665, 34853, 40965) lead to sub-directories.
	namespace TiffTag
	{
		constexpr std::uint16_t kImageDescription = 270, kMake = 271, kModel = 272, kOrientation = 274,
								kXResolution = 282, kYResolution = 283, kResolutionUnit = 296, kSoftware = 305,
								kDateTime = 306, kArtist = 315, kCopyright = 33432, kExifIfd = 34665, kGpsIfd = 34853,
								kMakerNote = 37500, kInteropIfd = 40965, kIccProfile = 34675, kXmp = 700, kIptc = 33723,
								kPhotoshopResources = 34377, kImageSourceData = 37724, kNewSubfileType = 254,
								kSubfileType = 255, kStripOffsets = 273, kStripByteCounts = 279, kTileOffsets = 324,
								kJpegInterchangeFormat = 513;
	}

	// Whether a tag of a first directory (IFD0) belongs to the file it is in: how the file
	// lays out its pixels (size, samples, bits, compression, strips or tiles, photometric
	// interpretation, planar configuration, predictor, extra samples, sample format, colour
	// map, JPEG tables, chroma subsampling and siting, coding range, sub-files), the data of
	// an EXIF thumbnail, the colour profile, a raw file's description of its raw data. Such a
	// tag is not carried to another file. (What describes the photograph, its colour
	// primaries and YCbCr coefficients among it, is.)
	bool BelongsToItsFile(std::uint16_t tag);

	// Whether a tag says where a directory's picture lies: the offsets and lengths of its
	// strips, tiles or JPEG stream, or its SubIFDs. In whatever directory it is, it names
	// places in its own file: carried to another file, it would name bytes of no picture there.
	bool LocatesAPicture(std::uint16_t tag);

	struct TiffHeader
	{
		ByteOrder order = ByteOrder::LittleEndian;
		std::uint64_t firstDirectory = 0;
		bool big = false;

		TiffForm Form() const { return {order, big}; }
	};

	// Reads the 8-byte classic TIFF header ("II" or "MM", 42, offset of IFD0): an EXIF block's,
	// or a file the host wrote.
	TiffHeader ReadTiffHeader(ByteSource const& source);
	// Reads the header of a TIFF file of either form: classic, or BigTIFF's 16 bytes ("II" or
	// "MM", 43, an offset size of 8, 0, the 8-byte offset of IFD0).
	TiffHeader ReadTiffFileHeader(ByteSource const& source);

	// Places in a source, each [first, second).
	using ByteRanges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

	// Places of a source that hold no metadata (a TIFF file's header, pictures and structure),
	// asked by a read whether a place shares a byte with any of them.
	class NotMetadata
	{
	public:
		virtual bool Overlaps(std::uint64_t first, std::uint64_t end) const = 0;

	protected:
		NotMetadata() = default;
		NotMetadata(NotMetadata const&) = default;
		NotMetadata& operator=(NotMetadata const&) = default;
		~NotMetadata() = default;
	};

	// Places kept in order, those that share bytes or touch joined into one: whether a place
	// overlaps any of them is a binary search, however many there are (a file's strips). Places
	// added in order (each beginning no earlier than the one before, as a file's strips nearly
	// always lie) join the last at no cost, and take the memory of the joined places alone;
	// places out of order are sorted in once, by Join.
	class JoinedRanges final : public NotMetadata
	{
	public:
		JoinedRanges() = default;
		explicit JoinedRanges(ByteRanges const& ranges);
		// Adds [first, end); an empty place is none.
		void Add(std::uint64_t first, std::uint64_t end)
		{
			// (the place that touches the last one, as a file's strips follow one another, inline)
			if (!_joined.empty() && first >= _joined.back().first && first <= _joined.back().second && first < end)
				_joined.back().second = std::max(_joined.back().second, end);
			else
				AddApart(first, end);
		}
		// Joins the places added out of order to the others.
		void Join();
		// Whether [first, end) shares a byte with any of the places (all of them joined: throws
		// std::logic_error when places added out of order wait for Join).
		bool Overlaps(std::uint64_t first, std::uint64_t end) const override;
		bool IsEmpty() const { return _joined.empty() && _outOfOrder.empty(); }

	private:
		void AddApart(std::uint64_t first, std::uint64_t end);

		ByteRanges _joined;
		ByteRanges _outOfOrder;
	};

	// How a directory read went, beyond the directories it gives.
	struct TiffReadReport
	{
		// In: pass over what cannot be read (an entry whose value lies outside the source or
		// beyond the byte budget, a damaged sub-directory, the part of a table past the end)
		// and keep the rest, instead of failing. Orientation is read before the other entries
		// of the first directory, so that it is the last to be lost.
		bool lenient = false;
		// In: where the source holds what is no metadata (a TIFF file's header and pictures), or
		// nothing. Given, the directories below the first are judged before any value is read:
		// one whose table reaches past the end of the source, lies there, or lies over the table
		// or a value of a directory read before it (those above it, whose tables are read first,
		// and those their pointers lead to first) is damaged and passed over whole (a pointer
		// another program left at an old place), the warning naming it; the values it lies over
		// stay. A value that lies in `notMetadata` or in the table of a directory read as sound
		// is passed over as damaged: it would otherwise carry the file's picture or structure as
		// metadata.
		NotMetadata const* notMetadata = nullptr;
		// In: read only the values the first directory's entries hold themselves, and no
		// directory below it, passing the others over without a word: where not every picture
		// of a file is known, no other byte of it is known to hold none (the caller says so).
		bool firstTableOnly = false;
		// Out: the end of the last byte the directories and their values occupy, the first
		// directory's link to the next one (the thumbnail's IFD1 in an EXIF block), and in a
		// lenient read the number of entries passed over with the first reason.
		std::uint64_t end = 0;
		std::uint64_t nextDirectory = 0;
		// Out: where each directory's table lies, its link to the next included: [first, second).
		ByteRanges tables;
		// Out: the entries passed over, and the first reason (the first damage where any is).
		std::size_t passedOver = 0;
		std::string firstProblem;
		// Out: the tags of entries passed over for a value larger than kLargestMetadataBytes
		// alone, or that takes the values read together past it, which fits the source: no
		// damage but more than the host takes; and how many of the entries passed over they are.
		std::set<std::uint16_t> tooLarge;
		std::size_t tooLargeParts = 0;
		// Out: the entries kept but for a field type this code does not know (which TIFF
		// readers pass over): tag and type.
		std::map<std::uint16_t, std::uint16_t> ofUnknownType;
	};

	// Reads the directory at offset of a source of `form` (a byte order alone: classic TIFF).
	// Entries of unknown type are skipped (and noted in the report); the pointer tags 34665,
	// 34853 and 40965 are followed (to a bounded depth, never back to a directory already
	// read) when keep accepts them, in any integer type (FirstTiffInteger): one that holds no
	// offset is passed over as damaged in a lenient read, and without a word in a strict one. keep decides, per (pointer depth, tag), which entries are
	// kept; depth 0 is the directory at offset. Entries keep their types and values as they
	// are, a BigTIFF's 8-byte types among them. All values read together may take no more
	// bytes than the source holds (nor more than kLargestMetadataBytes): entries sharing one
	// value must not multiply it in memory. Without a lenient report, anything that cannot be
	// read throws TiffStructureError.
	using TiffEntryFilter = std::function<bool(int depth, std::uint16_t tag)>;
	TiffDirectory ReadTiffDirectory(ByteSource const& source, TiffForm const& form, std::uint64_t offset,
									TiffEntryFilter const& keep, TiffReadReport* report = nullptr);

	// Lays out a directory with its out-of-line values and sub-directories as bytes that will
	// sit at baseOffset of the final structure (all offsets are computed from there). Entries
	// are written in tag order; the next-directory offset is 0. `apart`, when given, is one
	// entry more whose value (of more than 4 bytes: a large one) is not copied: the bytes end
	// where it is to be written, from where it lies.
	std::vector<std::uint8_t> SerialiseTiffDirectory(TiffDirectory const& directory, ByteOrder order,
													 std::uint32_t baseOffset, TiffEntry const* apart = nullptr);

	// The most entries libtiff reads in one directory ("Sanity check on directory count
	// failed"): readers that go through it refuse a file whose first directory holds more, and
	// skip an Exif directory of more. Each directory of a file the host writes keeps to it.
	constexpr std::size_t kMostEntriesLibtiffReads = 4096;

	// The directory and those below it with no more than kMostEntriesLibtiffReads entries each
	// (a pointer to a directory below counting as one): each keeps its pointers, then its
	// entries of the lowest tags. Answers how many entries it left out.
	std::size_t KeepWithinWhatLibtiffReads(TiffDirectory& directory);

	// The first directory of a TIFF file with the entries and sub-directories of `additions`
	// that it lacks (its own win), laid out to sit at `offset` of the file, past its end, as
	// its new IFD0; the caller points the header there. For what libtiff cannot write itself
	// (tags it does not know, values exactly as they were). The old directory is read whole
	// first: the new one may take its place. It holds no more entries than libtiff reads: the
	// file's own, then the pointers to the sub-directories of `additions`, then their entries
	// in the order given, as many as fit; `leftOut`, when given, counts the others.
	// With `apart`, the value of the addition of `apartTag` is laid apart as SerialiseTiffDirectory
	// does: *apart is that entry, whose value the caller writes where the bytes end (nullptr
	// when none is).
	std::vector<std::uint8_t> FirstDirectoryWithAdditions(ByteSource const& file, TiffDirectory const& additions,
														  std::uint32_t offset, std::uint16_t apartTag = 0,
														  TiffEntry const** apart = nullptr,
														  std::size_t* leftOut = nullptr);

	// A complete EXIF block: header followed by directory as IFD0.
	std::vector<std::uint8_t> SerialiseTiffBlock(TiffDirectory const& directory, ByteOrder order);

	// The numbers a SHORT or LONG entry holds (none for no entry or another type).
	std::vector<std::uint32_t> TiffNumbers(TiffEntry const* entry, ByteOrder order);

	// Integer field helpers in a given byte order.
	std::uint16_t ReadU16(std::uint8_t const* bytes, ByteOrder order);
	std::uint32_t ReadU32(std::uint8_t const* bytes, ByteOrder order);
	std::uint64_t ReadU64(std::uint8_t const* bytes, ByteOrder order);
	void WriteU16(std::uint8_t* bytes, std::uint16_t value, ByteOrder order);
	void WriteU32(std::uint8_t* bytes, std::uint32_t value, ByteOrder order);

} // namespace Wendale::ImageIO
