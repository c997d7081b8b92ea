#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PrintResolution.h"

namespace Wendale::ImageIO
{

	// IPTC records (the IIM datasets of captions, keywords, credits: each a 0x1C mark, its
	// record and dataset numbers, its length and its value) and the block of Photoshop image
	// resources that holds them in JPEG files (APP13 "Photoshop 3.0") and beside them in TIFF
	// files (tag 34377; the records alone in tag 33723). A block is a run of resources, each a
	// signature ("8BIM"), a 16-bit id, a name padded to an even length, a 32-bit size and the
	// data padded to an even length; resource 0x0404 holds the IPTC records.

	// What a JPEG's APP13 segment of the block starts with: "Photoshop 3.0" and a NUL.
	constexpr char kPhotoshopSegmentPrefix[] = "Photoshop 3.0";

	struct PhotoshopMetadata
	{
		std::vector<std::uint8_t> resources;
		std::vector<std::uint8_t> iptc;
	};

	// What an image read from `path` carries of its resource block: the block without the
	// thumbnails it holds (pictures of the unfiltered image), every other resource as it was,
	// and the IPTC records of its 0x0404 resources. A damaged block is left out, damaged
	// records (and their resources) too, each with one warning line naming `path`.
	PhotoshopMetadata ReadablePhotoshopResources(std::vector<std::uint8_t> const& block, std::string const& path);

	// What an image read from a JPEG file at `path` carries of the resource block its APP13
	// segments hold (`parts`: their payloads after kPhotoshopSegmentPrefix, in the file's
	// order), as ReadablePhotoshopResources reads a block. A block larger than a segment
	// continues in the next; a segment that begins with a resource where the block before it
	// ends whole begins a block of its own, as a program that adds its resources in a
	// segment of their own writes it. Of several blocks, the first's resources are kept and
	// those of the others that it lacks: a resource given again is left out, without a word
	// where it holds the same (a block copied twice), else with one warning line counting the
	// resources given with other values, each once. Blocks of
	// more than kLargestMetadataBytes together are left out with a warning line.
	PhotoshopMetadata ReadableJpegPhotoshopResources(std::vector<std::vector<std::uint8_t>> const& parts,
													 std::string const& path);

	// The records an image read from `path` carries: up to the end of the last one (the zeros
	// that pad them to a TIFF value's length dropped); empty, with a warning line, when they
	// are damaged.
	std::vector<std::uint8_t> ReadableIptc(std::vector<std::uint8_t> const& records, std::string const& path);

	// What a TIFF file's tag 33723 read from `path` carries, as ReadableIptcOrResources reads
	// it, also where it holds a JPEG's whole APP13 segment (kPhotoshopSegmentPrefix and the
	// block), as some programs copy it there: of a block cut short (a writer that took its
	// length for a count of LONGs keeps a quarter of it) the resources before the cut, with a
	// warning line; a few bytes past the last resource, which pad it to whole LONGs, are no
	// damage.
	PhotoshopMetadata ReadableIptcTag(std::vector<std::uint8_t> const& held, std::string const& path);

	// What a TIFF file's tags 33723 (`held`, as ReadableIptcTag reads it) and 34377 (`block`,
	// the resource block) read from `path` carry together: the block as
	// ReadablePhotoshopResources reads it, and the records of the tag. Damaged records in the
	// tag beside those of the block are the block's, with a warning line (a writer that took
	// their length for a count of LONGs keeps a quarter of them there); records the two hold
	// differently are made to agree (AgreeingIptc), with a warning line; the block's IPTC
	// digest, where it named the tag's records, names them as trimmed; a block in the tag
	// gives the resources where `block` holds none.
	PhotoshopMetadata ReadableIptcAndResourceTags(std::vector<std::uint8_t> const& held,
												  std::vector<std::uint8_t> const& block, std::string const& path);

	// Why bare records as a TIFF file's tag 33723 holds them cannot be read; "" when they can,
	// and for a resource block or a Photoshop segment, which ReadableIptcTag reads.
	std::string IptcTagDamage(std::vector<std::uint8_t> const& held);

	// Of IPTC records that disagree, those of a TIFF file's tag 33723 (`tagRecords`) and those
	// of its resource block (`fromBlock`, as ReadablePhotoshopResources gives it), the ones
	// the block's IPTCDigest resource (0x0425, their MD5) names, else the tag's; the block
	// then holds them in place of its own, so that every output carries the same.
	// `tagKept` says which were taken.
	PhotoshopMetadata AgreeingIptc(PhotoshopMetadata fromBlock, std::vector<std::uint8_t> tagRecords, bool& tagKept);

	// The block with its IPTCDigest resource (0x0425) made that of `written`, the records as
	// a file holds them (a TIFF file's tag 33723 pads them to whole LONGs, and readers take the
	// digest of what it holds), where it was that of `records`, the records themselves; the
	// block as it is where it has no such resource or it was not current.
	std::vector<std::uint8_t> WithIptcDigestOf(std::vector<std::uint8_t> resources,
											   std::vector<std::uint8_t> const& records,
											   std::vector<std::uint8_t> const& written);

	// The resource block an output holds (a JPEG's APP13 segments, a PNG's raw profile): `resources`
	// with `iptc` as its IPTC records, in place of those it held (at the place of the first
	// resource that held them) or added at its end; without them when `iptc` is empty.
	std::vector<std::uint8_t> ResourcesForOutput(std::vector<std::uint8_t> const& resources,
												 std::vector<std::uint8_t> const& iptc);

	// What bytes holding IPTC records carry where a file may hold the records alone or a
	// resource block holding them (as different writers fill a PNG's "Raw profile type iptc"):
	// the records, and a block's other resources as ReadablePhotoshopResources reads them
	// (none when it holds nothing but the records).
	PhotoshopMetadata ReadableIptcOrResources(std::vector<std::uint8_t> const& bytes, std::string const& path);

	// The block with its ResolutionInfo resources (0x03ED: the resolution across and down in
	// pixels per inch, each with the unit it is shown in) stating `resolution`, their other
	// fields as they were: readers that take the print resolution from there read what the
	// output states in its own place. The block as it is for no resolution, or one without a
	// unit.
	std::vector<std::uint8_t> WithResolution(std::vector<std::uint8_t> resources,
											 std::optional<PrintResolution> const& resolution);
	// The resolution the block's ResolutionInfo resource states, in pixels per inch; none
	// without one.
	std::optional<PrintResolution> ResolutionInResources(std::vector<std::uint8_t> const& resources);

	// The raw profiles of a PNG file's text chunks (PngMetadataChunks.h): "Raw profile type
	// iptc" holds a resource block of the records alone, "Raw profile type 8bim" the whole
	// resource block.
	constexpr char kIptcProfileKey[] = "Raw profile type iptc";
	constexpr char kPhotoshopProfileKey[] = "Raw profile type 8bim";
	std::string IptcProfileText(std::vector<std::uint8_t> const& iptc);
	std::string PhotoshopProfileText(std::vector<std::uint8_t> const& resources);

} // namespace Wendale::ImageIO
