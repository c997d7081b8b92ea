#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	// XMP packets (titles, ratings, keywords, copyright, captions as XML) as image files hold
	// them: a PNG file in an iTXt chunk, a TIFF file in tag 700, a JPEG file in an APP1 segment
	// and, when they do not fit one, in further APP1 segments holding its extension (extended
	// XMP: the packet names the extension by the MD5 digest of its bytes, and each segment
	// holds a piece of it with the digest, the extension's length and the piece's offset).
	// Packets are carried as the file held them, in whichever Unicode encoding (a PNG file's
	// in UTF-8, as it must be), but for one too large for a JPEG segment, which a JPEG file
	// holds split. Whether one reads as XMP, and its top-level properties, are found in one
	// pass over it (XmpStructure), and a split one is written again from them: time linear in
	// its size. Running out of memory on the way throws std::bad_alloc.

	// The largest packet (or extension) the host carries.
	constexpr std::size_t kLargestXmpBytes = kLargestMetadataBytes;

	// What begins the payload of a JPEG's APP1 segment holding the packet, and of one holding a
	// piece of its extension: each signature with its NUL (which XMP text cannot hold).
	constexpr char kXmpPacketSignature[] = "http://ns.adobe.com/xap/1.0/";
	constexpr char kXmpExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";

	// The packet an image read from `path` carries: the packet itself when it reads as XMP;
	// empty, with a warning line naming `path`, when it does not or is larger than
	// kLargestXmpBytes.
	std::vector<std::uint8_t> ReadableXmpPacket(std::vector<std::uint8_t> packet, std::string const& path);

	struct JpegXmp
	{
		std::vector<std::uint8_t> packet;
		std::vector<std::uint8_t> extension; // empty when the packet names none
	};

	// The XMP of a JPEG file at `path` from the payloads of its APP1 segments, in the file's
	// order (those of other kinds are passed over): the first XMP segment's packet, and the
	// extension it names put together from its pieces. A packet that does not read is left
	// out with its extension; an extension whose pieces do not fit together (missing,
	// overlapping, of other lengths, not matching their digest) or that does not read is left
	// out alone; each with one warning line. Pieces that do not fall inside the length they
	// declare, and pieces holding nothing but their header, are left out with one warning
	// line each kind, the others put together without them. Pieces naming another extension
	// are not the packet's and are passed over. (The packet keeps the name of an extension
	// left out: the writers below drop it.) The payloads are given up as the extension is put
	// together, before it is read.
	JpegXmp XmpFromJpegSegments(std::vector<std::vector<std::uint8_t>> app1, std::string const& path);

	// The payloads of the APP1 segments that hold the XMP in a JPEG file at `path`: the packet
	// and the pieces of its extension. A packet too large for one segment (its extension
	// joined to it) is split: a packet that fits one, holding as many of its properties as
	// fit, names an extension holding the others, both written again compactly. The largest
	// top-level properties (long histories, document ancestors, raw-development settings)
	// move to the extension first, each whole (those of a typed node, which readers refuse
	// in the packet, before them), and those readers look for first (title, rating, keywords,
	// copyright, captions) last of all, so that readers that take no extension still find
	// them. A packet that cannot be split so goes whole into an extension, named by a packet
	// of its own that holds nothing else. Without an extension, a packet naming one is
	// written without that name. A packet written again is no larger than it was but for its
	// wrapper and the declarations its parts each take (XmpPacketWriter), and a packet split
	// and joined again is split as it was. An extension
	// larger than kLargestXmpBytes (a packet and its extension joined may be) is left out
	// with a warning line, the packet holding what fits of the rest and naming none.
	// The segments are made one at a time as they are written, so that the extension is not
	// held twice.
	class JpegXmpSegments
	{
	public:
		JpegXmpSegments() = default;
		JpegXmpSegments(std::vector<std::uint8_t> standard, std::vector<std::uint8_t> extension);

		std::size_t Count() const;
		// The payload of segment `index` (of Count()): the packet, then the extension's pieces.
		std::vector<std::uint8_t> Segment(std::size_t index) const;

	private:
		std::vector<std::uint8_t> _standard; // empty when there is no XMP
		std::vector<std::uint8_t> _extension;
		std::string _digest; // the extension's
	};
	JpegXmpSegments JpegSegmentsForXmp(std::vector<std::uint8_t> const& packet,
									   std::vector<std::uint8_t> const& extension, std::string const& path);

	// The XMP as one packet, for a PNG or TIFF file at `path`: the packet when it has no
	// extension; the extension when the packet holds nothing but its name; otherwise both
	// read and written again as one packet (the extension left out, with a warning, if that
	// fails). A packet naming an extension it is not joined to is written without that name.
	std::vector<std::uint8_t> XmpAsOnePacket(std::vector<std::uint8_t> const& packet,
											 std::vector<std::uint8_t> const& extension, std::string const& path);

	// The top-level properties of `packet` that `other` holds none of (by namespace and local
	// name), each once, named as `packet` writes it ("dc:rights"), in the order it holds them;
	// the name of an extension aside. None when either does not read as XMP.
	std::vector<std::string> XmpPropertiesNotIn(std::vector<std::uint8_t> const& packet,
												std::vector<std::uint8_t> const& other);

	// The MD5 digest of the bytes as extended XMP names it: 32 hexadecimal digits, capitals.
	std::string XmpDigest(std::vector<std::uint8_t> const& bytes);

} // namespace Wendale::ImageIO
