#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XmpStructure.h"

namespace Wendale::ImageIO
{

	// Writes an XMP packet again from top-level properties of packets read (XmpStructure),
	// each copied as its text was, in the order added: those of one node element in one
	// rdf:Description, with the xml:lang in scope at that node, as long as their declarations
	// are not too many for one element (a reader may refuse a thousand in scope). A property
	// takes the declarations its text needs from outside it (those inside it go with its
	// text): rdf:RDF declares the first kMostDeclarations prefixes met, each bound as first
	// met, so that declarations many properties share are written once; a prefix met bound
	// otherwise, or past that many, is declared on the rdf:Description that takes it. Time
	// linear in what it writes, when the properties of each packet read are added together;
	// the packets read are kept until Finished().
	class XmpPacketWriter
	{
	public:
		// A packet with its packet wrapper (the header and trailer a standard packet has), or
		// without it (as an extension is written). A writer that measures keeps no bytes, only
		// their count (Size()): the size to reserve for a large packet, which would otherwise
		// be held twice as its buffer grows.
		explicit XmpPacketWriter(bool wrapped, bool measures = false);

		void Reserve(std::size_t bytes) { _text.reserve(bytes); }
		std::size_t Size() const { return _size; }

		// The written x:xmpmeta names the toolkit that wrote `packet` (its x:xmptk), if any.
		void KeepToolkitOf(XmpStructure const& packet) { _toolkit = packet.Toolkit(); }

		void Add(XmpStructure const& from, std::size_t property);
		// The property naming the packet's extension by its digest.
		void AddExtensionName(std::string const& digest);

		// Whether a property can be written: not one binding the rdf prefix to another namespace
		// outside its text, nor one of a typed node, whose type a description would lose.
		static bool Writes(XmpStructure const& from, std::size_t property);

		// The packet's bytes; empty when a property added could not be written. (Its header,
		// which declares what the properties take, is put before them here: within the room
		// reserved, the rest moved up once.)
		std::vector<std::uint8_t> Finished();

	private:
		static constexpr std::size_t kMostDeclarations = 256;

		void Flush();
		void Append(std::string_view text);

		bool _wrapped;
		bool _measures;
		bool _failed = false;
		std::size_t _size = 0;
		std::vector<std::uint8_t> _text;
		std::string_view _toolkit;
		// the prefixes rdf:RDF declares, bound to their URIs; and their declarations as written
		std::unordered_map<std::string_view, std::string_view> _outer;
		std::vector<std::string_view> _outerDeclarations;
		XmpStructure const* _from = nullptr;
		std::uint32_t _node = 0;
		std::vector<std::uint32_t> _group; // properties of _from's node _node, the group numbered _groupNumber
		std::uint32_t _groupNumber = 1;
		std::vector<std::uint32_t> _declarations; // those the group's rdf:Description declares
		std::vector<std::uint32_t> _groupTaking; // of each declaration of _from, the last group taking it
		// the declarations a property takes that its group does not take yet
		struct Taking
		{
			std::uint32_t declaration;
			std::string_view prefix;
			std::string_view uri;
			std::string_view const* outer; // the URI rdf:RDF binds its prefix to, if any
		};
		std::vector<Taking> _taking;
	};

} // namespace Wendale::ImageIO
