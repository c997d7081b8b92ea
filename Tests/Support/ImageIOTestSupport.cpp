/*
 * Builds the inputs and checks that image input and output tests share: temporary folders removed
 * with their contents, inode flags undone in reverse order, seeded pixel patterns and comparisons,
 * Exif blocks laid out by hand or encoded by exiv2, XMP packets of chosen shapes, IPTC records and
 * ICC profiles. Byte blocks are written with WriteU16 and WriteU32 in an explicit byte order, and
 * offsets inside them are computed as they are built rather than found by parsing. Files are read
 * and written whole through ReadBytes and WriteBytes, changed in place through exiv2 or a JPEG
 * segment insert, or written as TIFF through libtiff. Some builders feed others:
 * CameraBlockWithThumbnail relies on MakerNoteOffset, XmpNamingExtension decodes PhotographXmp's
 * packet, and AddExifToFile starts from ReadBytes.
 */
#include "ImageIOTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <tiffio.h>
#include <unistd.h>

#include "CraftedImageFiles.h"
#include "SampleScaling.h"
#include "XmpPacket.h"

namespace Wendale::TestSupport
{

	TemporaryFolder::TemporaryFolder()
	{
		// mkdtemp overwrites the trailing XXXXXX in the buffer itself, so it needs the writable
		// data() buffer, and afterwards the pattern string holds the created folder's path.
		std::string pattern = (std::filesystem::temp_directory_path() / "imageio-test-XXXXXX").string();
		if (::mkdtemp(pattern.data()) == nullptr)
			throw std::runtime_error("mkdtemp failed");
		_path = pattern;
	}

	TemporaryFolder::~TemporaryFolder()
	{
		// Errors go into a discarded error_code rather than an exception, so a folder that cannot
		// be fully removed is left behind without any report.
		std::error_code ignored;
		std::filesystem::remove_all(_path, ignored);
	}

	namespace
	{

		// Changes a file's inode flags: `add` put on, `lift` taken off; false when they
		// cannot be read or set.
		bool ChangeInodeFlags(std::string const& path, int add, int lift)
		{
			// The flag ioctls act on an open descriptor, so the file is opened first; a failed
			// open changes nothing and reports false.
			int const fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
			if (fd < 0)
				return false;
			int flags = 0;
			bool changed = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
			if (changed)
			{
				// add is applied before lift, so a bit named in both ends up cleared; for example,
				// flags 0x10 with add 0x20 and lift 0x10 become 0x20.
				flags = (flags | add) & ~lift;
				changed = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
			}
			::close(fd);
			return changed;
		}

	} // namespace

	// Only a change that succeeded is recorded, so the destructor lifts just the flags this object
	// put on.
	bool InodeFlagsSet::Set(std::string const& path, int flags)
	{
		if (!ChangeInodeFlags(path, flags, 0))
			return false;
		_set.emplace_back(path, flags);
		return true;
	}

	InodeFlagsSet::~InodeFlagsSet()
	{
		// Flags are lifted newest first, the reverse of the order Set put them on; a failure here
		// is ignored.
		for (auto set = _set.rbegin(); set != _set.rend(); ++set)
			ChangeInodeFlags(set->first, 0, set->second);
	}

	std::vector<std::string> TemporaryFolder::Names() const
	{
		return FolderNames(_path);
	}

