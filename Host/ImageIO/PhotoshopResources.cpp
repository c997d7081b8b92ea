/*
 * Reads Photoshop resource blocks and IPTC records from input images and rebuilds them for
 * outputs. Parse splits a block into Resource offsets that every other function uses to find
 * resources by id without copying, and RecordsEnd walks IPTC records to find where they end. The
 * readers return PhotoshopMetadata: the resources outputs keep, with thumbnails left out, plus the
 * validated records. They warn on damage rather than fail. ReadableJpegPhotoshopResources merges
 * several APP13 segments, and the tag readers reconcile records given both in a tag and in a
 * block. ResourcesForOutput, WithIptcDigestOf and WithResolution then edit a kept block for
 * writing.
 */
#include "PhotoshopResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CodecSupport.h"
#include "ImageFileWarnings.h"
#include "PngMetadataChunks.h"
#include "TiffStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		// The id of the resource whose data are IPTC records; a block may hold several, read
		// together as one run of records.
		constexpr std::uint16_t kIptcResource = 0x0404;
		// The thumbnails of Photoshop 4 and of Photoshop 5 and later.
		constexpr std::uint16_t kThumbnailResources[] = {0x0409, 0x040C};
		// The byte each IPTC record starts with; RecordsEnd stops at the first record position
		// holding another byte.
		constexpr std::uint8_t kRecordMark = 0x1C;
		// The resolution across and down in pixels per inch (16.16 fixed-point numbers), each
		// followed by the unit it is shown in and that of the width or height (16 bits each).
		constexpr std::uint16_t kResolutionResource = 0x03ED;
		// Two 32-bit resolutions and four 16-bit units, 4+2+2+4+2+2 bytes; a resolution resource
		// shorter than this is neither read nor written.
		constexpr std::size_t kResolutionBytes = 16;

		// True for an empty tail too, when `from` equals the size; callers pass a `from` no larger
		// than the size.
		bool AllZeros(std::vector<std::uint8_t> const& bytes, std::size_t from)
		{
			return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
							   [](std::uint8_t byte) { return byte == 0; });
		}

		// Offsets of one resource within the vector it was parsed from, valid only for that
		// vector; a resource copied into another block has its offsets rebased.
		struct Resource
		{
			std::uint16_t id;
			std::size_t begin; // its signature
			std::size_t data; // its data, `size` bytes
			std::size_t size;
			std::size_t end; // past its padding
		};

		// Whether a resource's signature is at `at`.
		bool SignatureAt(std::vector<std::uint8_t> const& block, std::size_t at)
		{
			// All four signatures are accepted alike; any other bytes end the run of resources.
			static constexpr char kSignatures[][5] = {"8BIM", "PHUT", "AgHg", "DCSR"};
			return block.size() - at >= 4 &&
				   std::any_of(std::begin(kSignatures), std::end(kSignatures),
							   [&](char const* signature) { return std::memcmp(&block[at], signature, 4) == 0; });
		}

		// Whether a resource starts at `at`, with the room its fixed fields take.
		bool ResourceAt(std::vector<std::uint8_t> const& block, std::size_t at)
		{
			// Signature, id, the shortest name (a length byte plus its pad byte) and the 32-bit
			// size: the 12-byte header of a resource with an empty name.
			return block.size() - at >= 4 + 2 + 2 + 4 && SignatureAt(block, at);
		}

		// The block's resources (those from `from`, where one starts, on); "" or why it cannot
		// be read.
		std::string Parse(std::vector<std::uint8_t> const& block, std::vector<Resource>& resources,
						  std::size_t from = 0)
		{
			// Each resource found is appended even when a later one fails, so a caller may keep
			// those before the damage (resources.back().end).
			std::size_t at = from;
			while (at < block.size())
			{
				if (!ResourceAt(block, at))
				{
					if (SignatureAt(block, at))
						return "a resource reaches past its end";
					// Zeros count as trailing padding only past byte 0, so a block that is nothing
					// but zeros is refused as not a resource.
					if (at > 0 && AllZeros(block, at))
						return {}; // padding after the last resource
					return "not a resource at byte " + std::to_string(at);
				}
				Resource resource{};
				resource.begin = at;
				resource.id = ReadU16(&block[at + 4], ByteOrder::BigEndian);
				// The name is a length byte and that many bytes, the whole padded to even; e.g. an
				// empty name gives name 1, sizeField at+8, data at+12, and "ab" gives name 3,
				// padded to 4, sizeField at+10.
				std::size_t const name = 1 + std::size_t{block[at + 6]};
				std::size_t const sizeField = at + 6 + name + name % 2;
				if (sizeField + 4 > block.size())
					return "a resource reaches past its end";
				resource.data = sizeField + 4;
				resource.size = ReadU32(&block[sizeField], ByteOrder::BigEndian);
				// Compared against the room left, so a huge size read from the file cannot
				// overflow data + size.
				if (resource.size > block.size() - resource.data)
					return "a resource reaches past its end";
				// the last resource's padding may be missing
				resource.end = std::min(resource.data + resource.size + resource.size % 2, block.size());
				resources.push_back(resource);
				at = resource.end;
			}
			return {};
		}

		// The records' length without their padding; "" or why they cannot be read.
		std::string RecordsEnd(std::vector<std::uint8_t> const& records, std::size_t& end)
		{
			// Each record is the mark, two bytes, then a 16-bit big-endian length at at+3 and that
			// many data bytes; `end` follows the last whole record.
			std::size_t at = 0;
			end = 0;
			while (at < records.size() && records[at] == kRecordMark)
			{
				if (records.size() - at < 5)
					return "a record reaches past the end";
				std::size_t header = 5;
				std::uint32_t length = ReadU16(&records[at + 3], ByteOrder::BigEndian);
				if ((length & 0x8000) != 0) // an extended record: the next bytes give its length
				{
					// With the high bit set, the low 15 bits count the length bytes that follow, 1
					// to 4 so the length fits 32 bits; e.g. 0x8002 followed by 01 00 gives length
					// 256 and a header of 7.
					std::size_t const count = length & 0x7FFF;
					if (count == 0 || count > 4 || records.size() - at - header < count)
						return "a record reaches past the end";
					length = 0;
					for (std::size_t i = 0; i < count; ++i)
						length = length << 8 | records[at + header + i];
					header += count;
				}
				if (length > records.size() - at - header)
					return "a record reaches past the end";
				at += header + length;
				end = at;
			}
			// Anything after the last record must be zero padding; empty records give end 0 and no
			// problem.
			if (!AllZeros(records, at))
				return "not IPTC records";
			return {};
		}

		// `kept` finishes the warning, saying what became of the data.
		void WarnIptcLeftOut(std::string const& path, std::string const& reason, char const* kept = "left out")
		{
			WarnAboutImageFile(path, "IPTC data damaged (" + reason + "); " + kept);
		}

		void WarnResourcesLeftOut(std::string const& path, std::string const& reason)
		{
			WarnAboutImageFile(path, "Photoshop resources damaged (" + reason + "); left out");
		}

		// Whether bytes begin as a JPEG's APP13 segment of Photoshop's resources does.
		bool IsPhotoshopSegment(std::vector<std::uint8_t> const& bytes)
		{
			return bytes.size() >= sizeof kPhotoshopSegmentPrefix &&
				   std::memcmp(bytes.data(), kPhotoshopSegmentPrefix, sizeof kPhotoshopSegmentPrefix) == 0;
		}

		// Whether bytes a raw profile holds are a resource block rather than bare records.
		bool IsResourceBlock(std::vector<std::uint8_t> const& bytes)
		{
			return !bytes.empty() && ResourceAt(bytes, 0);
		}

		// A resource of its own holding the records, without a name.
		std::vector<std::uint8_t> IptcResource(std::vector<std::uint8_t> const& iptc)
		{
			// Signature, the id, an empty name (length 0 and its pad byte) and the size written
			// below; e.g. 5 bytes of records give 12 + 5 + 1 pad = 18 bytes.
			std::vector<std::uint8_t> resource = {'8', 'B', 'I', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
			WriteU16(&resource[4], kIptcResource, ByteOrder::BigEndian);
			WriteU32(&resource[8], static_cast<std::uint32_t>(iptc.size()), ByteOrder::BigEndian);
			resource.insert(resource.end(), iptc.begin(), iptc.end());
			if (iptc.size() % 2 != 0)
				resource.push_back(0);
			return resource;
		}

		// The block's IPTCDigest resource (the MD5 of the IPTC records), or the end.
		std::vector<Resource>::const_iterator IptcDigest(std::vector<Resource> const& resources)
		{
			constexpr std::uint16_t kIptcDigestResource = 0x0425;
			return std::find_if(resources.begin(), resources.end(), [](Resource const& resource) {
				// Only a resource of exactly the digest's size counts, so Names may read kMd5Bytes
				// bytes from its data.
				return resource.id == kIptcDigestResource && resource.size == kMd5Bytes;
			});
		}

		// Whether the digest resource of `block` is that of `records`.
		bool Names(std::vector<std::uint8_t> const& block, Resource const& digest,
				   std::vector<std::uint8_t> const& records)
		{
			// True only when the stored digest equals the MD5 of `records` byte for byte; `digest`
			// must have been parsed from this same `block`.
			std::array<std::uint8_t, kMd5Bytes> const sum = Md5Of(records);
			return std::equal(sum.begin(), sum.end(), block.begin() + static_cast<std::ptrdiff_t>(digest.data));
		}

	} // namespace

	PhotoshopMetadata ReadablePhotoshopResources(std::vector<std::uint8_t> const& block, std::string const& path)
	{
		// An empty block yields nothing and no warning; a damaged one loses all its resources and
		// records with a single warning.
		PhotoshopMetadata read;
		if (block.empty())
			return read;
		std::vector<Resource> resources;
		std::string const problem = Parse(block, resources);
		if (!problem.empty())
		{
			WarnResourcesLeftOut(path, problem);
			return read;
		}
		// The data of every IPTC resource, in block order, are read as one run of records.
		std::vector<std::uint8_t> records;
		for (Resource const& resource : resources)
			if (resource.id == kIptcResource)
				records.insert(records.end(), block.begin() + static_cast<std::ptrdiff_t>(resource.data),
							   block.begin() + static_cast<std::ptrdiff_t>(resource.data + resource.size));
		read.iptc = ReadableIptc(records, path);
		// When records were present but yielded nothing, their resources are dropped too, so no
		// output carries records that were refused.
		bool const iptcLeftOut = read.iptc.empty() && !records.empty();
		for (Resource const& resource : resources)
		{
			// Thumbnails are always left out of what outputs keep.
			bool const thumbnail = std::find(std::begin(kThumbnailResources), std::end(kThumbnailResources),
											 resource.id) != std::end(kThumbnailResources);
			if (!thumbnail && !(iptcLeftOut && resource.id == kIptcResource))
				read.resources.insert(read.resources.end(), block.begin() + static_cast<std::ptrdiff_t>(resource.begin),
									  block.begin() + static_cast<std::ptrdiff_t>(resource.end));
		}
		// Each kept resource was copied with its padding, so an odd total means the block's last
		// resource lacked its pad.
		if (read.resources.size() % 2 != 0)
			read.resources.push_back(0); // the last resource's padding
		return read;
	}

	PhotoshopMetadata ReadableJpegPhotoshopResources(std::vector<std::vector<std::uint8_t>> const& parts,
													 std::string const& path)
	{
		// Sizes are summed before anything is joined, so an oversized set is refused without
		// copying.
		std::size_t total = 0;
		for (std::vector<std::uint8_t> const& part : parts)
			total += part.size();
		if (total > kLargestMetadataBytes)
		{
			WarnAboutImageFile(path, "Photoshop resources too large (" + MoreThanTheLargestMetadata() + "); left out");
			return {};
		}
		// A part that starts with a resource where the block before it is whole starts a block
		// of its own (a program adding its own resources writes them so); any other continues
		// the block. Each part is read once: from where the last whole resource ended.
		std::vector<std::vector<std::uint8_t>> blocks;
		std::size_t wholeTo = 0; // of blocks.back(): where its last whole resource ends
		bool whole = false;
		for (std::vector<std::uint8_t> const& part : parts)
		{
			// A new block starts only when the one before parsed whole and this part begins with a
			// resource header; the first part always starts one.
			if (blocks.empty() || (whole && ResourceAt(part, 0)))
			{
				blocks.push_back(part);
				wholeTo = 0;
			}
			else
				blocks.back().insert(blocks.back().end(), part.begin(), part.end());
			std::vector<Resource> resources;
			// Parsing from wholeTo reads only what this part added past the last whole resource; a
			// resource cut by the part's end fails here, so the next part is appended to continue
			// it.
			whole = Parse(blocks.back(), resources, wholeTo).empty();
			if (!resources.empty())
				wholeTo = resources.back().end;
		}
		if (blocks.empty())
			return {};
		// The first block is the base; later blocks can only add resources of ids it does not
		// hold.
		PhotoshopMetadata read = ReadablePhotoshopResources(blocks.front(), path);
		// The resources held, by their ids, and by their contents (one of each content), so that
		// each resource of a later block is looked up at once.
		auto const bytesOf = [](std::vector<std::uint8_t> const& block, Resource const& resource) {
			return std::string_view(reinterpret_cast<char const*>(block.data()) + resource.data, resource.size);
		};
		auto const contentKey = [&](std::vector<std::uint8_t> const& block, Resource const& resource) {
			// The data's hash is mixed with the id so equal data under different ids rarely share
			// a key; heldAlike still compares id and bytes, so a shared key never merges different
			// resources.
			return std::hash<std::string_view>{}(bytesOf(block, resource)) ^ (std::size_t{resource.id} * 0x9E3779B1u);
		};
		std::unordered_set<std::uint16_t> heldIds;
		std::unordered_multimap<std::size_t, Resource> heldContents;
		auto const heldAlike = [&](std::vector<std::uint8_t> const& block, Resource const& resource, std::size_t key) {
			auto const [first, last] = heldContents.equal_range(key);
			return std::any_of(first, last, [&](auto const& held) {
				return held.second.id == resource.id &&
					   bytesOf(read.resources, held.second) == bytesOf(block, resource);
			});
		};
		// Marks the id as held and keeps its contents once per distinct value, with offsets into
		// read.resources.
		auto const hold = [&](Resource const& resource) {
			heldIds.insert(resource.id);
			std::size_t const key = contentKey(read.resources, resource);
			if (!heldAlike(read.resources, resource, key))
				heldContents.emplace(key, resource);
		};
		std::vector<Resource> held;
		// Parsed from read.resources itself, since heldAlike compares against those bytes.
		Parse(read.resources, held);
		for (Resource const& resource : held)
			hold(resource);
		// The resources given again with other values (the records aside), each counted once
		// however many blocks give it so: known by its id and, where a block holds several of
		// that id, by which of them it is.
		std::unordered_set<std::uint64_t> differing;
		bool iptcDiffers = false;
		for (std::size_t b = 1; b < blocks.size(); ++b)
		{
			PhotoshopMetadata const more = ReadablePhotoshopResources(blocks[b], path);
			std::vector<Resource> given, added;
			Parse(more.resources, given);
			std::unordered_map<std::uint16_t, std::uint32_t> ofId; // of each id, the resources of it met
			for (Resource const& resource : given)
			{
				// The id in the high 32 bits and the ordinal among this block's resources of that
				// id below; e.g. the second 0x03ED in a block is 0x03ED << 32 | 1.
				std::uint64_t const which = std::uint64_t{resource.id} << 32 | ofId[resource.id]++;
				// An unheld id is added whole; a held id whose contents match a held one is
				// dropped silently, otherwise it is counted as differing and still dropped.
				if (heldIds.count(resource.id) == 0)
					added.push_back(resource);
				else if (!heldAlike(more.resources, resource, contentKey(more.resources, resource)))
				{
					if (resource.id == kIptcResource)
						iptcDiffers = true;
					else
						differing.insert(which);
				}
			}
			// (held once the block is read: a block's own resources of one id all reach the output)
			for (Resource const& resource : added)
			{
				// A later block's records are taken only when no block before it held an IPTC
				// resource.
				if (resource.id == kIptcResource)
					read.iptc = more.iptc;
				Resource moved = resource;
				// Offsets rebased to where the copy lands in read.resources.
				moved.begin = read.resources.size();
				moved.data = moved.begin + (resource.data - resource.begin);
				read.resources.insert(read.resources.end(),
									  more.resources.begin() + static_cast<std::ptrdiff_t>(resource.begin),
									  more.resources.begin() + static_cast<std::ptrdiff_t>(resource.end));
				if (read.resources.size() % 2 != 0)
					read.resources.push_back(0); // (the padding a last resource may lack)
				moved.end = read.resources.size();
				hold(moved);
			}
		}
		if (iptcDiffers || !differing.empty())
		{
			std::size_t const others = differing.size();
			// E.g. two differing resources and differing records give "the IPTC records and 2
			// other resources"; one differing resource alone gives "1 resource".
			std::string const count =
				std::to_string(others) + (iptcDiffers ? " other" : "") + (others == 1 ? " resource" : " resources");
			WarnAboutImageFile(path,
							   "Photoshop resources given again in another APP13 segment with other values (" +
								   (iptcDiffers ? "the IPTC records" + (others != 0 ? " and " + count : "") : count) +
								   "); every output keeps the first segment's");
		}
		return read;
	}

	// Returns the records up to the end of the last whole record, dropping trailing zeros; damaged
	// records give nothing and a warning.
	std::vector<std::uint8_t> ReadableIptc(std::vector<std::uint8_t> const& records, std::string const& path)
	{
		std::size_t end = 0;
		std::string const problem = RecordsEnd(records, end);
		if (!problem.empty())
		{
			WarnIptcLeftOut(path, problem);
			return {};
		}
		return std::vector<std::uint8_t>(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(end));
	}

	std::vector<std::uint8_t> ResourcesForOutput(std::vector<std::uint8_t> const& resources,
												 std::vector<std::uint8_t> const& iptc)
	{
		// The first IPTC resource's place receives a fresh one built from `iptc`; every other IPTC
		// resource is dropped, and the bytes between and after them are copied as they are.
		std::vector<Resource> parsed;
		Parse(resources, parsed);
		std::vector<std::uint8_t> block;
		// With no records to write, placing counts as done, so every IPTC resource is simply left
		// out.
		bool iptcPlaced = iptc.empty();
		std::size_t kept = 0; // the bytes of `resources` up to here are in `block`
		for (Resource const& resource : parsed)
		{
			if (resource.id != kIptcResource)
				continue;
			block.insert(block.end(), resources.begin() + static_cast<std::ptrdiff_t>(kept),
						 resources.begin() + static_cast<std::ptrdiff_t>(resource.begin));
			if (!iptcPlaced)
			{
				std::vector<std::uint8_t> const records = IptcResource(iptc);
				block.insert(block.end(), records.begin(), records.end());
				iptcPlaced = true;
			}
			kept = resource.end;
		}
		block.insert(block.end(), resources.begin() + static_cast<std::ptrdiff_t>(kept), resources.end());
		// The block had no IPTC resource: the new one goes at its end.
		if (!iptcPlaced)
		{
			std::vector<std::uint8_t> const records = IptcResource(iptc);
			block.insert(block.end(), records.begin(), records.end());
		}
		return block;
	}

	PhotoshopMetadata ReadableIptcTag(std::vector<std::uint8_t> const& held, std::string const& path)
	{
		// A tag value that is not an APP13 segment is read as a resource block or as bare records.
		if (!IsPhotoshopSegment(held))
			return ReadableIptcOrResources(held, path);
		std::vector<std::uint8_t> block(held.begin() + sizeof kPhotoshopSegmentPrefix, held.end());
		std::vector<Resource> resources;
		std::string const problem = Parse(block, resources);
		if (!problem.empty())
		{
			// Keeps the resources parsed before the damage; fewer than 4 bytes after them are cut
			// off without a warning.
			std::size_t const whole = resources.empty() ? 0 : resources.back().end;
			constexpr std::size_t kLongBytes = 4;
			if (block.size() - whole >= kLongBytes)
				WarnIptcLeftOut(path, "its Photoshop segment: " + problem,
								whole == 0 ? "left out" : "kept the resources before it");
			block.resize(whole);
		}
		return ReadableIptcOrResources(block, path);
	}

	PhotoshopMetadata ReadableIptcAndResourceTags(std::vector<std::uint8_t> const& held,
												  std::vector<std::uint8_t> const& block, std::string const& path)
	{
		// The block (tag 34377) is read first; the records tag is checked for damage only when the
		// block has records to fall back on.
		PhotoshopMetadata photoshop = ReadablePhotoshopResources(block, path);
		std::string const damage = photoshop.iptc.empty() ? std::string() : IptcTagDamage(held);
		if (!damage.empty())
			WarnAboutImageFile(path, "its IPTC records in tag 33723 damaged (" + damage +
										 "); every output keeps those of its Photoshop resources (tag 34377)");
		PhotoshopMetadata tagged = damage.empty() ? ReadableIptcTag(held, path) : PhotoshopMetadata{};
		std::vector<std::uint8_t> iptc = std::move(tagged.iptc);
		// The tag's records are trimmed of padding, so a digest that named the untrimmed bytes is
		// rewritten to name what will be written.
		if (!iptc.empty() && iptc != held) // the digest of the records, not of their padding
			photoshop.resources = WithIptcDigestOf(std::move(photoshop.resources), held, iptc);
		if (photoshop.resources.empty()) // the resources of a block in tag 33723, where tag 34377 has none
			photoshop.resources = std::move(tagged.resources);
		if (!iptc.empty() && !photoshop.iptc.empty() && iptc != photoshop.iptc)
		{
			bool tagKept = true;
			// Both gave records and they differ: AgreeingIptc picks one by the block's digest and
			// reports which through tagKept.
			photoshop = AgreeingIptc(std::move(photoshop), std::move(iptc), tagKept);
			WarnAboutImageFile(path, std::string("its IPTC records in tag 33723 and in its Photoshop resources "
												 "(tag 34377) differ; every output keeps those of ") +
										 (tagKept ? "tag 33723" : "the Photoshop resources"));
			// Cleared so the choice AgreeingIptc made is not overwritten below.
			iptc.clear();
		}
		if (!iptc.empty())
			photoshop.iptc = std::move(iptc);
		return photoshop;
	}

	std::string IptcTagDamage(std::vector<std::uint8_t> const& held)
	{
		// A resource block or segment in the tag is not judged as bare records, so no damage is
		// reported for it here.
		if (IsResourceBlock(held) || IsPhotoshopSegment(held))
			return {};
		std::size_t end = 0;
		return RecordsEnd(held, end);
	}

	PhotoshopMetadata AgreeingIptc(PhotoshopMetadata fromBlock, std::vector<std::uint8_t> tagRecords, bool& tagKept)
	{
		// The tag's records win unless the block's digest names the block's own records and not
		// the tag's: with no digest, or a digest of neither, the tag is kept.
		std::vector<Resource> parsed;
		Parse(fromBlock.resources, parsed);
		auto const digest = IptcDigest(parsed);
		auto const named = [&](std::vector<std::uint8_t> const& records) {
			return Names(fromBlock.resources, *digest, records);
		};
		// The || order dereferences `digest` only once it is known to have been found.
		tagKept = digest == parsed.end() || !named(fromBlock.iptc) || named(tagRecords);
		if (!tagKept)
			return fromBlock;
		PhotoshopMetadata agreeing;
		bool placed = false;
		// Rebuilt with the tag's records in the place of the first IPTC resource; later IPTC
		// resources are dropped and the digest is copied unchanged.
		for (Resource const& resource : parsed)
		{
			std::vector<std::uint8_t> const& block = fromBlock.resources;
			if (resource.id != kIptcResource)
				agreeing.resources.insert(agreeing.resources.end(),
										  block.begin() + static_cast<std::ptrdiff_t>(resource.begin),
										  block.begin() + static_cast<std::ptrdiff_t>(resource.end));
			else if (!std::exchange(placed, true))
			{
				std::vector<std::uint8_t> const replaced = IptcResource(tagRecords);
				agreeing.resources.insert(agreeing.resources.end(), replaced.begin(), replaced.end());
			}
		}
		agreeing.iptc = std::move(tagRecords);
		return agreeing;
	}

	std::vector<std::uint8_t> WithIptcDigestOf(std::vector<std::uint8_t> resources,
											   std::vector<std::uint8_t> const& records,
											   std::vector<std::uint8_t> const& written)
	{
		// Rewritten only when the digest currently names `records`, so a digest of other records
		// is left alone; the block keeps its size.
		std::vector<Resource> parsed;
		Parse(resources, parsed);
		auto const digest = IptcDigest(parsed);
		if (digest != parsed.end() && Names(resources, *digest, records))
		{
			std::array<std::uint8_t, kMd5Bytes> const sum = Md5Of(written);
			std::copy(sum.begin(), sum.end(), resources.begin() + static_cast<std::ptrdiff_t>(digest->data));
		}
		return resources;
	}

	std::vector<std::uint8_t> WithResolution(std::vector<std::uint8_t> resources,
											 std::optional<PrintResolution> const& resolution)
	{
		// No resolution, or one without a unit, leaves the block unchanged; a block without a
		// resolution resource gets none added.
		if (!resolution || resolution->unit == ResolutionUnit::None)
			return resources;
		// Values per centimetre become per inch: e.g. 100 per cm gives 254 per inch, stored as 254
		// × 65536 = 16646144; 300 per inch gives 19660800.
		double const toInches = resolution->unit == ResolutionUnit::Inch ? 1.0 : 2.54;
		auto const fixed = [toInches](double perUnit) {
			// Clamped to 1 through INT32_MAX, the range ResolutionInResources accepts back.
			return static_cast<std::uint32_t>(std::clamp(std::round(perUnit * toInches * 65536.0), 1.0, 2147483647.0));
		};
		std::vector<Resource> parsed;
		Parse(resources, parsed);
		for (Resource const& resource : parsed)
		{
			if (resource.id != kResolutionResource || resource.size < kResolutionBytes)
				continue;
			// Only the two resolutions change; the unit fields at data+4 and data+12 keep their
			// values. Every long-enough resolution resource in the block is updated.
			WriteU32(&resources[resource.data], fixed(resolution->x), ByteOrder::BigEndian);
			WriteU32(&resources[resource.data + 8], fixed(resolution->y), ByteOrder::BigEndian);
		}
		return resources;
	}

	std::optional<PrintResolution> ResolutionInResources(std::vector<std::uint8_t> const& resources)
	{
		std::vector<Resource> parsed;
		Parse(resources, parsed);
		// The first long-enough resolution resource is read; any later ones are ignored.
		auto const info = std::find_if(parsed.begin(), parsed.end(), [](Resource const& resource) {
			return resource.id == kResolutionResource && resource.size >= kResolutionBytes;
		});
		if (info == parsed.end())
			return std::nullopt;
		std::uint32_t const x = ReadU32(&resources[info->data], ByteOrder::BigEndian);
		std::uint32_t const y = ReadU32(&resources[info->data + 8], ByteOrder::BigEndian);
		if (x == 0 || y == 0 || x > INT32_MAX || y > INT32_MAX) // none, or a negative number
			return std::nullopt;
		// Always returned in inches: e.g. 19660800 / 65536 gives 300.
		return PrintResolution{x / 65536.0, y / 65536.0, ResolutionUnit::Inch};
	}

	std::string IptcProfileText(std::vector<std::uint8_t> const& iptc)
	{
		// The records are wrapped in an IPTC resource of their own before being turned into
		// profile text.
		return RawProfileText("iptc", IptcResource(iptc));
	}

	std::string PhotoshopProfileText(std::vector<std::uint8_t> const& resources)
	{
		return RawProfileText("8bim", resources);
	}

	PhotoshopMetadata ReadableIptcOrResources(std::vector<std::uint8_t> const& bytes, std::string const& path)
	{
		// Bytes that do not start with a resource header are read as bare records, with no
		// resources.
		if (!IsResourceBlock(bytes))
			return {{}, ReadableIptc(bytes, path)};
		PhotoshopMetadata read = ReadablePhotoshopResources(bytes, path);
		std::vector<Resource> parsed;
		Parse(read.resources, parsed);
		// A block whose kept resources are all IPTC, or that kept none, contributes no resources;
		// its records stay in read.iptc.
		if (std::all_of(parsed.begin(), parsed.end(),
						[](Resource const& resource) { return resource.id == kIptcResource; }))
			read.resources.clear();
		return read;
	}

} // namespace Wendale::ImageIO
