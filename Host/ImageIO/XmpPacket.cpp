#include "XmpPacket.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <malloc.h>

#include "CodecSupport.h"
#include "ImageFileWarnings.h"
#include "TiffStructure.h"
#include "XmpPacketWriter.h"
#include "XmpStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr auto& kPacketSignature = kXmpPacketSignature; // (sizeof counts its NUL)
		constexpr auto& kExtensionSignature = kXmpExtensionSignature;
		constexpr std::size_t kDigestBytes = 32;
		// A JPEG segment's payload, and what of it a packet or a piece of an extension may take.
		constexpr std::size_t kLargestPayload = 65533;
		constexpr std::size_t kLargestPacketInOneSegment = kLargestPayload - sizeof kPacketSignature;
		constexpr std::size_t kPieceHeaderBytes = sizeof kExtensionSignature + kDigestBytes + 4 + 4;
		constexpr std::size_t kLargestPiece = kLargestPayload - kPieceHeaderBytes;

		// The property naming a packet's extension.
		bool IsExtensionName(XmpStructure const& structure, XmpStructure::Property const& property)
		{
			return structure.NamespaceOf(property) == XmpNamespaces::kNote &&
				   structure.LocalNameOf(property) == "HasExtendedXMP";
		}

		// Whether a packet may name an extension: one in UTF-8 names none unless it holds the
		// property's name (a search much quicker than reading it).
		bool MayNameExtension(std::vector<std::uint8_t> const& packet)
		{
			constexpr std::string_view kName = "HasExtendedXMP";
			return !XmpIsUtf8(packet) ||
				   std::search(packet.begin(), packet.end(), kName.begin(), kName.end()) != packet.end();
		}

		// Whether a packet names an extension (not without the property's name, when it is in
		// UTF-8: a search much quicker than reading it).
		bool NamesExtension(std::vector<std::uint8_t> const& packet)
		{
			if (!MayNameExtension(packet))
				return false;
			std::shared_ptr<XmpStructure const> const structure = XmpStructure::Of(packet);
			return structure && structure->ExtensionNameProperty() >= 0;
		}

		// The packet without the properties naming an extension (in UTF-8 when it had one); the
		// packet itself when it names none or is not XMP.
		std::vector<std::uint8_t> WithoutExtensionName(std::vector<std::uint8_t> const& packet)
		{
			if (!MayNameExtension(packet))
				return packet;
			std::shared_ptr<XmpStructure const> const structure = XmpStructure::Of(packet);
			if (!structure || structure->ExtensionNameProperty() < 0)
				return packet;
			std::string_view const text = structure->Text();
			std::vector<std::uint8_t> without;
			std::size_t kept = 0; // where the text not yet copied begins
			for (XmpStructure::Property const& property : structure->Properties()) // (in the text's order)
			{
				if (!IsExtensionName(*structure, property))
					continue;
				std::size_t begin = property.text.begin;
				if (structure->IsAttribute(property)) // with the space before it
					while (begin > kept && std::isspace(static_cast<unsigned char>(text[begin - 1])))
						--begin;
				without.insert(without.end(), text.begin() + static_cast<std::ptrdiff_t>(kept),
							   text.begin() + static_cast<std::ptrdiff_t>(begin));
				kept = property.text.end;
			}
			without.insert(without.end(), text.begin() + static_cast<std::ptrdiff_t>(kept), text.end());
			return without;
		}

		bool StartsWith(std::vector<std::uint8_t> const& bytes, char const* signature, std::size_t size)
		{
			return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
		}

		void AppendBigEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
		{
			bytes.resize(bytes.size() + 4);
			WriteU32(&bytes[bytes.size() - 4], value, ByteOrder::BigEndian);
		}

		bool SameDigest(std::string const& a, std::string const& b)
		{
			return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
					   return std::toupper(static_cast<unsigned char>(x)) ==
							  std::toupper(static_cast<unsigned char>(y));
				   });
		}

		struct Piece
		{
			std::uint32_t fullLength;
			std::uint32_t offset;
			std::vector<std::uint8_t> const* segment; // its bytes from kPieceHeaderBytes on
		};

		// The extension put together from its pieces; "" or why it cannot be. Pieces that do
		// not fall inside the length they declare are left out, counted in `outside`.
		std::string Assembled(std::vector<Piece> pieces, std::vector<std::uint8_t>& extension, std::size_t& outside)
		{
			std::uint32_t const fullLength = pieces.front().fullLength;
			if (std::any_of(pieces.begin(), pieces.end(),
							[&](Piece const& piece) { return piece.fullLength != fullLength; }))
				return "its pieces disagree on its length";
			if (fullLength > kLargestXmpBytes)
				return MoreThanTheLargestMetadata();
			auto const inside = std::remove_if(pieces.begin(), pieces.end(), [&](Piece const& piece) {
				return std::uint64_t{piece.offset} + piece.segment->size() - kPieceHeaderBytes > fullLength;
			});
			outside = static_cast<std::size_t>(pieces.end() - inside);
			pieces.erase(inside, pieces.end());
			std::stable_sort(pieces.begin(), pieces.end(),
							 [](Piece const& a, Piece const& b) { return a.offset < b.offset; });
			std::uint64_t end = 0;
			for (Piece const& piece : pieces)
			{
				if (piece.offset > end)
					break; // a gap
				if (piece.offset < end)
					return "its pieces overlap";
				end += piece.segment->size() - kPieceHeaderBytes;
			}
			if (end != fullLength)
				return "pieces missing";
			extension.reserve(fullLength);
			for (Piece const& piece : pieces)
				extension.insert(extension.end(),
								 piece.segment->begin() + static_cast<std::ptrdiff_t>(kPieceHeaderBytes),
								 piece.segment->end());
			return {};
		}

		void WarnExtensionLeftOut(std::string const& path, std::string const& reason)
		{
			WarnAboutImageFile(path, std::string("extended XMP ") +
										 (reason == MoreThanTheLargestMetadata() ? "too large (" : "damaged (") +
										 reason + "); left out");
		}

		// "a piece of extended XMP " or "3 pieces of extended XMP ", and what they are.
		void WarnPiecesLeftOut(std::string const& path, std::size_t count, std::string const& what)
		{
			if (count != 0)
				WarnAboutImageFile(path, (count == 1 ? std::string("a piece") : std::to_string(count) + " pieces") +
											 " of extended XMP " + what + "; left out");
		}

		// The packet `adds` writes (adding properties to the writer it is given), measured first
		// so that its bytes are taken once at their size rather than held twice as they grow;
		// nothing when it would be larger than `largest`.
		template <typename Adds>
		std::vector<std::uint8_t> WrittenAtItsSize(bool wrapped, Adds&& adds, std::size_t largest = SIZE_MAX)
		{
			std::size_t const size = [&] {
				XmpPacketWriter measured(wrapped, true);
				adds(measured);
				measured.Finished();
				return measured.Size();
			}();
			if (size > largest)
				return {};
			XmpPacketWriter writer(wrapped);
			writer.Reserve(size);
			adds(writer);
			return writer.Finished();
		}

		// A packet of its own that names `digest` as its extension and says nothing else.
		std::vector<std::uint8_t> PacketNaming(std::string const& digest)
		{
			XmpPacketWriter writer(true);
			writer.AddExtensionName(digest);
			return writer.Finished();
		}

		// Whether a top-level property is one that a photograph's reader looks for first (its
		// title, description, keywords, creator and copyright, its rating and label, its
		// headline, the IPTC core): the last to leave the standard packet.
		bool ReadFirst(std::string_view space, std::string_view name)
		{
			constexpr std::string_view kXmp = "http://ns.adobe.com/xap/1.0/";
			constexpr std::string_view kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";
			for (std::string_view const whole :
				 {"http://purl.org/dc/elements/1.1/", "http://ns.adobe.com/xap/1.0/rights/",
				  "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "http://iptc.org/std/Iptc4xmpExt/2008-02-29/"})
				if (space == whole)
					return true;
			if (space == kXmp)
				return name == "Rating" || name == "Label";
			return space == kPhotoshop &&
				   (name == "Headline" || name == "Credit" || name == "Source" || name == "CaptionWriter");
		}

		struct SplitPacket
		{
			std::vector<std::uint8_t> standard; // naming the extension when there is one
			// empty when every property fits the standard packet, or when those that do not are
			// left out: too large together, or not all such that they can be written again
			std::vector<std::uint8_t> extension;
			enum class LeftOut { Nothing, TooLarge, NotWritable } leftOut = LeftOut::Nothing;
		};

		// A packet too large for one JPEG segment split as JpegSegmentsForXmp says: the fewest
		// of its top-level properties, largest first (those read first last, those that cannot
		// be written again first of all, then those of typed nodes, which readers refuse in the
		// packet itself), moved to an extension for the rest to fit one segment; of properties
		// alike, the last in the order written first, so that a packet split and joined again is
		// split as it was. Nothing when the packet is not XMP or holds no property.
		std::optional<SplitPacket> SplitForJpeg(std::vector<std::uint8_t> const& packet)
		{
			std::shared_ptr<XmpStructure const> const structure = XmpStructure::Of(packet);
			if (!structure)
				return std::nullopt;
			XmpWritingOrder const order({structure.get()});
			// the properties that go (the name of an extension aside), and what each takes
			std::vector<XmpStructure::Property> const& all = structure->Properties();
			auto const bytes = [&](std::uint32_t i) { return std::size_t{all[i].text.end - all[i].text.begin}; };
			std::vector<bool> goes(all.size());
			std::vector<bool> readFirst(all.size());
			std::vector<bool> writable(all.size());
			std::vector<bool> described(all.size()); // of an rdf:Description
			// the order they leave in: the largest first, those read first last of all
			std::vector<std::uint32_t> largestFirst;
			largestFirst.reserve(all.size());
			order.ForEach([&](std::size_t, std::uint32_t i) {
				if (IsExtensionName(*structure, all[i]))
					return;
				goes[i] = true;
				readFirst[i] = ReadFirst(structure->NamespaceOf(all[i]), structure->LocalNameOf(all[i]));
				writable[i] = XmpPacketWriter::Writes(*structure, i);
				described[i] = structure->Nodes()[all[i].node].description;
				largestFirst.push_back(i);
			});
			if (largestFirst.empty())
				return std::nullopt;
			std::reverse(largestFirst.begin(), largestFirst.end());
			std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](std::uint32_t a, std::uint32_t b) -> bool {
				if (writable[a] != writable[b])
					return writable[b];
				if (described[a] != described[b])
					return described[b];
				return readFirst[a] != readFirst[b] ? readFirst[b] : bytes(a) > bytes(b);
			});
			std::string const placeholder(kDigestBytes, '0');
			// the part holding the properties kept in the standard packet (`standard`, naming
			// `digest` unless it is "") or moved, `moved` of them; the extension measured first,
			// to be written where it is to stay, and not at all when it would be too large
			std::vector<bool> isMoved(all.size());
			auto const part = [&](std::size_t moved, bool standard, std::string const& digest) {
				std::fill(isMoved.begin(), isMoved.end(), false);
				for (std::size_t i = 0; i < moved; ++i)
					isMoved[largestFirst[i]] = true;
				auto const adds = [&](XmpPacketWriter& writer) {
					writer.KeepToolkitAndLanguageOf(*structure);
					order.ForEach([&](std::size_t, std::uint32_t i) {
						if (goes[i] && isMoved[i] != standard)
							writer.Add(*structure, i);
					});
					if (standard && !digest.empty())
						writer.AddExtensionName(digest);
				};
				if (!standard)
					return WrittenAtItsSize(false, adds, kLargestXmpBytes);
				XmpPacketWriter writer(true);
				adds(writer);
				return writer.Finished();
			};
			auto const fits = [&](std::size_t moved) {
				std::vector<std::uint8_t> const text = part(moved, true, moved != 0 ? placeholder : "");
				return !text.empty() && text.size() <= kLargestPacketInOneSegment;
			};
			// the fewest moved for the standard packet to fit, from the least that could (those of
			// typed nodes, and those that cannot be written again, all moved)
			std::size_t fewest = 0;
			std::size_t kept = 0;
			for (std::uint32_t const i : largestFirst)
				kept += bytes(i);
			while (fewest < largestFirst.size() &&
				   (kept > kLargestPacketInOneSegment || !described[largestFirst[fewest]] ||
					!writable[largestFirst[fewest]]))
				kept -= bytes(largestFirst[fewest++]);
			std::size_t most = largestFirst.size();
			if (!fits(most))
				return std::nullopt;
			while (fewest < most)
			{
				std::size_t const middle = fewest + (most - fewest) / 2;
				if (fits(middle))
					most = middle;
				else
					fewest = middle + 1;
			}

			SplitPacket split;
			if (most != 0)
			{
				split.extension = part(most, false, {});
				if (split.extension.empty())
					split.leftOut = writable[largestFirst.front()] ? SplitPacket::LeftOut::TooLarge
																   : SplitPacket::LeftOut::NotWritable;
			}
			split.standard = part(most, true, split.extension.empty() ? "" : XmpDigest(split.extension));
			if (split.standard.empty() || split.standard.size() > kLargestPacketInOneSegment)
				return std::nullopt;
			return split;
		}

	} // namespace

	std::vector<std::uint8_t> ReadableXmpPacket(std::vector<std::uint8_t> packet, std::string const& path)
	{
		if (packet.empty())
			return packet;
		if (packet.size() > kLargestXmpBytes)
		{
			WarnAboutImageFile(path, "XMP data too large (more than " + std::to_string(kLargestXmpBytes >> 20) +
										 " MB); left out");
			return {};
		}
		if (!XmpStructure::Of(packet))
		{
			WarnAboutImageFile(path, "XMP data damaged (not readable as XMP); left out");
			return {};
		}
		return packet;
	}

	JpegXmp XmpFromJpegSegments(std::vector<std::vector<std::uint8_t>> app1, std::string const& path)
	{
		JpegXmp xmp;
		auto const first = std::find_if(app1.begin(), app1.end(), [](std::vector<std::uint8_t> const& segment) {
			return StartsWith(segment, kPacketSignature, sizeof kPacketSignature);
		});
		if (first == app1.end())
			return xmp;
		xmp.packet =
			ReadableXmpPacket(std::vector<std::uint8_t>(
								  first->begin() + static_cast<std::ptrdiff_t>(sizeof kPacketSignature), first->end()),
							  path);
		if (xmp.packet.empty())
			return xmp;
		std::vector<std::vector<std::uint8_t> const*> others; // pieces of any extension
		std::size_t empty = 0; // pieces holding nothing but (part of) their header
		for (std::vector<std::uint8_t> const& segment : app1)
			if (StartsWith(segment, kExtensionSignature, sizeof kExtensionSignature))
			{
				if (segment.size() > kPieceHeaderBytes)
					others.push_back(&segment);
				else
					++empty;
			}
		WarnPiecesLeftOut(path, empty, "holding no data");
		std::string const named = XmpStructure::Of(xmp.packet)->ExtensionName();
		if (others.empty())
		{
			if (!named.empty())
				WarnExtensionLeftOut(path, "pieces missing");
			return xmp;
		}

		std::vector<Piece> pieces;
		for (std::vector<std::uint8_t> const* segment : others)
		{
			std::uint8_t const* header = segment->data() + sizeof kExtensionSignature;
			std::string const digest(header, header + kDigestBytes);
			if (!named.empty() && digest == named)
				pieces.push_back({ReadU32(header + kDigestBytes, ByteOrder::BigEndian),
								  ReadU32(header + kDigestBytes + 4, ByteOrder::BigEndian), segment});
		}
		if (pieces.empty())
		{
			WarnExtensionLeftOut(path, named.empty() ? "the XMP packet names none"
													 : "its pieces name another digest than the XMP packet");
			return xmp;
		}
		std::vector<std::uint8_t> extension;
		std::size_t outside = 0;
		std::string problem = Assembled(std::move(pieces), extension, outside);
		// the payloads go, and so does what the heap keeps of them, before the extension is read
		app1 = {};
		::malloc_trim(0);
		WarnPiecesLeftOut(path, outside,
						  outside == 1 ? "outside the length it declares" : "outside the length they declare");
		if (problem.empty() && !SameDigest(XmpDigest(extension), named))
			problem = "its bytes do not match their digest";
		if (problem.empty() && !XmpStructure::Of(extension))
			problem = "not readable as XMP";
		if (!problem.empty())
			WarnExtensionLeftOut(path, problem);
		else
			xmp.extension = std::move(extension);
		return xmp;
	}

	JpegXmpSegments::JpegXmpSegments(std::vector<std::uint8_t> standard, std::vector<std::uint8_t> extension)
		: _standard(std::move(standard)), _extension(std::move(extension)),
		  _digest(_extension.empty() ? std::string() : XmpDigest(_extension))
	{
	}

	std::size_t JpegXmpSegments::Count() const
	{
		return _standard.empty() ? 0 : 1 + (_extension.size() + kLargestPiece - 1) / kLargestPiece;
	}

	std::vector<std::uint8_t> JpegXmpSegments::Segment(std::size_t index) const
	{
		if (index == 0)
		{
			std::vector<std::uint8_t> segment(std::begin(kPacketSignature), std::end(kPacketSignature));
			segment.insert(segment.end(), _standard.begin(), _standard.end());
			return segment;
		}
		std::size_t const offset = (index - 1) * kLargestPiece;
		std::size_t const size = std::min(kLargestPiece, _extension.size() - offset);
		std::vector<std::uint8_t> segment(std::begin(kExtensionSignature), std::end(kExtensionSignature));
		segment.reserve(kPieceHeaderBytes + size);
		segment.insert(segment.end(), _digest.begin(), _digest.end());
		AppendBigEndian32(segment, static_cast<std::uint32_t>(_extension.size()));
		AppendBigEndian32(segment, static_cast<std::uint32_t>(offset));
		segment.insert(segment.end(), _extension.begin() + static_cast<std::ptrdiff_t>(offset),
					   _extension.begin() + static_cast<std::ptrdiff_t>(offset + size));
		return segment;
	}

	JpegXmpSegments JpegSegmentsForXmp(std::vector<std::uint8_t> const& packet,
									   std::vector<std::uint8_t> const& extension, std::string const& path)
	{
		if (packet.empty())
			return {};
		// (a packet larger than one segment is not copied only to be found too large: leaving
		// out the name of an extension makes it smaller only when it has one)
		bool const namesExtension = NamesExtension(packet);
		std::vector<std::uint8_t> standard;
		if (packet.size() <= kLargestPacketInOneSegment || (extension.empty() && namesExtension))
			standard = extension.empty() ? WithoutExtensionName(packet) : packet;
		if (!standard.empty() && standard.size() <= kLargestPacketInOneSegment && extension.size() <= kLargestXmpBytes)
			return JpegXmpSegments(std::move(standard), extension);
		standard = {};
		// (the packet itself, without a copy, when it can be: the structure read of it is then
		// read again from where it was kept, not read a second time)
		std::vector<std::uint8_t> joined;
		if (!extension.empty() || namesExtension)
			joined = XmpAsOnePacket(packet, extension, path);
		std::vector<std::uint8_t> const& whole = joined.empty() ? packet : joined;
		std::optional<SplitPacket> split = SplitForJpeg(whole);
		if (split && split->leftOut == SplitPacket::LeftOut::Nothing)
			return JpegXmpSegments(std::move(split->standard), std::move(split->extension));
		// a packet that cannot be split so goes whole into an extension where one can hold it
		if ((!split || split->leftOut == SplitPacket::LeftOut::NotWritable) && whole.size() <= kLargestXmpBytes)
		{
			std::vector<std::uint8_t> extended = joined.empty() ? packet : std::move(joined);
			std::vector<std::uint8_t> naming = PacketNaming(XmpDigest(extended));
			return JpegXmpSegments(std::move(naming), std::move(extended));
		}
		if (!split)
		{
			WarnAboutImageFile(path, "XMP data too large for " + path + ": left out");
			return {};
		}
		WarnAboutImageFile(path, "extended XMP too large for " + path + " (more than " +
									 std::to_string(kLargestXmpBytes >> 20) + " MB): left out");
		return JpegXmpSegments(std::move(split->standard), {});
	}

	std::vector<std::uint8_t> XmpAsOnePacket(std::vector<std::uint8_t> const& packet,
											 std::vector<std::uint8_t> const& extension, std::string const& path)
	{
		if (extension.empty())
			return WithoutExtensionName(packet);
		std::shared_ptr<XmpStructure const> const joined = XmpStructure::Of(packet);
		std::shared_ptr<XmpStructure const> const extended = XmpStructure::Of(extension);
		if (joined && joined->Properties().size() == 1 && joined->ExtensionNameProperty() == 0)
			return extension;
		std::vector<std::uint8_t> text;
		if (joined && extended)
		{
			// the packet's properties, and those of the extension the packet does not hold
			std::vector<std::pair<std::string_view, std::string_view>> held; // (sorted)
			for (XmpStructure::Property const& property : joined->Properties())
				if (!IsExtensionName(*joined, property))
					held.emplace_back(joined->NamespaceOf(property), joined->LocalNameOf(property));
			std::sort(held.begin(), held.end());
			XmpWritingOrder const order({joined.get(), extended.get()});
			text = WrittenAtItsSize(true, [&](XmpPacketWriter& writer) {
				writer.KeepToolkitAndLanguageOf(*joined);
				order.ForEach([&](std::size_t packet, std::uint32_t i) {
					XmpStructure const& from = packet == 0 ? *joined : *extended;
					XmpStructure::Property const& property = from.Properties()[i];
					if (!IsExtensionName(from, property) &&
						(packet == 0 ||
						 !std::binary_search(held.begin(), held.end(),
											 std::make_pair(from.NamespaceOf(property), from.LocalNameOf(property)))))
						writer.Add(from, i);
				});
			});
		}
		if (text.empty())
		{
			WarnAboutImageFile(path, "extended XMP could not be joined to its packet; left out of " + path);
			return WithoutExtensionName(packet);
		}
		return text;
	}

	std::vector<std::string> XmpPropertiesNotIn(std::vector<std::uint8_t> const& packet,
												std::vector<std::uint8_t> const& other)
	{
		// (the other packet, which may be large, read only where this one holds properties)
		std::shared_ptr<XmpStructure const> const given = packet.empty() ? nullptr : XmpStructure::Of(packet);
		if (!given || given->Properties().empty())
			return {};
		std::shared_ptr<XmpStructure const> const held = XmpStructure::Of(other);
		if (!held)
			return {};
		auto const key = [](XmpStructure const& structure, XmpStructure::Property const& property) {
			return std::pair<std::string, std::string>(structure.NamespaceOf(property),
													   structure.LocalNameOf(property));
		};
		std::set<std::pair<std::string, std::string>> seen;
		for (XmpStructure::Property const& property : held->Properties())
			seen.insert(key(*held, property));
		std::vector<std::string> names;
		for (XmpStructure::Property const& property : given->Properties())
		{
			if (IsExtensionName(*given, property) || !seen.insert(key(*given, property)).second)
				continue;
			std::string const prefix(given->PrefixOf(property.name));
			names.push_back((prefix.empty() ? "" : prefix + ":") + std::string(given->LocalNameOf(property)));
		}
		return names;
	}

	std::string XmpDigest(std::vector<std::uint8_t> const& bytes)
	{
		std::array<std::uint8_t, kMd5Bytes> const digest = Md5Of(bytes);
		static constexpr char kHex[] = "0123456789ABCDEF";
		std::string text;
		for (std::uint8_t const byte : digest)
		{
			text.push_back(kHex[byte >> 4]);
			text.push_back(kHex[byte & 0x0F]);
		}
		return text;
	}

} // namespace Wendale::ImageIO