	// Lists only the folder's direct entries, as bare file names, sorted because
	// directory_iterator yields them in no fixed order.
	std::vector<std::string> FolderNames(std::string const& folder)
	{
		std::vector<std::string> names;
		for (auto const& entry : std::filesystem::directory_iterator(folder))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

	Wendale::ImageIO::HostImage PatternImage(int width, int height, int channels, int bitDepth)
	{
		Wendale::ImageIO::HostImage image(width, height, channels, bitDepth);
		// 16-bit samples span 0 to 32768 and 8-bit ones 0 to 255; WriteTiffWithLibtiff converts
		// the 16-bit scale when it writes files.
		unsigned const full = bitDepth == 16 ? 32768u : 255u;
		// The seed depends only on channels and depth, so equal arguments give equal images; 3
		// channels at 8 bits start from 12345 + 51 + 8 = 12404.
		std::uint32_t state = 12345u + static_cast<std::uint32_t>(channels * 17 + bitDepth);
		for (std::size_t i = 0; i < image.SampleCount(); ++i)
		{
			// A linear congruential step; its top 24 bits (state >> 8) are reduced into 0 to full.
			state = state * 1664525u + 1013904223u;
			unsigned value = (state >> 8) % (full + 1);
			// Every seventh sample is forced to 0 and every eleventh to full scale so both
			// extremes appear; the eleven rule runs second and wins where both apply, as at
			// samples 0 and 77.
			if (i % 7 == 0)
				value = 0;
			if (i % 11 == 0)
				value = full;
			if (bitDepth == 16)
				image.Samples16()[i] = static_cast<std::uint16_t>(value);
			else
				image.Samples8()[i] = static_cast<std::uint8_t>(value);
		}
		return image;
	}

	// Images of different size, channel count or depth never match; otherwise raw bytes are
	// compared over RowBytes times Height, so any bytes between rows count too.
	bool SamePixels(Wendale::ImageIO::HostImage const& a, Wendale::ImageIO::HostImage const& b)
	{
		if (a.Width() != b.Width() || a.Height() != b.Height() || a.Channels() != b.Channels() ||
			a.BitDepth() != b.BitDepth())
			return false;
		return std::equal(a.Bytes(), a.Bytes() + a.RowBytes() * a.Height(), b.Bytes());
	}

	// Averages the absolute sample differences through the 8-bit view, using a's sample count for
	// both images.
	double MeanAbsoluteDifference(Wendale::ImageIO::HostImage const& a, Wendale::ImageIO::HostImage const& b)
	{
		double sum = 0;
		for (std::size_t i = 0; i < a.SampleCount(); ++i)
			sum += std::abs(double(a.Samples8()[i]) - double(b.Samples8()[i]));
		return sum / double(a.SampleCount());
	}

	// Encodes a camera-like Exif block with exiv2's own encoder in the requested byte order,
	// giving a reference that exiv2 itself considers well formed.
	std::vector<std::uint8_t> CameraExifBlock(Wendale::ImageIO::ByteOrder order)
	{
		Exiv2::ExifData exif;
		exif["Exif.Image.Make"] = "Testmaker";
		exif["Exif.Image.Model"] = "Model 7";
		exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
		exif["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(2000, 1);
		exif["Exif.Photo.FocalPlaneResolutionUnit"] = std::uint16_t{3};
		exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
		exif["Exif.Photo.UserComment"] = "charset=Ascii a comment long enough to sit outside its entry";
		Exiv2::Blob blob;
		Exiv2::ExifParser::encode(
			blob, order == Wendale::ImageIO::ByteOrder::BigEndian ? Exiv2::bigEndian : Exiv2::littleEndian, exif);
		return blob;
	}

	// Lays out a little-endian TIFF block by hand in which all `entries` fields point at one
	// shared value area of valueBytes bytes.
	std::vector<std::uint8_t> SharedValueExifBlock(std::uint32_t valueBytes, std::uint32_t entries)
	{
		using namespace Wendale::ImageIO;
		// Header 8 bytes, entry count 2, 12 per entry and a 4-byte link; 3 entries and 100 value
		// bytes put the values at 8 + 2 + 36 + 4 = 50 in a 150-byte block.
		std::uint32_t const valueOffset = 8 + 2 + 12 * entries + 4;
		std::vector<std::uint8_t> block(valueOffset + valueBytes, 'x');
		ByteOrder const order = ByteOrder::LittleEndian;
		// "II", 42 and the first-directory offset 8 form the little-endian TIFF header.
		block[0] = block[1] = 'I';
		WriteU16(&block[2], 42, order);
		WriteU32(&block[4], 8, order);
		WriteU16(&block[8], static_cast<std::uint16_t>(entries), order);
		for (std::uint32_t i = 0; i < entries; ++i)
		{
			std::uint8_t* field = &block[10 + 12 * i];
			// Tags count up from 50000 so each is distinct, while type, count and offset are the
			// same in every entry.
			WriteU16(field, static_cast<std::uint16_t>(50000 + i), order);
			WriteU16(field + 2, TiffType::kUndefined, order);
			WriteU32(field + 4, valueBytes, order);
			WriteU32(field + 8, valueOffset, order);
		}
		// A zero link ends the chain after this one directory.
		WriteU32(&block[10 + 12 * entries], 0, order);
		return block;
	}

	namespace
	{
		// Copied over the start of the maker note so MakerNoteOffset can find it; its 13 letters
		// go in without the terminating zero.
		constexpr char kMakerNoteMark[] = "TESTMAKERNOTE";

		// The count is the value's byte length over the type's unit size: one 8-byte rational
		// gives 1, and Text("N") gives 2 ASCII bytes.
		Wendale::ImageIO::TiffEntry Entry(std::uint16_t tag, std::uint16_t type, std::vector<std::uint8_t> value)
		{
			std::size_t const unit = Wendale::ImageIO::TiffTypeSize(type);
			return {tag, type, static_cast<std::uint32_t>(value.size() / unit), std::move(value)};
		}

		// TIFF ASCII counts include the terminating zero, so it is appended here.
		std::vector<std::uint8_t> Text(std::string const& text)
		{
			std::vector<std::uint8_t> bytes(text.begin(), text.end());
			bytes.push_back(0);
			return bytes;
		}
	} // namespace

	// Serialises IFD0 with Exif and GPS subdirectories, marks the maker note, then appends by hand
	// a second directory and a thumbnail of thumbnailBytes bytes; makerNoteBytes of 0 leaves the
	// note out.
	std::vector<std::uint8_t> CameraBlockWithThumbnail(std::size_t makerNoteBytes, std::size_t thumbnailBytes)
	{
		using namespace Wendale::ImageIO;
		ByteOrder const order = ByteOrder::LittleEndian;
		// A rational is two 32-bit words, numerator then denominator, in the block's byte order.
		auto const rational = [&](std::uint32_t n, std::uint32_t d) {
			std::vector<std::uint8_t> bytes(8);
			WriteU32(bytes.data(), n, order);
			WriteU32(bytes.data() + 4, d, order);
			return bytes;
		};
		TiffDirectory ifd0;
		ifd0.entries.push_back(Entry(TiffTag::kMake, TiffType::kAscii, Text("Testmaker")));
		ifd0.entries.push_back(Entry(TiffTag::kModel, TiffType::kAscii, Text("Model 7")));
		// A short's two bytes in little-endian order: {6, 0} is the value 6.
		ifd0.entries.push_back(Entry(TiffTag::kOrientation, TiffType::kShort, {6, 0}));
		ifd0.entries.push_back(Entry(TiffTag::kXResolution, TiffType::kRational, rational(300, 1)));
		ifd0.entries.push_back(Entry(TiffTag::kYResolution, TiffType::kRational, rational(300, 1)));
		ifd0.entries.push_back(Entry(TiffTag::kResolutionUnit, TiffType::kShort, {2, 0}));
		ifd0.entries.push_back(Entry(TiffTag::kDateTime, TiffType::kAscii, Text("2024:05:06 07:08:09")));
		ifd0.entries.push_back(Entry(TiffTag::kArtist, TiffType::kAscii, Text("A. Photographer")));
		ifd0.entries.push_back(Entry(TiffTag::kCopyright, TiffType::kAscii, Text("(c) A. Photographer")));
		TiffDirectory exif;
		exif.entries.push_back(Entry(33437, TiffType::kRational, rational(28, 10)));
		// The 32-byte floor keeps the 13-byte mark and the offset word at note + 16 inside the
		// note, and matches the 32-'m' run MakerNoteOffset falls back to.
		if (makerNoteBytes != 0)
			exif.entries.push_back(Entry(TiffTag::kMakerNote, TiffType::kUndefined,
										 std::vector<std::uint8_t>(std::max<std::size_t>(makerNoteBytes, 32), 'm')));
		TiffDirectory gps;
		gps.entries.push_back(Entry(1, TiffType::kAscii, Text("N")));
		ifd0.subDirectories[TiffTag::kExifIfd] = exif;
		ifd0.subDirectories[TiffTag::kGpsIfd] = gps;
		std::vector<std::uint8_t> block = SerialiseTiffBlock(ifd0, order);

		// the maker note holds, as cameras' notes do, the block offset of its own second half
		std::size_t const note = MakerNoteOffset(block);
		if (makerNoteBytes != 0)
		{
			std::copy(std::begin(kMakerNoteMark), std::end(kMakerNoteMark) - 1, block.begin() + note);
			// The word at note + 16 holds note + 20, the block offset of the bytes just after it;
			// MakerNoteOffsetsHold checks this equality, so a writer that moves the note without
			// adjusting the word fails it.
			WriteU32(&block[note + 16], static_cast<std::uint32_t>(note + 20), order);
		}

		// TIFF offsets are kept even, so a pad byte goes in before the second directory.
		if (block.size() % 2 != 0)
			block.push_back(0);
		std::uint32_t const ifd1 = static_cast<std::uint32_t>(block.size());
		// IFD0's next-directory link follows its count and entries; the count is read at offset 8,
		// where SerialiseTiffBlock's IFD0 is taken to start.
		WriteU32(&block[8 + 2 + 12 * ReadU16(&block[8], order)], ifd1, order);
		// Count, two 12-byte entries and a zero link make 30 bytes, so the thumbnail starts at
		// ifd1 + 30.
		std::vector<std::uint8_t> directory(2 + 2 * 12 + 4, 0);
		WriteU16(directory.data(), 2, order);
		std::uint32_t const thumbnail = ifd1 + static_cast<std::uint32_t>(directory.size());
		// The first entry holds the thumbnail's offset and the second its length, each a single
		// LONG stored inline.
		std::uint16_t const fields[2][2] = {{513, TiffType::kLong}, {514, TiffType::kLong}};
		std::uint32_t const values[2] = {thumbnail, static_cast<std::uint32_t>(thumbnailBytes)};
		for (int i = 0; i < 2; ++i)
		{
			WriteU16(&directory[2 + 12 * i], fields[i][0], order);
			WriteU16(&directory[2 + 12 * i + 2], fields[i][1], order);
			WriteU32(&directory[2 + 12 * i + 4], 1, order);
			WriteU32(&directory[2 + 12 * i + 8], values[i], order);
		}
		block.insert(block.end(), directory.begin(), directory.end());
		// Filler bytes opening with 0xFF 0xD8, the pair AddExifToFile also takes as a JPEG's
		// start; thumbnailBytes must be at least 2.
		std::vector<std::uint8_t> picture(thumbnailBytes, 0x55);
		picture[0] = 0xFF;
		picture[1] = 0xD8;
		block.insert(block.end(), picture.begin(), picture.end());
		return block;
	}

	// Returns the mark's position, otherwise the first run of 32 'm' bytes, otherwise npos; the
	// whole block is searched, so matching bytes earlier in it would be found first.
	std::size_t MakerNoteOffset(std::vector<std::uint8_t> const& block)
	{
		std::string const bytes(block.begin(), block.end());
		std::size_t const marked = bytes.find(kMakerNoteMark);
		if (marked != std::string::npos)
			return marked;
		std::size_t const plain = bytes.find(std::string(32, 'm'));
		return plain;
	}

	// False when no note is found or it is too short to hold the offset word, which is read
	// little-endian whatever the block's order.
	bool MakerNoteOffsetsHold(std::vector<std::uint8_t> const& block)
	{
		std::size_t const note = MakerNoteOffset(block);
		if (note == std::string::npos || note + 20 > block.size())
			return false;
		return Wendale::ImageIO::ReadU32(&block[note + 16], Wendale::ImageIO::ByteOrder::LittleEndian) == note + 20;
	}

	// The byte order that decode returns is dropped; only the data comes back.
	Exiv2::ExifData DecodeExif(std::vector<std::uint8_t> const& block)
	{
		Exiv2::ExifData exif;
		Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size()));
		return exif;
	}

