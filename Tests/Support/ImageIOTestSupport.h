#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "HostImage.h"
#include "ImageFileWarnings.h"
#include "TiffStructure.h"

namespace Wendale::TestSupport
{

	// A folder of its own for each test, removed with everything in it afterwards.
	class TemporaryFolder
	{
	public:
		TemporaryFolder();
		~TemporaryFolder();
		std::string Path(std::string const& name) const { return _path + "/" + name; }
		std::vector<std::string> Names() const; // the folder's entries, sorted (FolderNames)

	private:
		std::string _path;
	};

	// The names of a folder's entries, sorted.
	std::vector<std::string> FolderNames(std::string const& folder);

	// Inode flags (FS_IOC_SETFLAGS: FS_APPEND_FL, FS_IMMUTABLE_FL, as chattr sets them) put
	// on files and folders for as long as this lives, and lifted again whatever the test
	// met, so that its folder can be removed. Only root may set them.
	class InodeFlagsSet
	{
	public:
		InodeFlagsSet() = default;
		~InodeFlagsSet();
		InodeFlagsSet(InodeFlagsSet const&) = delete;
		InodeFlagsSet& operator=(InodeFlagsSet const&) = delete;

		// Adds `flags` to the file's or folder's own; false where the file system or the
		// process may not (the test then skips).
		bool Set(std::string const& path, int flags);

	private:
		std::vector<std::pair<std::string, int>> _set;
	};

	// The warning lines the image-file layer gives while this is in scope.
	struct WarningLines
	{
		std::vector<std::string> lines;
		Wendale::ImageIO::ScopedImageFileWarnings scope{[this](std::string const& line) { lines.push_back(line); }};
	};

	// An EXIF block built to multiply itself in memory: IFD0 with `entries` entries of distinct
	// tags (from 50000 up, past 65535 from 0), all naming one value of `valueBytes` bytes after the directory.
	std::vector<std::uint8_t> SharedValueExifBlock(std::uint32_t valueBytes, std::uint32_t entries);

	// A camera's block as the tests lay it out: IFD0 with Make "Testmaker", Model, Orientation 6,
	// DateTime, Artist, Copyright and the resolution; the Exif directory with FNumber 28/10, a
	// maker note of `makerNoteBytes` bytes (none for 0) holding offsets into the block, and a
	// GPS directory; then, linked from IFD0, IFD1 and its thumbnail of `thumbnailBytes`.
	std::vector<std::uint8_t> CameraBlockWithThumbnail(std::size_t makerNoteBytes, std::size_t thumbnailBytes);

	// Where the maker note's bytes are in a block (npos when they are not), and whether the
	// offsets it holds still point at its own bytes.
	std::size_t MakerNoteOffset(std::vector<std::uint8_t> const& block);
	bool MakerNoteOffsetsHold(std::vector<std::uint8_t> const& block);

	// A deterministic image covering the whole sample range, 0 and full scale included.
	Wendale::ImageIO::HostImage PatternImage(int width, int height, int channels, int bitDepth);

	bool SamePixels(Wendale::ImageIO::HostImage const& a, Wendale::ImageIO::HostImage const& b);
	double MeanAbsoluteDifference(Wendale::ImageIO::HostImage const& a, Wendale::ImageIO::HostImage const& b);

	// An EXIF block made by exiv2: Make, Model, FNumber 28/10, focal-plane resolution
	// 2000/1 per centimetre (unit 3 as SHORT), a user comment and a GPS directory.
	std::vector<std::uint8_t> CameraExifBlock(Wendale::ImageIO::ByteOrder order);
	Exiv2::ExifData DecodeExif(std::vector<std::uint8_t> const& block);
	// The EXIF metadata exiv2 finds in a file.
	Exiv2::ExifData ExifOfFile(std::string const& path);
	void AddExifToFile(std::string const& path, std::vector<std::uint8_t> const& block);

