// Files that declare an image in their header and then end: the data a damaged
// download or a hostile file holds; and the metadata layouts cameras and other
// programs write that the host must take apart. Made here, byte by byte or with the
// codec libraries, so that any declared size costs a few hundred bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tiffio.h>

#include "HostImage.h"
#include "TiffStructure.h"

namespace Wendale::TestSupport
{

	// A PNG of 1 to 4 channels at 8 or 16 bits: signature, header chunk and the first bytes
	// of an image data chunk that claims more.
	std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, int channels, int bitDepth);

	// A classic TIFF of 1 or 3 channels at 8 or 16 bits, uncompressed, whose one strip lies
	// past the end of the file.
	std::vector<std::uint8_t> HeaderOnlyTiff(std::uint32_t width, std::uint32_t height, int channels, int bitDepth);

	// An 8-bit RGB JPEG (progressive or baseline) whose data end right after the header of
	// its first scan.
	std::vector<std::uint8_t> HeaderOnlyJpeg(std::uint16_t width, std::uint16_t height, bool progressive);

	// An interlaced (Adam7) 8-bit PNG of the image's samples, as other programs write them.
	void WriteInterlacedPng(std::string const& path, Wendale::ImageIO::HostImage const& image);

	// A complete baseline JPEG stream of a grey gradient, as a camera's preview is one.
	std::vector<std::uint8_t> SmallJpeg(int width, int height);

	// Where cameras keep a preview of the picture in their EXIF block, beside the thumbnail.
	enum class PreviewLayout {
		NoteHeader, // the maker note starts with the preview's offset in it and its length (older compacts)
		ValueAfterTheNote, // an entry of the note's own directory whose value lies after the note, its
		// offset counted from the block (big-endian)
		PreviewDirectory, // a directory of the note's own, under a TIFF header inside the note, giving
		// the preview's start and length (a "PreviewIFD")
		NotAPicture, // bytes that start as a JPEG stream does and are none
	};

	struct BlockWithPreview
	{
		std::vector<std::uint8_t> block; // Make, Model, and an Exif directory with FNumber and the note
		std::size_t previewOffset = 0; // where the preview's bytes are in the block
		std::size_t previewBytes = 0;
	};

	// A camera's EXIF block holding `preview` the way `layout` says, without a thumbnail.
	BlockWithPreview CameraBlockWithPreview(PreviewLayout layout, std::vector<std::uint8_t> const& preview);

	// The tags some cameras write into IFD0 beside Make and Model: the Windows XP texts
	// (XPTitle, XPComment, XPAuthor, XPKeywords, XPSubject as UTF-16 bytes), Exif tags
	// (ExposureMode, WhiteBalance, FocalLengthIn35mmFormat, Contrast, Saturation,
	// Sharpness), a resolution of 2997/10 per inch, and YCbCrPositioning, which describes
	// the JPEG's own samples.
	std::vector<Wendale::ImageIO::TiffEntry> CameraIfd0Tags(Wendale::ImageIO::ByteOrder order);

	// A TIFF file (8-bit grey, 8x8) of `pages` pages, each a directory of its own.
	void WriteMultiPageTiff(std::string const& path, int pages);
	// A TIFF file (8-bit grey, 8x8) of a directory for each NewSubfileType given (FILETYPE_PAGE,
	// FILETYPE_REDUCEDIMAGE, ...), in that order.
	void WriteTiffDirectories(std::string const& path, std::vector<std::uint32_t> const& subfileTypes);

	// The form of a TIFF file or EXIF block, by its header: classic or BigTIFF, and its byte order.
	Wendale::ImageIO::TiffForm TiffFormOf(std::vector<std::uint8_t> const& file);

	// The field of the entry `tag` (12 bytes; 20 in a BigTIFF) in the directory at `directory`
	// of a TIFF file (in the file's byte order); std::logic_error when the directory has none.
	std::uint8_t* TiffFieldOf(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint16_t tag);

	// That field, to read and change in the file's form: its type, its count of values, and the
	// word after the count that holds its value in place or the value's offset.
	class TiffFieldIn
	{
	public:
		TiffFieldIn(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint16_t tag);
		std::uint16_t Type() const;
		std::uint64_t Count() const;
		std::uint64_t Word() const;
		void SetTag(std::uint16_t tag);
		void SetType(std::uint16_t type);
		void SetCount(std::uint64_t count);
		void SetWord(std::uint64_t word);

	private:
		std::uint8_t* _field;
		Wendale::ImageIO::TiffForm _form;
	};

	// Writes with libtiff (opened in `mode`: "w8" for a BigTIFF) an uncompressed TIFF file of
	// `height` rows of `width` pixels, grey or RGB (`samplesPerPixel` 1 or 3) of `bitsPerSample`
	// bits, in strips of `rowsPerStrip` rows (libtiff's usual size for 0), row y's samples at
	// row(y), with the tags `setTags` sets besides; false when it cannot be written.
	bool WriteTiffRows(std::string const& path, std::uint32_t width, std::uint32_t height, int samplesPerPixel,
					   int bitsPerSample, std::uint32_t rowsPerStrip,
					   std::function<void const*(std::uint32_t)> const& row, char const* mode = "w",
					   std::function<void(TIFF*)> const& setTags = {});

	// A little-endian TIFF file (a BigTIFF where `big`) of 64 x 64 grey 8-bit pictures, each in
	// one strip of 4,096 bytes (the first one's in one tile where `tiled`) laid out before the
	// directories, in 8-byte numbers in a BigTIFF: the first directory's, which also holds the
	// entries and sub-directories of `ifd0`, and with `second` another one: a page or a
	// thumbnail (a reduced image the first directory's link leads to), a reduced image in a
	// SubIFD (tag 330) of the first directory or of its Exif directory, or a thumbnail
	// (JPEGInterchangeFormat and its length) or strips that the Exif directory names; and where
	// its first directory, its strips and the second picture's own directory (a page's, a
	// thumbnail's or a SubIFD's) are.
	enum class SecondPicture { None, Page, Thumbnail, SubIfd, ExifSubIfd, ExifThumbnail, ExifStrips };
	struct TiffOfPictures
	{
		std::vector<std::uint8_t> bytes;
		std::uint64_t ifd0 = 0;
		std::vector<std::uint64_t> strips;
		std::uint64_t second = 0;
	};
	TiffOfPictures GreyTiffOfPictures(Wendale::ImageIO::TiffDirectory const& ifd0, SecondPicture second,
									  bool big = false, bool tiled = false);

	// Lays out the directory (as GreyTiffOfPictures lays out its own) at the end of a TIFF file,
	// at an even offset, in the file's form, linked to the directory at `link` (0: none), and
	// answers where it is; and points the link of the directory at `directory` to `link`.
	std::uint64_t AppendTiffDirectory(std::vector<std::uint8_t>& file, Wendale::ImageIO::TiffDirectory const& directory,
									  std::uint64_t link = 0);
	void SetTiffLink(std::vector<std::uint8_t>& file, std::uint64_t directory, std::uint64_t link);

	// A little-endian TIFF file (a BigTIFF where `big`) of `pages` pages of 8 x 8 grey pixels in
	// one strip, each with one SubIFD of such a picture whose RowsPerStrip is an SLONG; the first
	// page has an ImageDescription, "The first of <pages> pages".
	std::vector<std::uint8_t> TiffOfPagesWithSubIfds(std::size_t pages, bool big);

	// Points the value of IFD0's entry `tag` of a classic TIFF file past the file's end.
	void MoveTiffValuePastTheEnd(std::vector<std::uint8_t>& file, std::uint16_t tag);

	// A compact camera's EXIF block as one maker lays it out (big-endian): Make, Model, an
	// Exif directory with FNumber and a maker note with a TIFF header of its own (its offsets
	// counted from there) whose Quality value ("FINE") lies after the thumbnail, which IFD1
	// describes; and where the thumbnail's bytes are.
	struct BlockWithThumbnail
	{
		std::vector<std::uint8_t> block;
		std::size_t thumbnailOffset = 0;
		std::size_t thumbnailBytes = 0;
	};
	BlockWithThumbnail CompactCameraBlock();

	// The payloads of the APP1 segments of XMP in a JPEG file: the packet, and the extension
	// in pieces of `pieceBytes`, each with the extension's digest, length and its offset.
	std::vector<std::vector<std::uint8_t>> XmpSegments(std::string const& packet, std::string const& extension,
													   std::size_t pieceBytes);

	// A block of Photoshop image resources as an editor writes it into a JPEG's APP13 segment:
	// its resolution, the IPTC records and, if asked, a thumbnail of the picture.
	std::vector<std::uint8_t> PhotoshopBlock(std::vector<std::uint8_t> const& iptc, bool withThumbnail);

	// JPEG segments of `marker` (0xE1 for APP1, ...) put into a JPEG file right after its
	// start of image, in the order given; and the payloads of a file's segments of `marker`
	// before its first scan, in the file's order.
	void InsertJpegSegments(std::string const& path, std::uint8_t marker,
							std::vector<std::vector<std::uint8_t>> const& payloads);
	std::vector<std::vector<std::uint8_t>> JpegSegmentPayloads(std::string const& path, std::uint8_t marker);

	// A PNG chunk of `type` holding `data` put into a PNG file right after its header; and the
	// data of an iTXt chunk holding an XMP packet uncompressed, as it is, or deflated.
	void InsertPngChunk(std::string const& path, char const type[5], std::vector<std::uint8_t> const& data);
	// The bytes of such a chunk (its length, type, data and checksum), added to `bytes`; and
	// bytes (chunks one after another) put into a PNG file right after its header.
	void PutPngChunk(std::vector<std::uint8_t>& bytes, char const type[5], std::vector<std::uint8_t> const& data);
	void InsertAfterPngHeader(std::string const& path, std::vector<std::uint8_t> const& chunks);
	std::vector<std::uint8_t> XmpTextChunkData(std::string const& packet, bool compressed = false);

	// A little-endian TIFF file of the image written by libtiff with the XMP packet (tag 700),
	// the IPTC records (33723, as UNDEFINED bytes, as libtiff writes them) and the Photoshop
	// resources (34377) given, each left out when empty.
	void WriteTiffWithMetadata(std::string const& path, Wendale::ImageIO::HostImage const& image,
							   std::string const& xmp, std::vector<std::uint8_t> const& iptc,
							   std::vector<std::uint8_t> const& resources);

	// A TIFF file of the 8-bit image written by libtiff in `mode` ("wl", or "w8" for a BigTIFF)
	// as a raw converter writes a camera's photograph: its first directory's own tags (Make,
	// Model, Orientation 6, Artist, Copyright, ImageDescription, DateTime, Software, the
	// resolution), the XMP packet and ICC profile given, PhotographIptc's records in tag 33723
	// and in the Photoshop resources, an Exif directory (FNumber, ExposureTime,
	// DateTimeOriginal, UserComment) and a GPS directory (the latitude).
	void WriteCameraTiff(std::string const& path, char const* mode, Wendale::ImageIO::HostImage const& image,
						 std::string const& xmp, std::vector<std::uint8_t> const& icc);

} // namespace Wendale::TestSupport