	Exiv2::ExifData ExifOfFile(std::string const& path)
	{
		auto image = Exiv2::ImageFactory::open(path);
		image->readMetadata();
		return image->exifData();
	}

	// A file counts as JPEG only with more than two bytes and the start-of-image pair; anything
	// else goes through exiv2.
	void AddExifToFile(std::string const& path, std::vector<std::uint8_t> const& block)
	{
		std::vector<std::uint8_t> const bytes = ReadBytes(path);
		if (bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
		{
			// a JPEG: the APP1 segment straight after the start of image, as cameras write it
			std::vector<std::uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
			// The six-byte Exif identifier precedes the block, as an APP1 segment (marker 0xE1)
			// carries it.
			payload.insert(payload.end(), block.begin(), block.end());
			InsertJpegSegments(path, 0xE1, {payload});
			return;
		}
		auto image = Exiv2::ImageFactory::open(path);
		// Existing metadata is read first so writeMetadata keeps it; the decoded data is merged
		// key by key, replacing keys the file already has and leaving the rest.
		image->readMetadata();
		Exiv2::ExifData exif;
		// The image takes the block's byte order, so its rewritten Exif keeps that order.
		image->setByteOrder(Exiv2::ExifParser::decode(exif, block.data(), static_cast<std::uint32_t>(block.size())));
		for (auto const& datum : exif)
			image->exifData()[datum.key()] = datum.value();
		image->writeMetadata();
	}

	namespace
	{
		// The packet exiv2 writes for the properties.
		std::string Encoded(Exiv2::XmpData const& xmp)
		{
			std::string packet;
			if (Exiv2::XmpParser::encode(packet, xmp) != 0)
				throw std::runtime_error("exiv2 could not write the XMP packet");
			return packet;
		}

		// Appends numbered steps until at least historyBytes characters exist, then cuts to
		// exactly that many, possibly mid-word; 0 gives an empty string.
		std::string History(std::size_t historyBytes)
		{
			std::string history;
			for (int step = 1; history.size() < historyBytes; ++step)
				history += "step " + std::to_string(step) + ": shadows lifted, noise reduced; ";
			return history.substr(0, historyBytes);
		}

		// exiv2 frees the namespaces registered with it (by the helpers here, or by its parser for
		// each unknown namespace of a packet a test reads with it) only when they are
		// unregistered: they are, as the program ends, so that the leak checker finds none. (Made
		// after exiv2's registry, which its library makes as it is loaded, and so gone before it.)
		struct NamespacesReleasedAtExit
		{
			NamespacesReleasedAtExit() = default;
			NamespacesReleasedAtExit(NamespacesReleasedAtExit const&) = delete;
			NamespacesReleasedAtExit& operator=(NamespacesReleasedAtExit const&) = delete;
			~NamespacesReleasedAtExit() { Exiv2::XmpProperties::unregisterNs(); }
		} const namespacesReleasedAtExit;

		void RegisterNamespace(std::string const& uri, std::string const& prefix)
		{
			Exiv2::XmpProperties::registerNs(uri, prefix);
		}
	} // namespace

	std::string PhotographXmp(std::string const& title, std::size_t historyBytes)
	{
		Exiv2::XmpData xmp;
		// The lang="x-default" prefix is exiv2's text form for one entry of a language-alternative
		// value.
		xmp["Xmp.dc.title"] = "lang=\"x-default\" " + title;
		xmp["Xmp.dc.description"] = "lang=\"x-default\" Boats in the harbour at dusk";
		xmp["Xmp.dc.creator"] = "A. Photographer";
		xmp["Xmp.dc.rights"] = "lang=\"x-default\" (c) A. Photographer";
		xmp["Xmp.xmp.Rating"] = "4";
		xmp["Xmp.xmp.Label"] = "Red";
		// dc.subject is assigned once for each keyword, in this order.
		for (char const* keyword : {"harbour", "dusk", "boats"})
			xmp["Xmp.dc.subject"] = keyword;
		// With historyBytes 0 no History property is written at all.
		if (historyBytes != 0)
			xmp["Xmp.photoshop.History"] = History(historyBytes);
		return Encoded(xmp);
	}

	// Built as raw text rather than through exiv2, with no xpacket wrapper and only the History
	// property, so its size follows historyBytes closely.
	std::string HistoryXmp(std::size_t historyBytes)
	{
		return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
			   "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
			   "<rdf:Description rdf:about=\"\" "
			   "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"><photoshop:History>" +
			   History(historyBytes) + "</photoshop:History></rdf:Description></rdf:RDF></x:xmpmeta>";
	}

	// Starts from PhotographXmp's properties without history and adds HasExtendedXMP holding
	// XmpDigest of the extension text, which ties this main packet to that extension.
	std::string XmpNamingExtension(std::string const& title, std::string const& extension)
	{
		Exiv2::XmpData xmp;
		Exiv2::XmpParser::decode(xmp, PhotographXmp(title, 0));
		// exiv2 accepts a key with the xmpNote prefix only once the prefix is registered;
		// NamespacesReleasedAtExit undoes the registration at exit.
		RegisterNamespace("http://ns.adobe.com/xmp/note/", "xmpNote");
		xmp["Xmp.xmpNote.HasExtendedXMP"] =
			Wendale::ImageIO::XmpDigest(std::vector<std::uint8_t>(extension.begin(), extension.end()));
		return Encoded(xmp);
	}

	// Builds a packet stressed along one chosen dimension, with count setting its size; a title
	// Description always comes first, then the shaped Description.
	std::string XmpOfShape(XmpShape shape, std::size_t count)
	{
		// the prefix bound to the RDF namespace, and the node element of the properties
		std::string const rdf = shape == XmpShape::LongRdfPrefix ? "r" + std::string(9 * 1024, 'd') : "rdf";
		// LongRdfPrefix replaces rdf everywhere with 'r' and 9216 'd' characters; LongNodeName
		// uses an element name of 2 + 61440 characters.
		std::string const node =
			shape == XmpShape::LongNodeName ? "e:" + std::string(60 * 1024, 'N') : rdf + ":Description";
		// For attribute shapes the properties go inside the start tag and the element closes
		// itself.
		bool const attributes = shape == XmpShape::ManyAttributes || shape == XmpShape::ManyNamespacedAttributes;
		// Own-namespace shapes declare an n<i> namespace per property; all other shapes get only
		// the e namespace, set below in place of anything gathered.
		bool const ownNamespaces = shape == XmpShape::ManyNamespaces || shape == XmpShape::ManyNamespacedAttributes;
		std::string declarations, properties;
		if (shape == XmpShape::OneLongValue)
			properties = "<e:long>" + std::string(count, 'x') + "</e:long>";
		if (shape == XmpShape::NestedStructures)
		{
			// count levels of e:n holding a Description open, one leaf goes in, and as many levels
			// close again.
			std::string const open = "<e:n><" + rdf + ":Description>";
			std::string const close = "</" + rdf + ":Description></e:n>";
			properties.reserve(count * (open.size() + close.size()) + 20);
			for (std::size_t i = 0; i < count; ++i)
				properties += open;
			properties += "<e:n>leaf</e:n>";
			for (std::size_t i = 0; i < count; ++i)
				properties += close;
		}
		// OneLongValue and NestedStructures were built above, so this per-index loop skips them.
		for (std::size_t i = 0; i < count && shape != XmpShape::OneLongValue && shape != XmpShape::NestedStructures;
			 ++i)
		{
			std::string const n = std::to_string(i);
			if (shape == XmpShape::ManyNamespaces)
			{
				// Index 3, for instance, adds the declaration xmlns:n3 and the property
				// <n3:p>v3</n3:p>.
				declarations += " xmlns:n" + n + "=\"http://example.com/ns" + n + "/\"";
				properties += "<n" + n + ":p>v" + n + "</n" + n + ":p>";
			}
			else if (shape == XmpShape::ManyNamespacedAttributes)
				properties += " xmlns:n" + n + "=\"http://example.com/ns" + n + "/\" n" + n + ":a=\"" + n + "\"";
			else if (shape == XmpShape::ManyAttributes)
				properties += " e:a" + n + "=\"" + n + "\"";
			else if (shape == XmpShape::SmallProperties)
				properties += "<e:p" + n + "/>";
			else
				properties += "<e:p" + n + ">value " + n + "</e:p" + n + ">";
		}
		if (!ownNamespaces)
			declarations = " xmlns:e=\"http://example.com/e/\"";
		std::string const title = "<" + rdf + ":Description " + rdf +
								  ":about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><" + rdf +
								  ":Alt><" + rdf + ":li xml:lang=\"x-default\">Harbour</" + rdf + ":li></" + rdf +
								  ":Alt></dc:title></" + rdf + ":Description>";
		std::string const description =
			attributes ? "<" + node + " " + rdf + ":about=\"\"" + declarations + properties + "/>"
					   : "<" + node + " " + rdf + ":about=\"\"" + declarations + ">" + properties + "</" + node + ">";
		// The begin attribute carries the UTF-8 byte order mark that XmpInUtf16 looks for.
		return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
			   "xmlns:x=\"adobe:ns:meta/\"><" +
			   rdf + ":RDF xmlns:" + rdf + "=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" + title + description +
			   "</" + rdf + ":RDF></x:xmpmeta><?xpacket end=\"w\"?>";
	}

	// Widens each byte with a following zero byte after a leading FF FE mark, and turns each UTF-8
	// mark inside into FF FE; "a" becomes FF FE 61 00.
	std::string XmpInUtf16(std::string const& packet)
	{
		std::string utf16("\xFF\xFE", 2);
		utf16.reserve(2 * packet.size() + 2);
		for (std::size_t at = 0; at < packet.size(); ++at)
			if (packet.compare(at, 3, "\xEF\xBB\xBF") == 0)
			{
				utf16 += {'\xFF', '\xFE'};
				// Skips the mark's other two bytes.
				at += 2;
			}
			else
				utf16 += {packet[at], '\0'};
		return utf16;
	}

	std::vector<std::uint8_t> PhotographIptc()
	{
		Exiv2::IptcData iptc;
		iptc["Iptc.Application2.Caption"] = "Boats in the harbour at dusk";
		for (char const* keyword : {"harbour", "dusk", "boats"})
		{
			Exiv2::StringValue value(keyword);
			// Each keyword is added as its own record, since assigning through operator[] would
			// reuse one datum.
			iptc.add(Exiv2::IptcKey("Iptc.Application2.Keywords"), &value);
		}
		iptc["Iptc.Application2.Byline"] = "A. Photographer";
		iptc["Iptc.Application2.Copyright"] = "(c) A. Photographer";
		Exiv2::DataBuf const records = Exiv2::IptcParser::encode(iptc);
		return std::vector<std::uint8_t>(records.pData_, records.pData_ + records.size_);
	}

	// An empty xmp or iptc argument leaves that kind of metadata as the file has it.
	void AddXmpAndIptcToFile(std::string const& path, std::string const& xmp, std::vector<std::uint8_t> const& iptc)
	{
		auto image = Exiv2::ImageFactory::open(path);
		image->readMetadata();
		if (!xmp.empty())
		{
			image->setXmpPacket(xmp);
			// With true, exiv2 writes the packet string as given instead of re-encoding parsed
			// properties.
			image->writeXmpFromPacket(true);
		}
		if (!iptc.empty())
		{
			Exiv2::IptcData records;
			Exiv2::IptcParser::decode(records, iptc.data(), static_cast<std::uint32_t>(iptc.size()));
			// The decoded records replace the file's whole IPTC set.
			image->setIptcData(records);
		}
		image->writeMetadata();
	}

	// Each argument is pasted verbatim: descriptions after the first Description, rdfAttributes
	// into the rdf:RDF start tag and metaAttributes into x:xmpmeta's, so attribute text must bring
	// its own leading space.
	std::string XmpWithTitleAndRating(std::string const& descriptions, std::string const& rdfAttributes,
									  std::string const& metaAttributes)
	{
		return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
			   "xmlns:x=\"adobe:ns:meta/\"" +
			   metaAttributes + "><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"" + rdfAttributes +
			   "><rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
			   "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"><dc:title><rdf:Alt><rdf:li "
			   "xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title></rdf:Description>" +
			   descriptions + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
	}

	// One key=value line per datum, in container order, so metadata can be compared as text.
	std::vector<std::string> Lines(Exiv2::XmpData const& xmp)
	{
		std::vector<std::string> lines;
		for (Exiv2::Xmpdatum const& datum : xmp)
			lines.push_back(datum.key() + "=" + datum.toString());
		return lines;
	}

	std::vector<std::string> Lines(Exiv2::IptcData const& iptc)
	{
		std::vector<std::string> lines;
		for (Exiv2::Iptcdatum const& datum : iptc)
			lines.push_back(datum.key() + "=" + datum.toString());
		return lines;
	}

	// Assembles a version 2 display profile byte by byte, every integer big-endian: a 128-byte
	// header, a 17-entry tag table, each tag's data at its listed offset, and one tone curve
	// shared by rTRC, gTRC and bTRC.
	std::vector<std::uint8_t> WidelyUsedSrgbProfile()
	{
		std::vector<std::uint8_t> profile;
		auto const put32 = [&](std::uint32_t v) {
			for (int i = 0; i < 4; ++i)
				profile.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
		};
		auto const put = [&](std::string const& bytes) { profile.insert(profile.end(), bytes.begin(), bytes.end()); };
		auto const zeros = [&](std::size_t count) { profile.resize(profile.size() + count, 0); };
		// the header: its size, CMM, version, class, spaces, date, signature, platform, maker,
		// model, D50 illuminant and creator
		put32(3144);
		put("Lino");
		put32(0x02100000);
		put("mntrRGB XYZ ");
		for (std::uint32_t const field : {0x07CE0002u, 0x00090006u, 0x00310000u})
			put32(field);
		put("acspMSFT");
		zeros(4);
		put("IEC sRGB");
		zeros(12); // attributes, perceptual intent
		for (std::uint32_t const field : {0x0000F6D6u, 0x00010000u, 0x0000D32Du})
			put32(field);
		put("HP  ");
		// These 44 zeros bring the header to 128 bytes, where the tag table starts.
		zeros(44);
		// the tag table: the three curves share one
		struct Tag
		{
			char const* signature;
			std::uint32_t offset, size;
		};
		Tag const tags[] = {{"cprt", 336, 51},   {"desc", 388, 108}, {"wtpt", 496, 20},    {"bkpt", 516, 20},
							{"rXYZ", 536, 20},   {"gXYZ", 556, 20},  {"bXYZ", 576, 20},    {"dmnd", 596, 112},
							{"dmdd", 708, 136},  {"vued", 844, 134}, {"view", 980, 36},    {"lumi", 1016, 20},
							{"meas", 1036, 36},  {"tech", 1072, 12}, {"rTRC", 1084, 2060}, {"gTRC", 1084, 2060},
							{"bTRC", 1084, 2060}};
		// The table takes 4 + 17 × 12 = 208 bytes and ends at 336, the first tag's offset.
		put32(17);
		for (Tag const& tag : tags)
		{
			put(tag.signature);
			put32(tag.offset);
			put32(tag.size);
		}
		// the tags' data, each padded to its next
		auto const padTo = [&](std::size_t offset) { profile.resize(offset, 0); };
		auto const xyz = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
			put("XYZ ");
			zeros(4);
			for (std::uint32_t const value : {x, y, z})
				put32(value);
		};
		// a description of version 2: its ASCII text, no Unicode text, and the text again as
		// ScriptCode (in a field of 67 bytes)
		auto const description = [&](std::string const& text) {
			// Type, reserved and count take 12 bytes, then the text and its zero, then 78 bytes
			// for the Unicode and ScriptCode fields; 17 characters give 12 + 18 + 78 = 108, from
			// 388 to 496, as the table lists.
			std::size_t const start = profile.size();
			put("desc");
			zeros(4);
			put32(static_cast<std::uint32_t>(text.size() + 1));
			put(text);
			zeros(1 + 10); // its end; the Unicode language, length and the ScriptCode code
			profile.push_back(static_cast<std::uint8_t>(text.size() + 1));
			put(text);
			padTo(start + 12 + text.size() + 1 + 78);
		};
		put("text");
		zeros(4);
		put("Copyright (c) 1998 Hewlett-Packard Company");
		padTo(388);
		description("sRGB IEC61966-2.1");
		xyz(0x0000F351, 0x00010000, 0x000116CC); // the media white point
		// Each XYZ tag is 20 bytes, type, reserved and three s15Fixed16 values; the five here run
		// from 496 to 596.
		xyz(0, 0, 0);
		xyz(0x00006FA2, 0x000038F5, 0x00000390);
		xyz(0x00006299, 0x0000B785, 0x000018DA);
		xyz(0x000024A0, 0x00000F84, 0x0000B6CF);
		description("IEC http://www.iec.ch");
		description("IEC 61966-2.1 Default RGB colour space - sRGB");
		description("Reference Viewing Condition in IEC61966-2.1");
		// The last description ends at 978; two zero bytes reach the view tag at 980.
		padTo(980);
		put("view");
		zeros(4);
		for (std::uint32_t const field :
			 {0x0013A4FEu, 0x00145F2Eu, 0x0010CF14u, 0x0003EDCCu, 0x0004130Bu, 0x00035C9Eu, 0x00000001u})
			put32(field);
		xyz(0x004C0956, 0x00500000, 0x00571FE7); // the luminance
		put("meas");
		zeros(4);
		put32(1);
		zeros(16);
		for (std::uint32_t const field : {0x0000028Fu, 0x00000002u})
			put32(field);
		put("sig ");
		zeros(4);
		put("CRT ");
		// the sRGB curve in 1024 steps
		put("curv");
		zeros(4);
		put32(1024);
		for (int i = 0; i < 1024; ++i)
		{
			double const v = i / 1023.0;
			// The standard sRGB decoding, linear up to 0.04045 and power 2.4 above; i = 10 gives v
			// ≈ 0.00978, linear ≈ 0.000757 and step 50, while i = 1023 gives 65535.
			double const linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
			auto const step = static_cast<std::uint32_t>(std::floor(65535 * linear + 0.5));
			profile.push_back(static_cast<std::uint8_t>(step >> 8));
			profile.push_back(static_cast<std::uint8_t>(step & 0xFF));
		}
		return profile;
	}