	// An XMP packet as a photo manager writes it (exiv2 lays it out): title, description,
	// creator, rights, rating, label and keywords, and `historyBytes` of editing history
	// (none for 0) to make it as large as a test needs. A packet of the history alone,
	// without a packet wrapper, as extensions are written (laid out by hand: any size is
	// quick). And a packet naming `extension` as its extension.
	std::string PhotographXmp(std::string const& title, std::size_t historyBytes);
	std::string HistoryXmp(std::size_t historyBytes);
	std::string XmpNamingExtension(std::string const& title, std::string const& extension);
	// Packets of the shapes that make XMP large, each after a title (dc:title "Harbour"):
	// `count` top-level properties each in a namespace of its own (<nI:p>vI</nI:p>, declared
	// on their rdf:Description as xmlns:nI="http://example.com/nsI/"), all in one namespace
	// (<e:pI>value I</e:pI>), all attributes of one rdf:Description (e:aI="I"), or one
	// property (e:long) whose value is `count` bytes. And others that the reader must take
	// apart with care: attributes of one rdf:Description each in a namespace of its own
	// declared there (xmlns:nI="http://example.com/nsI/" nI:a="I"); properties of the second
	// shape in a typed node element of a 60 KB name (e:NN...N); the same in rdf:RDF and
	// rdf:Description elements whose prefix, bound to the RDF namespace, is 9 KB long; the
	// smallest properties (<e:pI/>, a million in 16 MB); and one property `count` structures
	// deep (<e:n><rdf:Description> nested, 100,000 in 4.6 MB).
	enum class XmpShape {
		ManyNamespaces,
		ManyProperties,
		ManyAttributes,
		OneLongValue,
		ManyNamespacedAttributes,
		LongNodeName,
		LongRdfPrefix,
		SmallProperties,
		NestedStructures
	};
	std::string XmpOfShape(XmpShape shape, std::size_t count);
	// A packet of ASCII text (but for the U+FEFF of its header, as XmpOfShape writes it) in
	// UTF-16, little-endian, after a byte-order mark.
	std::string XmpInUtf16(std::string const& packet);
	// IPTC records as exiv2 writes them: caption, keywords, by-line and copyright notice.
	std::vector<std::uint8_t> PhotographIptc();
	// The XMP packet (as given) and IPTC records written into a PNG or TIFF file by exiv2.
	void AddXmpAndIptcToFile(std::string const& path, std::string const& xmp, std::vector<std::uint8_t> const& iptc);
	// A packet laid out by hand (any size is quick): a description holding the title
	// ("Harbour") and rating (4), then `descriptions`; its rdf:RDF and x:xmpmeta given
	// `rdfAttributes` and `metaAttributes`.
	std::string XmpWithTitleAndRating(std::string const& descriptions, std::string const& rdfAttributes = "",
									  std::string const& metaAttributes = "");
	// exiv2's properties and records, one "key=value" line each, in its order, for comparing.
	std::vector<std::string> Lines(Exiv2::XmpData const& xmp);
	std::vector<std::string> Lines(Exiv2::IptcData const& iptc);

	// A small ICC profile header that libpng accepts for the given colour space ("RGB " or "GRAY").
	std::vector<std::uint8_t> MinimalIccProfile(char const colourSpace[4]);
	// The widely used sRGB profile "sRGB IEC61966-2.1" (3,144 bytes, version 2.1, perceptual,
	// from 1998), byte for byte: cameras and editors embed it, and libpng names it a "known
	// incorrect sRGB profile" (its media white point is D65).
	std::vector<std::uint8_t> WidelyUsedSrgbProfile();

	// TIFF layouts other programs write: byte order, compression, separate planes, tiles.
	struct TiffLayout
	{
		char const* name;
		char const* mode;
		std::uint16_t compression;
		std::uint16_t planar;
		bool tiled;
	};

	void WriteTiffWithLibtiff(std::string const& path, Wendale::ImageIO::HostImage const& image,
							  TiffLayout const& layout);

	std::vector<std::uint8_t> ReadBytes(std::string const& path);
	void WriteBytes(std::string const& path, std::vector<std::uint8_t> const& bytes);

} // namespace Wendale::TestSupport
