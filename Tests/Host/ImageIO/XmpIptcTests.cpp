// The XMP packet and the IPTC records of a photograph, carried from file to file as they
// were, and what is left out of them when they are damaged: one warning line each.
#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "PhotoshopResources.h"
#include "XmpPacket.h"
#include "XmpStructure.h"

using namespace Wendale::ImageIO;
using namespace Wendale::TestSupport;

namespace
{

	constexpr std::size_t kPieceHeader = 35 + 32 + 4 + 4;

	std::vector<std::uint8_t> Bytes(std::string const& text)
	{
		return std::vector<std::uint8_t>(text.begin(), text.end());
	}

	// The records with one more of an odd length, so that a TIFF file pads them.
	std::vector<std::uint8_t> OddIptc()
	{
		std::vector<std::uint8_t> records = PhotographIptc();
		if (records.size() % 2 == 0)
			records.insert(records.end(), {0x1C, 2, 90, 0, 2, 'A', 'b'}); // City
		return records;
	}

	// A photograph's packet (with 30000 bytes of photoshop:History) and an xmpMM:History of
	// 100 saves, larger still: too large for one JPEG segment.
	std::string PhotographXmpWithSaves()
	{
		Exiv2::XmpData xmp;
		Exiv2::XmpParser::decode(xmp, PhotographXmp("Harbour", 30000));
		std::string parameters;
		while (parameters.size() < 400)
			parameters += "shadows lifted, noise reduced; ";
		Exiv2::XmpTextValue node;
		node.setXmpArrayType(Exiv2::XmpValue::xaSeq);
		xmp.add(Exiv2::XmpKey("Xmp.xmpMM.History"), &node);
		node.setXmpArrayType(Exiv2::XmpValue::xaNone);
		node.setXmpStruct();
		for (int save = 1; save <= 100; ++save)
		{
			std::string const event = "Xmp.xmpMM.History[" + std::to_string(save) + "]";
			xmp.add(Exiv2::XmpKey(event), &node);
			xmp[event + "/stEvt:action"] = "saved";
			xmp[event + "/stEvt:instanceID"] = "xmp.iid:" + std::to_string(100000 + save);
			xmp[event + "/stEvt:when"] = "2024-05-01T10:00:00";
			xmp[event + "/stEvt:parameters"] = parameters;
		}
		std::string packet;
		Exiv2::XmpParser::encode(packet, xmp);
		return packet;
	}

	// The properties of a packet (but the name of its extension), one "key=value" line each,
	// sorted.
	std::vector<std::string> Properties(std::vector<std::uint8_t> const& packet)
	{
		Exiv2::XmpData xmp;
		Exiv2::XmpParser::decode(xmp, std::string(packet.begin(), packet.end()));
		std::vector<std::string> lines = Lines(xmp);
		lines.erase(std::remove_if(lines.begin(), lines.end(),
								   [](std::string const& line) { return line.rfind("Xmp.xmpNote.", 0) == 0; }),
					lines.end());
		std::sort(lines.begin(), lines.end());
		return lines;
	}

	// An XMP packet too large for one JPEG segment, the IPTC records and Photoshop's resources
	// come back from a JPEG, a TIFF file of either byte order and a PNG file, whatever file
	// they were read from: the records and resources
	// byte for byte, the packet's properties as they were. A JPEG file holds the largest of
	// them (the history of saves) whole in the extension, the others in its packet.
	TEST(XmpAndIptc, ComeBackUnchangedThroughEveryFormat)
	{
		HostImage image = PatternImage(16, 8, 3, 8);
		std::vector<std::uint8_t> const packet = Bytes(PhotographXmpWithSaves());
		ASSERT_GT(packet.size(), 65504u);
		std::vector<std::string> const properties = Properties(packet);
		auto const saves = [](std::string const& line) { return line.rfind("Xmp.xmpMM.History", 0) == 0; };
		std::vector<std::uint8_t> const iptc = OddIptc();
		std::vector<std::uint8_t> const resources = PhotoshopBlock(iptc, false);
		image.SetXmp(packet);
		image.SetIptc(iptc);
		image.SetPhotoshopResources(resources);
		TemporaryFolder folder;
		WarningLines warnings;
		for (ByteOrder const order : {ByteOrder::BigEndian, ByteOrder::LittleEndian})
		{
			image.SetExif(CameraExifBlock(order)); // a TIFF output takes its byte order
			HostImage carried = image;
			for (char const* name : {"a.jpg", "b.tif", "c.jpg", "d.png", "e.tif"})
			{
				SCOPED_TRACE(name);
				WriteImageFile(carried, folder.Path(name));
				carried = ReadImageFile(folder.Path(name));
				std::vector<std::string> held = properties;
				std::vector<std::string> moved;
				if (std::string(name).find(".jpg") != std::string::npos)
				{
					held.clear();
					std::partition_copy(properties.begin(), properties.end(), std::back_inserter(moved),
										std::back_inserter(held), saves);
				}
				EXPECT_EQ(held, Properties(carried.Xmp()));
				EXPECT_EQ(moved, Properties(carried.ExtendedXmp()));
				EXPECT_TRUE(carried.Iptc() == iptc);
				EXPECT_TRUE(carried.PhotoshopResources() == resources);
			}
		}
		EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
	}

