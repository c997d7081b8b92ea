#include "XmpPacket.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>

#include <exiv2/exiv2.hpp>
#include <nettle/md5.h>

#include "ImageFileWarnings.h"
#include "TiffStructure.h"

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr char kPacketSignature[] = "http://ns.adobe.com/xap/1.0/"; // and its NUL
		constexpr char kExtensionSignature[] = "http://ns.adobe.com/xmp/extension/";
		constexpr std::size_t kDigestBytes = 32;
		// A JPEG segment's payload, and what of it a packet or a piece of an extension may take.
		constexpr std::size_t kLargestPayload = 65533;
		constexpr std::size_t kLargestPacketInOneSegment = kLargestPayload - sizeof kPacketSignature;
		constexpr std::size_t kPieceHeaderBytes = sizeof kExtensionSignature + kDigestBytes + 4 + 4;
		constexpr std::size_t kLargestPiece = kLargestPayload - kPieceHeaderBytes;
		constexpr char kExtensionNameKey[] = "Xmp.xmpNote.HasExtendedXMP";

		// exiv2 keeps the namespaces of the packets it reads in a registry of its own, whose
		// names it frees only when they are unregistered: they are, as the program ends.
		struct NamespacesReleasedAtExit
		{
			NamespacesReleasedAtExit() = default;
			NamespacesReleasedAtExit(NamespacesReleasedAtExit const&) = delete;
			NamespacesReleasedAtExit& operator=(NamespacesReleasedAtExit const&) = delete;
			~NamespacesReleasedAtExit() { Exiv2::XmpProperties::unregisterNs(); }
		};

		// exiv2's XMP parser keeps its state in globals and says what it refuses on standard
		// error: one thread at a time uses it, its messages kept from the user (the warning
		// line says what matters).
		class QuietExiv2
		{
		public:
			QuietExiv2() : _lock(Mutex()), _handler(Exiv2::LogMsg::handler())
			{
				static NamespacesReleasedAtExit const released; // (made after exiv2's registry, gone before it)
				Exiv2::LogMsg::setHandler(Discard);
			}
			~QuietExiv2() { Exiv2::LogMsg::setHandler(_handler); }
			QuietExiv2(QuietExiv2 const&) = delete;
			QuietExiv2& operator=(QuietExiv2 const&) = delete;

		private:
			static std::recursive_mutex& Mutex()
			{
				static std::recursive_mutex mutex;
				return mutex;
			}
			static void Discard(int, char const*) {}

			std::lock_guard<std::recursive_mutex> _lock;
			Exiv2::LogMsg::Handler _handler;
		};

		// The properties of a packet, or nothing when it does not read as XMP.
		std::optional<Exiv2::XmpData> Decoded(std::vector<std::uint8_t> const& packet)
		{
			std::string const text(packet.begin(), packet.end());
			Exiv2::XmpData data;
			QuietExiv2 const quiet;
			try
			{
				if (Exiv2::XmpParser::decode(data, text) != 0)
					return std::nullopt;
			}
			catch (std::exception const&)
			{
				return std::nullopt;
			}
			return data;
		}

		// The property of a packet that names its extension, or its end.
		Exiv2::XmpData::const_iterator ExtensionName(Exiv2::XmpData const& data)
		{
			return std::find_if(data.begin(), data.end(),
								[](Exiv2::Xmpdatum const& datum) { return datum.key() == kExtensionNameKey; });
		}

		// The extension a packet names, or "" when it names none.
		std::string ExtensionNamed(Exiv2::XmpData const& data)
		{
			auto const name = ExtensionName(data);
			return name == data.end() ? std::string() : name->toString();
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

		// The extension put together from its pieces; "" or why it cannot be.
		std::string Assembled(std::vector<Piece> pieces, std::vector<std::uint8_t>& extension)
		{
			std::uint32_t const fullLength = pieces.front().fullLength;
			if (std::any_of(pieces.begin(), pieces.end(),
							[&](Piece const& piece) { return piece.fullLength != fullLength; }))
				return "its pieces disagree on its length";
			if (fullLength > kLargestXmpBytes)
				return "larger than " + std::to_string(kLargestXmpBytes >> 20) + " MB";
			std::stable_sort(pieces.begin(), pieces.end(),
							 [](Piece const& a, Piece const& b) { return a.offset < b.offset; });
			std::uint64_t end = 0;
			for (Piece const& piece : pieces)
			{
				std::size_t const size = piece.segment->size() - kPieceHeaderBytes;
				if (piece.offset > end)
					break; // a gap
				if (piece.offset < end)
					return "its pieces overlap";
				if (std::uint64_t{piece.offset} + size > fullLength)
					return "its pieces disagree on its length";
				end += size;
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
			WarnAboutImageFile(path, "extended XMP damaged (" + reason + "); left out");
		}

		// A packet of its own that names `digest` as its extension and says nothing else.
		std::vector<std::uint8_t> PacketNaming(std::string const& digest)
		{
			std::string const text = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
									 "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
									 "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
									 "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\""
									 " xmpNote:HasExtendedXMP=\"" +
									 digest + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
			return std::vector<std::uint8_t>(text.begin(), text.end());
		}

		// A packet exiv2 writes compactly: with its packet wrapper and the least padding it
		// takes, or without the wrapper (which takes no padding); nothing when it cannot.
		std::optional<std::string> Encoded(Exiv2::XmpData const& data, bool wrapped)
		{
			std::uint16_t const compact = Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitAllFormatting;
			std::string text;
			try
			{
				if (Exiv2::XmpParser::encode(text, data,
											 wrapped ? compact : compact | Exiv2::XmpParser::omitPacketWrapper,
											 wrapped ? 1 : 0) != 0)
					return std::nullopt;
			}
			catch (std::exception const&)
			{
				return std::nullopt;
			}
			return text;
		}

		// The properties as "key type value" lines, sorted, leaving out the name of an extension.
		std::vector<std::string> SortedProperties(Exiv2::XmpData const& data)
		{
			std::vector<std::string> lines;
			for (Exiv2::Xmpdatum const& datum : data)
				if (datum.key() != kExtensionNameKey)
					lines.push_back(datum.key() + ' ' + datum.typeName() + ' ' + datum.toString());
			std::sort(lines.begin(), lines.end());
			return lines;
		}

		// The top-level property a key is of: "Xmp.xmpMM.History" of
		// "Xmp.xmpMM.History[2]/stEvt:action".
		std::string TopLevelProperty(std::string const& key)
		{
			return key.substr(0, key.find_first_of("[/", key.find('.', 4)));
		}

		// Whether a top-level property is one that a photograph's reader looks for first (its
		// title, description, keywords, creator and copyright, its rating and label, its
		// headline, the IPTC core): the last to leave the standard packet.
		bool ReadFirst(std::string const& property)
		{
			static std::set<std::string> const properties = {"Xmp.xmp.Rating",         "Xmp.xmp.Label",
															 "Xmp.photoshop.Headline", "Xmp.photoshop.Credit",
															 "Xmp.photoshop.Source",   "Xmp.photoshop.CaptionWriter"};
			for (char const* space : {"Xmp.dc.", "Xmp.xmpRights.", "Xmp.iptc.", "Xmp.iptcExt."})
				if (property.compare(0, std::strlen(space), space) == 0)
					return true;
			return properties.count(property) != 0;
		}

		struct SplitPacket
		{
			std::vector<std::uint8_t> standard;
			std::vector<std::uint8_t> extension; // empty when every property fits the standard one
		};

		// A packet too large for one JPEG segment split as JpegSegmentsForXmp says: the fewest
		// of its top-level properties, largest first (those read first last), moved to an
		// extension for the rest to fit one segment. Nothing when exiv2 cannot write the parts
		// or they do not hold every property as the packet did.
		std::optional<SplitPacket> SplitForJpeg(std::vector<std::uint8_t> const& packet)
		{
			QuietExiv2 const quiet;
			std::optional<Exiv2::XmpData> data = Decoded(packet);
			std::optional<Exiv2::XmpData> const naming = Decoded(PacketNaming(std::string(kDigestBytes, '0')));
			if (!data || !naming || ExtensionName(*naming) == naming->end())
				return std::nullopt;
			for (auto name = ExtensionName(*data); name != data->end(); name = ExtensionName(*data))
				data->erase(data->begin() + (name - data->begin()));
			if (data->empty())
				return std::nullopt;
			Exiv2::Xmpdatum note = *ExtensionName(*naming);

			// each datum's top-level property; of each property the bytes its values take in a
			// packet at the least, and about what it takes there (its names as well)
			std::vector<std::size_t> propertyOf;
			std::vector<std::size_t> least;
			std::vector<std::size_t> estimated;
			std::map<std::string, std::size_t> numbers;
			for (Exiv2::Xmpdatum const& datum : *data)
			{
				std::size_t const number = numbers.emplace(TopLevelProperty(datum.key()), least.size()).first->second;
				if (number == least.size())
				{
					least.push_back(0);
					estimated.push_back(0);
				}
				std::size_t const valueBytes = datum.toString().size();
				least[number] += valueBytes;
				estimated[number] += valueBytes + datum.key().size();
				propertyOf.push_back(number);
			}
			// the order they leave in: the largest first, those read first last of all
			std::vector<bool> readFirst(least.size());
			for (auto const& [property, number] : numbers)
				readFirst[number] = ReadFirst(property);
			std::vector<std::size_t> largestFirst(least.size());
			std::iota(largestFirst.begin(), largestFirst.end(), std::size_t{0});
			std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](std::size_t a, std::size_t b) {
				return readFirst[a] != readFirst[b] ? readFirst[b] : estimated[a] > estimated[b];
			});

			// the properties kept in the standard packet (`standard`) or moved, `moved` of them
			auto const part = [&](std::size_t moved, bool standard) {
				std::vector<bool> isMoved(least.size(), false);
				for (std::size_t i = 0; i < moved; ++i)
					isMoved[largestFirst[i]] = true;
				Exiv2::XmpData held;
				std::size_t i = 0;
				for (Exiv2::Xmpdatum const& datum : *data)
					if (isMoved[propertyOf[i++]] != standard)
						held.add(datum);
				if (standard && moved != 0)
					held.add(note);
				return held;
			};
			auto const fits = [&](std::size_t moved) {
				std::optional<std::string> const text = Encoded(part(moved, true), true);
				return text && text->size() <= kLargestPacketInOneSegment;
			};
			// the fewest moved for the standard packet to fit, from the least that could
			std::size_t fewest = 0;
			std::size_t kept = std::accumulate(least.begin(), least.end(), std::size_t{0});
			while (kept > kLargestPacketInOneSegment)
				kept -= least[largestFirst[fewest++]];
			std::size_t most = least.size();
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

			std::optional<std::string> extension;
			if (most != 0)
			{
				extension = Encoded(part(most, false), false);
				if (!extension)
					return std::nullopt;
				note.setValue(XmpDigest(std::vector<std::uint8_t>(extension->begin(), extension->end())));
			}
			std::optional<std::string> const standard = Encoded(part(most, true), true);
			if (!standard || standard->size() > kLargestPacketInOneSegment)
				return std::nullopt;
			// the two parts read back hold every property as the packet did
			SplitPacket split{{standard->begin(), standard->end()}, {}};
			if (extension)
				split.extension.assign(extension->begin(), extension->end());
			std::optional<Exiv2::XmpData> held = Decoded(split.standard);
			std::optional<Exiv2::XmpData> const moved = Decoded(split.extension); // none of an empty one
			if (!held || !moved)
				return std::nullopt;
			for (Exiv2::Xmpdatum const& datum : *moved)
				held->add(datum);
			if (SortedProperties(*held) != SortedProperties(*data))
				return std::nullopt;
			return split;
		}

		void AddPieces(std::vector<std::vector<std::uint8_t>>& segments, std::vector<std::uint8_t> const& extension)
		{
			std::string const digest = XmpDigest(extension);
			for (std::size_t offset = 0; offset < extension.size(); offset += kLargestPiece)
			{
				std::vector<std::uint8_t> segment(std::begin(kExtensionSignature), std::end(kExtensionSignature));
				segment.insert(segment.end(), digest.begin(), digest.end());
				AppendBigEndian32(segment, static_cast<std::uint32_t>(extension.size()));
				AppendBigEndian32(segment, static_cast<std::uint32_t>(offset));
				std::size_t const size = std::min(kLargestPiece, extension.size() - offset);
				segment.insert(segment.end(), extension.begin() + static_cast<std::ptrdiff_t>(offset),
							   extension.begin() + static_cast<std::ptrdiff_t>(offset + size));
				segments.push_back(std::move(segment));
			}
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
		if (!Decoded(packet))
		{
			WarnAboutImageFile(path, "XMP data damaged (not readable as XMP); left out");
			return {};
		}
		return packet;
	}

	JpegXmp XmpFromJpegSegments(std::vector<std::vector<std::uint8_t>> const& app1, std::string const& path)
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
		std::vector<Piece> pieces;
		std::vector<std::vector<std::uint8_t> const*> others; // pieces of any extension
		for (std::vector<std::uint8_t> const& segment : app1)
			if (StartsWith(segment, kExtensionSignature, sizeof kExtensionSignature) &&
				segment.size() > kPieceHeaderBytes)
				others.push_back(&segment);
		if (xmp.packet.empty() || others.empty())
			return xmp;

		std::string const named = ExtensionNamed(*Decoded(xmp.packet));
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
		std::string problem = Assembled(pieces, extension);
		if (problem.empty() && !SameDigest(XmpDigest(extension), named))
			problem = "its bytes do not match their digest";
		if (problem.empty() && !Decoded(extension))
			problem = "not readable as XMP";
		if (!problem.empty())
			WarnExtensionLeftOut(path, problem);
		else
			xmp.extension = std::move(extension);
		return xmp;
	}

	std::vector<std::vector<std::uint8_t>> JpegSegmentsForXmp(std::vector<std::uint8_t> const& packet,
															  std::vector<std::uint8_t> const& extension,
															  std::string const& path)
	{
		std::vector<std::vector<std::uint8_t>> segments;
		if (packet.empty())
			return segments;
		std::vector<std::uint8_t> standard = packet;
		std::vector<std::uint8_t> extended = extension;
		if (standard.size() > kLargestPacketInOneSegment)
		{
			std::vector<std::uint8_t> const whole = XmpAsOnePacket(packet, extension, path);
			if (std::optional<SplitPacket> split = SplitForJpeg(whole))
			{
				standard = std::move(split->standard);
				extended = std::move(split->extension);
			}
			else
			{
				extended = whole;
				standard = PacketNaming(XmpDigest(extended));
			}
		}
		segments.emplace_back(std::begin(kPacketSignature), std::end(kPacketSignature));
		segments.back().insert(segments.back().end(), standard.begin(), standard.end());
		AddPieces(segments, extended);
		return segments;
	}

	std::vector<std::uint8_t> XmpAsOnePacket(std::vector<std::uint8_t> const& packet,
											 std::vector<std::uint8_t> const& extension, std::string const& path)
	{
		if (extension.empty())
			return packet;
		QuietExiv2 const quiet;
		std::optional<Exiv2::XmpData> joined = Decoded(packet);
		std::optional<Exiv2::XmpData> const extended = Decoded(extension);
		if (joined && joined->count() == 1 && !ExtensionNamed(*joined).empty())
			return extension;
		std::string text;
		try
		{
			if (joined && extended)
			{
				auto const name = ExtensionName(*joined);
				if (name != joined->end())
					joined->erase(joined->begin() + (name - joined->begin()));
				std::set<std::string> held;
				for (Exiv2::Xmpdatum const& datum : *joined)
					held.insert(datum.key());
				for (Exiv2::Xmpdatum const& datum : *extended)
					if (held.count(datum.key()) == 0)
						joined->add(datum);
				if (Exiv2::XmpParser::encode(text, *joined) != 0)
					text.clear();
			}
		}
		catch (std::exception const&)
		{
			text.clear();
		}
		if (text.empty())
		{
			WarnAboutImageFile(path, "extended XMP could not be joined to its packet; left out");
			return packet;
		}
		return std::vector<std::uint8_t>(text.begin(), text.end());
	}

	std::string XmpDigest(std::vector<std::uint8_t> const& bytes)
	{
		md5_ctx context;
		md5_init(&context);
		md5_update(&context, bytes.size(), bytes.data());
		std::uint8_t digest[MD5_DIGEST_SIZE];
		md5_digest(&context, sizeof digest, digest);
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