	// colourSpace must point at four characters, copied without any terminator.
	std::vector<std::uint8_t> MinimalIccProfile(char const colourSpace[4])
	{
		// with a copyright text long enough that the compressed profile is not implausibly short
		std::vector<std::uint8_t> profile(420, 0);
		auto const put32 = [&](std::size_t at, std::uint32_t v) {
			for (int i = 0; i < 4; ++i)
				profile[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
		};
		auto const put4 = [&](std::size_t at, char const* text) { std::copy(text, text + 4, profile.begin() + at); };
		put32(0, 420);
		put32(8, 0x02100000); // version 2.1
		put4(12, "mntr");
		put4(16, colourSpace);
		put4(20, "XYZ ");
		put4(36, "acsp");
		put32(68, 0x0000F6D6); // D50 illuminant
		put32(72, 0x00010000);
		put32(76, 0x0000D32D);
		// Two tags follow: wtpt at 156 for 20 bytes and cprt at 176 for 244, which ends exactly at
		// 420.
		put32(128, 2); // the media white point and a copyright text
		put4(132, "wtpt");
		put32(136, 156);
		put32(140, 20);
		put4(144, "cprt");
		put32(148, 176);
		put32(152, 244);
		put4(156, "XYZ ");
		put32(164, 0x0000F6D6);
		put32(168, 0x00010000);
		put32(172, 0x0000D32D);
		put4(176, "text");
		std::uint32_t state = 7;
		// The text starts at 184 after type and reserved bytes; 184 to 418 get seeded
		// pseudo-random characters from '!' to 'z', which resist compression, and byte 419 stays 0
		// as the terminator.
		for (std::size_t i = 184; i < 419; ++i)
		{
			state = state * 1103515245u + 12345u;
			profile[i] = static_cast<std::uint8_t>('!' + (state >> 16) % 90);
		}
		return profile;
	}

	// layout.mode goes to TIFFOpen, planar and compression straight into their tags, and tiled
	// picks 16 × 16 tiles over 4-row strips.
	void WriteTiffWithLibtiff(std::string const& path, Wendale::ImageIO::HostImage const& image,
							  TiffLayout const& layout)
	{
		TIFF* tiff = TIFFOpen(path.c_str(), layout.mode);
		if (tiff == nullptr)
			throw std::runtime_error("cannot write " + path);
		int const channels = image.Channels();
		std::size_t const bytes = image.BytesPerSample();
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.Width());
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.Height());
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, image.BitDepth());
		// Three or more channels are written as RGB, fewer as grey.
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
		if (image.HasAlpha())
		{
			std::uint16_t const extra[] = {EXTRASAMPLE_UNASSALPHA};
			TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
		}
		// file values: 16-bit host values scaled up
		std::vector<std::uint8_t> file(image.RowBytes() * image.Height());
		// The copy lets 16-bit samples move to file scale without changing the caller's image.
		std::copy(image.Bytes(), image.Bytes() + file.size(), file.begin());
		if (image.BitDepth() == 16)
		{
			auto* samples = reinterpret_cast<std::uint16_t*>(file.data());
			for (std::size_t i = 0; i < image.SampleCount(); ++i)
				samples[i] = Wendale::ImageIO::HostToFile16(samples[i]);
		}
		// Rows are treated as packed, Width × channels × bytes apart.
		auto const sampleAt = [&](int x, int y, int c) {
			return file.data() + ((std::size_t(y) * image.Width() + x) * channels + c) * bytes;
		};
		if (layout.tiled)
		{
			TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
			TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
			// TIFFTileSize is read only after the tile size is set, so the buffer holds one full
			// tile.
			std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
			for (int ty = 0; ty < image.Height(); ty += 16)
				for (int tx = 0; tx < image.Width(); tx += 16)
				{
					// Edge tiles are zero filled first; a 20 × 20 image gives four tiles, the one
					// at (16, 16) holding 4 × 4 real pixels.
					std::fill(tile.begin(), tile.end(), 0);
					for (int y = ty; y < std::min(ty + 16, image.Height()); ++y)
						for (int x = tx; x < std::min(tx + 16, image.Width()); ++x)
							std::copy(sampleAt(x, y, 0), sampleAt(x, y, 0) + channels * bytes,
									  tile.begin() + ((y - ty) * 16 + (x - tx)) * channels * bytes);
					TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0);
				}
		}
		else if (layout.planar == PLANARCONFIG_SEPARATE)
		{
			TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
			std::vector<std::uint8_t> row(image.Width() * bytes);
			// The channel loop is outermost, so each plane's rows are all written before the next
			// plane's.
			for (int c = 0; c < channels; ++c)
				for (int y = 0; y < image.Height(); ++y)
				{
					for (int x = 0; x < image.Width(); ++x)
						std::copy(sampleAt(x, y, c), sampleAt(x, y, c) + bytes, row.begin() + x * bytes);
					TIFFWriteScanline(tiff, row.data(), y, c);
				}
		}
		else
		{
			TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
			// Chunky rows are already contiguous in file, so each goes to libtiff without copying.
			for (int y = 0; y < image.Height(); ++y)
				TIFFWriteScanline(tiff, sampleAt(0, y, 0), y, 0);
		}
		// TIFFClose writes the directory and flushes; without it the file would be incomplete.
		TIFFClose(tiff);
	}

	std::vector<std::uint8_t> ReadBytes(std::string const& path)
	{
		std::ifstream in(path, std::ios::binary);
		// A file that cannot be opened yields an empty vector.
		return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
	}

	void WriteBytes(std::string const& path, std::vector<std::uint8_t> const& bytes)
	{
		// Any existing contents are truncated before writing.
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
	}

} // namespace Wendale::TestSupport