	// A JPEG's Photoshop resources keep everything but their thumbnail (a picture of the
	// unfiltered image); damaged ones are left out, damaged IPTC records among good resources
	// alone; each with one warning line.
	TEST(PhotoshopResources, LoseTheirThumbnailAndWhatIsDamaged)
	{
		std::vector<std::uint8_t> const iptc = PhotographIptc();
		std::vector<std::uint8_t> notIptc = iptc;
		notIptc[0] = 0x1D;
		std::vector<std::uint8_t> tooLong = PhotoshopBlock(iptc, false);
		tooLong[4 + 2 + 2 + 3] += 2; // the first resource's size
		struct Case
		{
			char const* name;
			std::vector<std::uint8_t> block;
			std::vector<std::uint8_t> resources;
			std::vector<std::uint8_t> iptc;
			char const* warning;
		};
		std::vector<std::uint8_t> const resolutionOnly = PhotoshopBlock({}, false);
		Case const cases[] = {
			{"thumbnail", PhotoshopBlock(iptc, true), PhotoshopBlock(iptc, false), iptc, nullptr},
			{"damaged block", tooLong, {}, {}, "Photoshop resources damaged (not a resource at byte 30); left out"},
			{"damaged records",
			 PhotoshopBlock(notIptc, false),
			 std::vector<std::uint8_t>(resolutionOnly.begin(), resolutionOnly.begin() + 28),
			 {},
			 "IPTC data damaged (not IPTC records); left out"},
		};
		TemporaryFolder folder;
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::string const path = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			std::vector<std::uint8_t> payload = Bytes(std::string("Photoshop 3.0", 14));
			payload.insert(payload.end(), c.block.begin(), c.block.end());
			InsertJpegSegments(path, 0xED, {payload});
			WarningLines warnings;
			HostImage const read = ReadImageFile(path);
			EXPECT_TRUE(read.PhotoshopResources() == c.resources);
			EXPECT_TRUE(read.Iptc() == c.iptc);
			EXPECT_EQ(warnings.lines, c.warning == nullptr ? std::vector<std::string>()
														   : std::vector<std::string>{path + ": " + c.warning});
		}
	}

	// An output's resource block holds the image's IPTC records in place of those it held (at
	// the first one's place), so that no output holds two sets of records.
	TEST(PhotoshopResources, ForAnOutputHoldTheImagesIptcRecords)
	{
		auto const joined = [](std::vector<std::vector<std::uint8_t>> const& parts) {
			std::vector<std::uint8_t> block;
			for (std::vector<std::uint8_t> const& part : parts)
				block.insert(block.end(), part.begin(), part.end());
			return block;
		};
		std::vector<std::uint8_t> const iptc = PhotographIptc();
		std::vector<std::uint8_t> const held = PhotoshopBlock(OddIptc(), false);
		std::vector<std::uint8_t> const resolution(held.begin(), held.begin() + 28);
		std::vector<std::uint8_t> const heldRecords(held.begin() + 28, held.end());
		std::vector<std::uint8_t> const given = PhotoshopBlock(iptc, false);
		std::vector<std::uint8_t> const givenRecords(given.begin() + 28, given.end());
		struct Case
		{
			char const* name;
			std::vector<std::uint8_t> block;
			std::vector<std::uint8_t> iptc;
			std::vector<std::uint8_t> expected;
		};
		Case const cases[] = {
			{"other records", held, iptc, given},
			{"no records", resolution, iptc, given},
			{"records dropped", held, {}, resolution},
			{"two resources of records", joined({heldRecords, resolution, heldRecords}), iptc,
			 joined({givenRecords, resolution})},
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			EXPECT_TRUE(ResourcesForOutput(c.block, c.iptc) == c.expected);
		}
	}

	// A packet too large for one segment because of many small properties (a raw converter's
	// settings) keeps what a reader looks for first in the packet a JPEG file holds: those
	// properties leave for the extension last, however small they are.
	TEST(ExtendedXmp, KeepsTheTitleRatingAndKeywordsInThePacketWhateverElseLeaves)
	{
		Exiv2::XmpData xmp;
		Exiv2::XmpParser::decode(xmp, PhotographXmp("Harbour", 0));
		for (int setting = 0; setting < 3000; ++setting)
			xmp["Xmp.crs.Setting" + std::to_string(setting)] = std::to_string(setting * 7);
		std::string packet;
		Exiv2::XmpParser::encode(packet, xmp);
		ASSERT_GT(packet.size(), 65504u);
		JpegXmpSegments const segments = JpegSegmentsForXmp(Bytes(packet), {}, "out.jpg");
		ASSERT_GT(segments.Count(), 1u);
		std::vector<std::uint8_t> const first = segments.Segment(0);
		std::vector<std::uint8_t> const standard(first.begin() + 29, first.end());
		std::vector<std::string> const kept = Properties(standard);
		for (std::string const& line : Properties(Bytes(PhotographXmp("Harbour", 0))))
			EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), line)) << line;
	}

	// An extension whose pieces do not fit together, or that does not read, is left out with
	// one warning line, and so is one larger than the host takes, said as such; the packet
	// stays as it was.
	TEST(ExtendedXmp, ThatDoesNotFitTogetherIsLeftOutWithOneWarning)
	{
		std::string const extension = HistoryXmp(100000);
		std::string const naming = XmpNamingExtension("Harbour", extension);
		std::string const notXmp(100000, 'x');
		struct Case
		{
			char const* reason;
			std::string packet;
			std::vector<std::vector<std::uint8_t>> segments;
			char const* state = "damaged";
		};
		std::vector<std::vector<std::uint8_t>> const whole = XmpSegments(naming, extension, 40000);
		auto const changed = [&](auto&& change) {
			std::vector<std::vector<std::uint8_t>> segments = whole;
			change(segments);
			return segments;
		};
		Case const cases[] = {
			{"pieces missing", naming, changed([](auto& s) { s.pop_back(); })},
			{"its pieces name another digest than the XMP packet", naming, changed([](auto& s) {
				 for (std::size_t i = 1; i < s.size(); ++i)
					 s[i][35] = 'X';
			 })},
			{"its pieces disagree on its length", naming, changed([](auto& s) { s[2][35 + 32 + 3] += 1; })},
			{"its pieces overlap", naming, changed([](auto& s) { s[2][35 + 32 + 4 + 2] -= 1; })},
			{"its bytes do not match their digest", naming, changed([](auto& s) { s[3][kPieceHeader + 50] ^= 1; })},
			{"not readable as XMP", XmpNamingExtension("Harbour", notXmp), XmpSegments(naming, notXmp, 40000)},
			{"the XMP packet names none", PhotographXmp("Harbour", 0), changed([](auto&) {})},
			{"more than 16 MB", naming, changed([](auto& s) {
				 for (std::size_t i = 1; i < s.size(); ++i)
					 WriteU32(&s[i][35 + 32], static_cast<std::uint32_t>(kLargestXmpBytes + 1), ByteOrder::BigEndian);
			 }),
			 "too large"},
		};
		TemporaryFolder folder;
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.reason);
			std::string const path = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			std::vector<std::vector<std::uint8_t>> segments = c.segments;
			segments[0] = XmpSegments(c.packet, "", 1)[0];
			InsertJpegSegments(path, 0xE1, segments);
			WarningLines warnings;
			HostImage const read = ReadImageFile(path);
			EXPECT_TRUE(read.Xmp() == Bytes(c.packet));
			EXPECT_TRUE(read.ExtendedXmp().empty());
			EXPECT_EQ(warnings.lines,
					  std::vector<std::string>{path + ": extended XMP " + c.state + " (" + c.reason + "); left out"});
		}
	}

	// Pieces of an extension that do not fall inside the length they declare, or hold nothing
	// but their header, are left out with one warning line each kind: beside the pieces of a
	// whole extension, the extension is taken all the same; alone, it is missing.
	TEST(ExtendedXmp, PiecesOutOfPlaceAreLeftOutWithOneWarningAndTheRestTaken)
	{
		std::string const extension = HistoryXmp(100000);
		std::string const naming = XmpNamingExtension("Harbour", extension);
		std::vector<std::vector<std::uint8_t>> const whole = XmpSegments(naming, extension, 40000);
		std::vector<std::uint8_t> const headerOnly(whole[1].begin(), whole[1].begin() + kPieceHeader);
		std::vector<std::uint8_t> beyond = whole[1]; // its offset past the length, its bytes junk
		WriteU32(&beyond[35 + 32 + 4], static_cast<std::uint32_t>(extension.size() + 1000), ByteOrder::BigEndian);
		std::fill(beyond.begin() + kPieceHeader, beyond.end(), 'j');
		std::string const outside = "a piece of extended XMP outside the length it declares; left out";
		std::string const empty = "a piece of extended XMP holding no data; left out";
		struct Case
		{
			char const* name;
			std::vector<std::vector<std::uint8_t>> segments;
			bool taken;
			std::vector<std::string> warnings;
		};
		auto const with = [&](std::vector<std::vector<std::uint8_t>> segments, std::vector<std::uint8_t> const& more) {
			segments.insert(segments.begin() + 2, more);
			return segments;
		};
		Case const cases[] = {
			{"beyond its length", with(whole, beyond), true, {outside}},
			{"two beyond its length",
			 with(with(whole, beyond), beyond),
			 true,
			 {"2 pieces of extended XMP outside the length they declare; left out"}},
			{"only a header", with(whole, headerOnly), true, {empty}},
			{"only a header alone",
			 {whole[0], headerOnly},
			 false,
			 {empty, "extended XMP damaged (pieces missing); left out"}},
			{"none at all", {whole[0]}, false, {"extended XMP damaged (pieces missing); left out"}},
		};
		TemporaryFolder folder;
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::string const path = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			InsertJpegSegments(path, 0xE1, c.segments);
			WarningLines warnings;
			HostImage const read = ReadImageFile(path);
			EXPECT_TRUE(read.Xmp() == Bytes(naming));
			EXPECT_TRUE(read.ExtendedXmp() == (c.taken ? Bytes(extension) : std::vector<std::uint8_t>{}));
			std::vector<std::string> expected;
			for (std::string const& warning : c.warnings)
				expected.push_back(path + ": " + warning);
			EXPECT_EQ(expected, warnings.lines);
		}
	}

	// An output never names an extension it does not hold: a JPEG file's packet whose
	// extension was left out reaches every format without the name, all else kept.
	TEST(ExtendedXmp, AnOutputNamesNoExtensionItDoesNotHold)
	{
		std::string const extension = HistoryXmp(100000);
		std::string const namingOnce = XmpNamingExtension("Harbour", extension);
		// the same name again, as an attribute of a description of its own
		std::string namingTwice = namingOnce;
		namingTwice.insert(namingTwice.find("</rdf:RDF>"),
						   "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
						   "xmpNote:HasExtendedXMP=\"" +
							   Wendale::ImageIO::XmpDigest(Bytes(extension)) + "\"/>");
		for (std::string const& naming : {namingOnce, namingTwice})
		{
			std::vector<std::vector<std::uint8_t>> segments = XmpSegments(naming, extension, 40000);
			segments.pop_back();
			TemporaryFolder folder;
			std::string const path = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			InsertJpegSegments(path, 0xE1, segments);
			HostImage const read = ReadImageFile(path);
			for (char const* name : {"out.jpg", "out.png", "out.tif"})
			{
				SCOPED_TRACE(name);
				WriteImageFile(read, folder.Path(name));
				HostImage const written = ReadImageFile(folder.Path(name));
				std::string const packet(written.Xmp().begin(), written.Xmp().end());
				EXPECT_EQ(std::string::npos, packet.find("HasExtendedXMP")) << packet;
				EXPECT_EQ(Properties(Bytes(namingOnce)), Properties(written.Xmp()));
				EXPECT_TRUE(written.ExtendedXmp().empty());
			}
		}
	}

	// What is not an XMP packet is left out with one warning line, what it declares never
	// expanded nor fetched: a document type declaring entities (nested ten deep, or naming a
	// file), a prefix bound to no namespace, another root than x:xmpmeta or rdf:RDF, XML cut
	// short, UTF-16 with half a surrogate pair.
	TEST(XmpAndIptc, APacketThatIsNotXmpIsLeftOutWithOneWarning)
	{
		std::string const rdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
								"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
								"<dc:format>&e9;</dc:format></rdf:Description></rdf:RDF>";
		std::string laughs = "<!DOCTYPE rdf:RDF [<!ENTITY e0 \"ha\">";
		for (int i = 1; i < 10; ++i)
			laughs += "<!ENTITY e" + std::to_string(i) + " \"" + [&] {
				std::string ten;
				for (int j = 0; j < 10; ++j)
					ten += "&e" + std::to_string(i - 1) + ";";
				return ten;
			}() + "\">";
		laughs += "]>";
		std::vector<std::uint8_t> halfPair = {0xFF, 0xFE};
		for (char const c : std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"))
			halfPair.insert(halfPair.end(), {static_cast<std::uint8_t>(c), 0});
		halfPair.insert(halfPair.end(), {0x00, 0xD8, '<', 0, '/', 0, 'x', 0, '>', 0});
		std::vector<std::vector<std::uint8_t>> const packets = {
			Bytes(laughs + rdf),
			Bytes("<!DOCTYPE rdf:RDF [<!ENTITY e9 SYSTEM \"file:///etc/passwd\">]>" + rdf),
			Bytes("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description/></rdf:RDF></x:xmpmeta>"),
			Bytes("<html><body>Harbour</body></html>"),
			Bytes(PhotographXmp("Harbour", 0).substr(0, 300)),
			halfPair,
		};
		TemporaryFolder folder;
		for (std::vector<std::uint8_t> const& packet : packets)
		{
			SCOPED_TRACE(std::string(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(
																		  std::min<std::size_t>(40, packet.size()))));
			std::string const path = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			std::vector<std::uint8_t> segment = XmpSegments("", "", 1)[0];
			segment.insert(segment.end(), packet.begin(), packet.end());
			InsertJpegSegments(path, 0xE1, {segment});
			WarningLines warnings;
			EXPECT_TRUE(ReadImageFile(path).Xmp().empty());
			EXPECT_EQ(std::vector<std::string>{path + ": XMP data damaged (not readable as XMP); left out"},
					  warnings.lines);
		}
	}

	// A packet of a megabyte is read by several parsers in turn, each taking over inside the
	// elements left open (given again however long their names are: a node element's of 60 KB,
	// a prefix of 9 KB bound to the RDF namespace; or the innermost of them, in structures
	// nested 40,000 deep), and a start tag of a megabyte of attributes is checked in groups
	// (inside elements of long names too): a fault far into any is found as at its start (an
	// end tag of another name, one of an element opened before the last hand-over, a prefix
	// bound to nothing, an attribute named twice far apart, a value holding '<', a tag's end
	// broken, an element opened once less or closed once more, the text cut short, a second
	// root), and the packet whole is read as it is.
	TEST(XmpAndIptc, AFaultFarIntoALargePacketIsFoundAsNearItsStart)
	{
		std::string const elements = XmpOfShape(XmpShape::ManyProperties, 40000);
		std::string const attributes = XmpOfShape(XmpShape::ManyAttributes, 160000);
		std::string const longName = XmpOfShape(XmpShape::LongNodeName, 40000);
		std::string const longPrefix = XmpOfShape(XmpShape::LongRdfPrefix, 40000);
		std::string const nested = XmpOfShape(XmpShape::NestedStructures, 40000);
		ASSERT_GT(elements.size(), 1000000u);
		ASSERT_GT(attributes.size(), 2000000u);
		auto const replaced = [](std::string packet, std::string const& from, std::string const& to) {
			return packet.replace(packet.rfind(from), from.size(), to);
		};
		// the same at the first `from` past a part of the packet
		auto const replacedPast = [](std::string packet, double part, std::string const& from, std::string const& to) {
			return packet.replace(
				packet.find(from, static_cast<std::size_t>(part * static_cast<double>(packet.size()))), from.size(),
				to);
		};
		// the attributes inside elements whose prefix for RDF is that of the long prefix's shape
		std::string const prefix = longPrefix.substr(longPrefix.find("xmlns:r") + 6, 9 * 1024 + 1);
		std::string longPrefixAttributes = replaced(attributes, "xmlns:rdf=", "xmlns:" + prefix + "=");
		for (std::size_t at = longPrefixAttributes.find("rdf:"); at != std::string::npos;
			 at = longPrefixAttributes.find("rdf:", at + prefix.size()))
			longPrefixAttributes.replace(at, 3, prefix);
		std::string const node = "e:" + std::string(60 * 1024, 'N');
		std::string const otherNode = "e:" + std::string(60 * 1024 - 1, 'N') + "M";
		std::string const description = "</" + prefix + ":Description>";
		std::string const otherDescription =
			"</" + prefix.substr(0, 4000) + "x" + prefix.substr(4001) + ":Description>";
		std::string const close = "</rdf:Description>";
		struct Case
		{
			std::string packet;
			bool readable;
		};
		std::vector<Case> const cases = {
			{elements, true},
			{replaced(elements, "</e:p39999>", "</e:q39999>"), false},
			{replaced(elements, close, "</rdf:Descriptio>"), false},
			{replaced(elements, close, "<f:late>1</f:late>" + close), false},
			{elements.substr(0, elements.rfind("</rdf:RDF>")), false},
			{elements + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>", false},
			{attributes, true},
			{replaced(attributes, " e:a159999=", " e:a0="), false},
			{replaced(attributes, " e:a159999=", " f:late="), false},
			{replaced(attributes, "=\"100000\"", "=\"1<0\""), false},
			{replaced(attributes, "\"159999\"/>", "\"159999\"/ >"), false},
			{attributes.substr(0, attributes.rfind("/>")), false},
			{attributes + "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"" +
				 attributes.substr(attributes.find(" xmlns:e="),
								   attributes.rfind("/>") + 2 - attributes.find(" xmlns:e=")),
			 false},
			{longName, true},
			{replaced(longName, "</e:p39999>", "</e:q39999>"), false},
			{replaced(longName, "</" + node + ">", "</" + otherNode + ">"), false},
			{replaced(longName, "</" + node + ">", "<f:late>1</f:late></" + node + ">"), false},
			{longName.substr(0, longName.rfind("</" + node + ">") + 1000), false},
			{longPrefix, true},
			{replaced(longPrefix, "</e:p39999>", "</e:q39999>"), false},
			{replaced(longPrefix, description, otherDescription), false},
			{longPrefixAttributes, true},
			{replaced(longPrefixAttributes, " e:a159999=", " e:a0="), false},
			{replaced(longPrefixAttributes, " e:a159999=", " f:late="), false},
			{replaced(longPrefixAttributes, "=\"100000\"", "=\"1<0\""), false},
			{replaced(longPrefixAttributes, "\"159999\"/>", "\"159999\"/ >"), false},
			{nested, true},
			{replacedPast(nested, 0.75, "</e:n>", "</e:m>"), false},
			{replacedPast(nested, 0.25, "<e:n>", "<f:n>"), false},
			{replacedPast(nested, 0.25, "<e:n><rdf:Description>", ""), false},
			{replacedPast(nested, 0.75, "</rdf:Description></e:n>", "</rdf:Description></e:n></e:n>"), false},
			{nested.substr(0, nested.rfind("</rdf:RDF>")), false},
		};
		TemporaryFolder folder;
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.packet.substr(c.packet.size() - 120));
			std::string const path = folder.Path("in.png");
			WriteImageFile(PatternImage(16, 8, 3, 8), path);
			InsertPngChunk(path, "iTXt", XmpTextChunkData(c.packet));
			WarningLines warnings;
			std::vector<std::uint8_t> const read = ReadImageFile(path).Xmp();
			if (c.readable)
			{
				EXPECT_EQ(c.packet, std::string(read.begin(), read.end()));
				EXPECT_TRUE(warnings.lines.empty());
			}
			else
				EXPECT_EQ(std::vector<std::string>{path + ": XMP data damaged (not readable as XMP); left out"},
						  warnings.lines);
		}
	}

	// A packet in any Unicode encoding (UTF-8, UTF-16 or UTF-32, either byte order, with a
	// byte-order mark or without) is taken from a JPEG or TIFF file and carried unchanged to
	// a JPEG output; a PNG or TIFF output holds it in UTF-8, its XML declaration saying so.
	TEST(XmpAndIptc, XmpInEveryUnicodeEncodingReachesEveryFormat)
	{
		// "Hafen Ü €" and a character beyond the basic plane (a surrogate pair in UTF-16)
		std::u32string const title = U"Hafen \u00DC \u20AC \U0001D11E";
		auto const packetWith = [&](std::u32string const& declaration) {
			std::u32string text = declaration +
								  U"<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
								  U"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
								  U"xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
								  U"<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
								  U"<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
			return text + title +
				   U"</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>"
				   U"<?xpacket end=\"w\"?>";
		};
		// the text in UTF-8 or in code units of `unit` bytes, big-endian or not, with a mark or not
		auto const encoded = [](std::u32string const& text, int unit, bool bigEndian, bool mark) {
			std::vector<std::uint8_t> bytes;
			auto const put = [&](char32_t value) {
				for (int i = 0; i < unit; ++i)
					bytes.push_back(static_cast<std::uint8_t>(value >> (8 * (bigEndian ? unit - 1 - i : i))));
			};
			for (char32_t const c : (mark ? U"\uFEFF" : U"") + text)
			{
				if (unit == 1)
				{
					int const more = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
					static constexpr std::uint8_t kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
					bytes.push_back(static_cast<std::uint8_t>(kLead[more] | (c >> (6 * more))));
					for (int i = more - 1; i >= 0; --i)
						bytes.push_back(static_cast<std::uint8_t>(0x80 | ((c >> (6 * i)) & 0x3F)));
				}
				else if (unit == 2 && c >= 0x10000)
				{
					put(0xD800 + ((c - 0x10000) >> 10));
					put(0xDC00 + ((c - 0x10000) & 0x3FF));
				}
				else
					put(c);
			}
			return bytes;
		};
		struct Case
		{
			char const* name;
			int unit;
			bool bigEndian, mark, declared;
		};
		Case const cases[] = {
			{"UTF-8 with a mark", 1, false, true, false},
			{"UTF-16LE with a mark", 2, false, true, false},
			{"UTF-16BE with a mark", 2, true, true, true},
			{"UTF-16LE", 2, false, false, false},
			{"UTF-16BE", 2, true, false, false},
			{"UTF-32LE with a mark", 4, false, true, true},
			{"UTF-32BE with a mark", 4, true, true, false},
			{"UTF-32LE", 4, false, false, false},
		};
		TemporaryFolder folder;
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::u32string const declaration = c.declared ? U"<?xml version=\"1.0\" encoding=\"UTF-" +
																std::u32string(c.unit == 2 ? U"16" : U"32") + U"\"?>"
														  : U"";
			std::vector<std::uint8_t> const packet = encoded(packetWith(declaration), c.unit, c.bigEndian, c.mark);
			std::vector<std::uint8_t> const utf8 =
				encoded(packetWith(c.declared ? U"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : U""), 1, false, false);
			std::string const jpeg = folder.Path("in.jpg");
			WriteImageFile(PatternImage(16, 8, 3, 8), jpeg);
			std::vector<std::uint8_t> segment = XmpSegments("", "", 1)[0];
			segment.insert(segment.end(), packet.begin(), packet.end());
			InsertJpegSegments(jpeg, 0xE1, {segment});
			std::string const tiff = folder.Path("in.tif");
			WriteTiffWithMetadata(tiff, PatternImage(16, 8, 3, 8), std::string(packet.begin(), packet.end()), {}, {});
			for (std::string const& input : {jpeg, tiff})
			{
				WarningLines warnings;
				HostImage const read = ReadImageFile(input);
				EXPECT_TRUE(read.Xmp() == packet) << input;
				for (char const* name : {"out.jpg", "out.tif", "out.png"})
				{
					WriteImageFile(read, folder.Path(name));
					HostImage const written = ReadImageFile(folder.Path(name));
					bool const toJpeg = std::string(name) == "out.jpg";
					EXPECT_TRUE(written.Xmp() == (!toJpeg && c.unit != 1 ? utf8 : packet)) << input << " to " << name;
				}
				EXPECT_EQ(std::vector<std::string>{}, warnings.lines);
			}
		}
	}

	// A packet as a JPEG file holds it: the packet in its first segment, and the extension its
	// other segments hold (empty when it has none).
	std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> SplitForAJpegFile(std::string const& packet)
	{
		JpegXmpSegments const segments = JpegSegmentsForXmp(Bytes(packet), {}, "out.jpg");
		std::vector<std::uint8_t> const first = segments.Segment(0);
		std::vector<std::uint8_t> extension;
		for (std::size_t i = 1; i < segments.Count(); ++i)
		{
			std::vector<std::uint8_t> const piece = segments.Segment(i);
			extension.insert(extension.end(), piece.begin() + kPieceHeader, piece.end());
		}
		return {std::vector<std::uint8_t>(first.begin() + 29, first.end()), std::move(extension)};
	}

	// A line of each top-level property of packets (but the name of an extension), as
	// `line` gives it of the packet's structure and the property's number, sorted.
	template <typename Line>
	std::vector<std::string> PropertyLines(std::vector<std::vector<std::uint8_t>> const& packets, Line&& line)
	{
		std::vector<std::string> lines;
		for (std::vector<std::uint8_t> const& packet : packets)
		{
			std::shared_ptr<XmpStructure const> const structure = XmpStructure::Of(packet);
			EXPECT_TRUE(structure);
			for (std::size_t i = 0; structure && i < structure->Properties().size(); ++i)
				if (structure->LocalNameOf(structure->Properties()[i]) != "HasExtendedXMP")
					lines.push_back(line(*structure, i));
		}
		std::sort(lines.begin(), lines.end());
		return lines;
	}

	// The top-level properties of packets, each as its text with the namespaces of its name
	// and of the declarations it takes from outside it: what a property is, wherever it is
	// written.
	std::vector<std::string> PropertiesAsWritten(std::vector<std::vector<std::uint8_t>> const& packets)
	{
		return PropertyLines(packets, [](XmpStructure const& structure, std::size_t i) {
			XmpStructure::Property const& property = structure.Properties()[i];
			std::vector<std::string> taken;
			for (std::uint32_t n = 0; n < structure.NeededCountOf(i); ++n)
			{
				std::uint32_t const declaration = structure.Needed()[property.firstNeeded + n];
				taken.push_back(std::string(structure.PrefixOf(declaration)) + "=" +
								std::string(structure.UriOf(declaration)));
			}
			std::sort(taken.begin(), taken.end());
			std::string line =
				std::string(structure.NamespaceOf(property)) + " " + std::string(structure.TextOf(property.text));
			for (std::string const& declaration : taken)
				line += " " + declaration;
			return line;
		});
	}

	// The top-level properties of packets, each as its text with the value of the xml:lang in
	// scope at its node element.
	std::vector<std::string> PropertiesWithTheirLanguages(std::vector<std::vector<std::uint8_t>> const& packets)
	{
		return PropertyLines(packets, [](XmpStructure const& structure, std::size_t i) {
			XmpStructure::Property const& property = structure.Properties()[i];
			std::string_view lang = structure.TextOf(structure.Nodes()[property.node].lang);
			lang = lang.empty() ? lang : lang.substr(lang.find('=') + 2, lang.size() - lang.find('=') - 3);
			return std::string(structure.TextOf(property.text)) + " lang " + std::string(lang);
		});
	}

	// The properties exiv2 reads of packets (each read apart, as exiv2 reads a JPEG file's
	// packet), as Properties() gives them, sorted; and whether it read them all.
	std::vector<std::string> PropertiesExiv2Reads(std::vector<std::vector<std::uint8_t>> const& packets, bool& read)
	{
		std::set<std::string> lines;
		read = true;
		for (std::vector<std::uint8_t> const& packet : packets)
		{
			Exiv2::XmpData xmp;
			read = read && Exiv2::XmpParser::decode(xmp, std::string(packet.begin(), packet.end())) == 0;
			std::vector<std::string> const each = Properties(packet);
			lines.insert(each.begin(), each.end());
		}
		return std::vector<std::string>(lines.begin(), lines.end());
	}

	// The properties of node elements that say the same of them (rdf:Description, rdf:about,
	// xml:lang) are written in one element where they can be: not where their declarations
	// bind a prefix to two namespaces, nor where their attributes share a name. Each keeps
	// its namespaces and the language in scope at it, where a packet is split for a JPEG
	// file and joined again; and exiv2, which takes a node element's xml:lang for a property
	// and refuses it on two of them and on rdf:RDF, reads each packet written with what it
	// read of the packet given, or reads it where it refused it only for where the language
	// stood.
	TEST(ExtendedXmp, APacketWrittenAgainSaysOfEachPropertyWhatItsNodeElementSaid)
	{
		std::string const history = "<rdf:Description rdf:about=\"\" xmlns:h=\"urn:h#\"><h:History>" +
									std::string(100000, 'h') + "</h:History></rdf:Description>";
		auto const node = [](std::string const& attributes, std::string const& properties) {
			return "<rdf:Description rdf:about=\"\"" + attributes + ">" + properties + "</rdf:Description>";
		};
		std::string const fr = " xml:lang=\"fr\"";
		struct Case
		{
			char const* name;
			std::string packet;
			bool exiv2Reads; // the packet given
		};
		Case const cases[] = {
			{"a prefix bound to two namespaces",
			 XmpWithTitleAndRating(node(" xmlns:e=\"urn:e1#\"", "<e:p>1</e:p>") +
								   node(" xmlns:e=\"urn:e2#\"", "<e:q>2</e:q>") + history),
			 true},
			{"the default namespace bound to two",
			 XmpWithTitleAndRating(node(" xmlns=\"urn:d1#\"", "<p>1</p>") + node(" xmlns=\"urn:d2#\"", "<q>2</q>") +
								   history),
			 true},
			{"an attribute in two node elements",
			 XmpWithTitleAndRating("<rdf:Description rdf:about=\"\" xmlns:e=\"urn:e#\" e:a=\"1\"/>"
								   "<rdf:Description rdf:about=\"\" xmlns:f=\"urn:e#\" f:a=\"2\"/>" +
								   history),
			 false},
			{"languages inherited and stated",
			 XmpWithTitleAndRating(node(fr + " xmlns:e=\"urn:e#\"", "<e:p>1</e:p>") + history, "", " xml:lang=\"de\""),
			 true},
			{"a language stated on two node elements",
			 XmpWithTitleAndRating(node(fr + " xmlns:e=\"urn:e#\"", "<e:p>1</e:p>") +
								   node(fr + " xmlns:e=\"urn:e#\"", "<e:q>2</e:q>") + history),
			 false},
			{"a language on rdf:RDF",
			 XmpWithTitleAndRating(node(fr + " xmlns:e=\"urn:e#\"", "<e:p>1</e:p>") + history, " xml:lang=\"de\""),
			 false},
		};
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			WarningLines warnings;
			auto const [standard, extension] = SplitForAJpegFile(c.packet);
			ASSERT_FALSE(extension.empty());
			std::vector<std::uint8_t> const joined = XmpAsOnePacket(standard, extension, "out.png");
			std::vector<std::string> const properties = PropertiesAsWritten({Bytes(c.packet)});
			EXPECT_EQ(properties, PropertiesAsWritten({standard, extension}));
			EXPECT_EQ(properties, PropertiesAsWritten({joined}));
			std::vector<std::string> const languages = PropertiesWithTheirLanguages({Bytes(c.packet)});
			EXPECT_EQ(languages, PropertiesWithTheirLanguages({standard, extension}));
			EXPECT_EQ(languages, PropertiesWithTheirLanguages({joined}));
			bool read = false;
			std::vector<std::string> const exiv2 = PropertiesExiv2Reads({Bytes(c.packet)}, read);
			EXPECT_EQ(c.exiv2Reads, read);
			if (read)
			{
				EXPECT_EQ(exiv2, PropertiesExiv2Reads({standard, extension}, read));
				EXPECT_TRUE(read);
				EXPECT_EQ(exiv2, PropertiesExiv2Reads({joined}, read));
				EXPECT_TRUE(read);
			}
			else if (c.name != std::string("an attribute in two node elements"))
			{
				PropertiesExiv2Reads({standard, extension}, read);
				EXPECT_TRUE(read);
				PropertiesExiv2Reads({joined}, read);
				EXPECT_TRUE(read);
			}
			EXPECT_EQ(std::vector<std::string>{}, warnings.lines);
		}
	}

	// A packet written again is no larger than it was but for its wrapper and the
	// declarations its parts each take, every property as it was, taking the namespaces it
	// took: split for a JPEG file into a packet and an extension, and joined again from them
	// for a PNG or TIFF file. The packets: one whose properties each declare their own
	// namespace (whose declarations went onto each written rdf:Description as well: 1 MB
	// became 1.57 MB), one whose 1,000 structures take 300 namespaces declared once, on rdf:RDF
	// or on the rdf:Description holding them (the 300 repeated on each written one: 2.9 MB
	// became 8.7 MB).
	TEST(ExtendedXmp, APacketWrittenAgainGrowsByNoMoreThanItsWrapperAndTheDeclarationsItsPartsTake)
	{
		std::string own;
		for (int i = 0; own.size() < (1u << 20); ++i)
		{
			std::string const n = std::to_string(i);
			own += "<n" + n + ":p xmlns:n" + n + "=\"urn:n" + n + "#\">v</n" + n + ":p>";
		}
		std::string shared, fields, structures;
		for (int i = 0; i < 300; ++i)
		{
			std::string const n = std::to_string(i);
			shared += " xmlns:n" + n + "=\"urn:n" + n + "#\"";
			fields += " n" + n + ":f=\"v\"";
		}
		for (int i = 0; i < 1000; ++i)
			structures +=
				"<s:p" + std::to_string(i) + "><rdf:Description" + fields + "/></s:p" + std::to_string(i) + ">";
		struct Case
		{
			char const* name;
			std::string packet;
			std::size_t declarations; // the bytes of those the properties share
		};
		std::string const holding = "<rdf:Description rdf:about=\"\" xmlns:s=\"urn:s#\"";
		Case const cases[] = {
			{"their own declarations",
			 XmpWithTitleAndRating("<rdf:Description rdf:about=\"\">" + own + "</rdf:Description>"), 0},
			{"declarations shared on rdf:RDF",
			 XmpWithTitleAndRating(holding + ">" + structures + "</rdf:Description>", shared), shared.size()},
			{"declarations shared on their rdf:Description",
			 XmpWithTitleAndRating(holding + shared + ">" + structures + "</rdf:Description>"), shared.size()},
		};
		constexpr std::size_t kWrappers = 1000; // (two packets', and a few descriptions' start tags)
		for (Case const& c : cases)
		{
			SCOPED_TRACE(c.name);
			std::size_t const most = c.packet.size() + 2 * c.declarations + kWrappers;
			WarningLines warnings;
			auto const [standard, extension] = SplitForAJpegFile(c.packet);
			ASSERT_FALSE(extension.empty());
			EXPECT_LE(standard.size() + extension.size(), most);
			std::vector<std::uint8_t> const joined = XmpAsOnePacket(standard, extension, "out.png");
			EXPECT_LE(joined.size(), most);
			std::vector<std::string> const properties = PropertiesAsWritten({Bytes(c.packet)});
			EXPECT_EQ(properties, PropertiesAsWritten({standard, extension}));
			EXPECT_EQ(properties, PropertiesAsWritten({joined}));
			EXPECT_EQ(std::vector<std::string>{}, warnings.lines);
		}
	}

} // namespace
