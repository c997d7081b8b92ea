#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "XmpStructure.h"

namespace Wendale::ImageIO
{

	// Writes an XMP packet again from top-level properties of packets read (XmpStructure),
	// each copied as its text was, in the order added: those of node elements one after
	// another that say the same of them (an rdf:Description, or a typed node of one type; one
	// rdf:about; one language in scope, whether they state it or inherit it) in one such
	// element, as long as their declarations agree and are not too many for one element (a
	// reader may refuse a thousand in scope) and their attributes differ. A property takes the
	// declarations its text needs from outside it (those inside it go with its text): rdf:RDF
	// declares the first kMostDeclarations prefixes met, each bound as first met, so that
	// declarations many properties share are written once; a prefix met bound otherwise, or
	// past that many, is declared on the element that takes it.
	//
	// The language: x:xmpmeta states the one the node elements of the packet given to
	// KeepToolkitAndLanguageOf inherit (readers of XMP take it there as no property), and an
	// element states the language in scope at its node elements where any of them stated it
	// or where it is not that one (once, where some stated it and others inherited it): so
	// that a packet read again as XMP (which takes a node element's xml:lang for a property,
	// and refuses it on two node elements and on rdf:RDF) is read as the packets it was
	// written from. Time linear in what it writes, when the properties of each packet read are
	// added together; the packets read are kept until Finished().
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

		// The written x:xmpmeta names the toolkit that wrote `packet` (its x:xmptk), if any,
		// and states the language its node elements inherit, if any.
		void KeepToolkitAndLanguageOf(XmpStructure const& packet);

		void Add(XmpStructure const& from, std::size_t property);
		// The property naming the packet's extension by its digest.
		void AddExtensionName(std::string const& digest);

		// Whether a property can be written: not one binding the rdf prefix to another namespace
		// outside its text, nor one of a typed node whose type is in no namespace.
		static bool Writes(XmpStructure const& from, std::size_t property);

		// The packet's bytes; empty when a property added could not be written. (Its header,
		// which declares what the properties take, is put before them here: within the room
		// reserved, the rest moved up once.)
		std::vector<std::uint8_t> Finished();

	private:
		static constexpr std::size_t kMostDeclarations = 256;

		// The properties of one node element added one after another: those of _group up to `end`.
		struct Run
		{
			XmpStructure const* from;
			std::uint32_t node;
			std::uint32_t end;
		};
		// A declaration a property takes that its element does not take yet.
		struct Taking
		{
			std::uint32_t declaration;
			std::string_view prefix;
			std::string_view uri;
			std::string_view const* outer; // the URI rdf:RDF binds its prefix to, if any
		};

		bool Collect(XmpStructure const& from, std::size_t number, std::size_t& added);
		void Flush();
		void WriteElement(std::size_t firstRun, std::size_t endRun);
		bool AttributesDiffer() const;
		void Append(std::string_view text);

		bool _wrapped;
		bool _measures;
		bool _failed = false;
		std::size_t _size = 0;
		std::vector<std::uint8_t> _text;
		std::string_view _toolkit;
		std::string_view _language; // x:xmpmeta's xml:lang attribute, or ""
		// the prefixes rdf:RDF declares, bound to their URIs; and their declarations as written
		std::unordered_map<std::string_view, std::string_view> _outer;
		std::vector<std::string_view> _outerDeclarations;
		// the element being written: its runs, their properties, the declarations it states,
		// and the prefixes its properties take, bound to their URIs (and so looked up, once they
		// are of more than one run)
		std::vector<Run> _runs;
		std::vector<std::uint32_t> _group;
		std::vector<std::string_view> _declarations;
		std::vector<std::pair<std::string_view, std::string_view>> _groupBindings;
		std::unordered_map<std::string_view, std::string_view> _bindings;
		bool _bindingsIndexed = false;
		std::uint32_t _groupNumber = 1;
		// of each packet added from, of each of its declarations, the last element taking it
		std::vector<std::pair<XmpStructure const*, std::vector<std::uint32_t>>> _taken;
		std::vector<std::uint32_t>* _groupTaking = nullptr; // (that of the packet added from last)
		std::vector<Taking> _taking;
	};

	// The top-level properties of packets in the order a writer best takes them, the order in
	// which the packet it writes holds them: those of node elements that one element can write
	// (of one kind, rdf:about and language) together, their attributes before their elements,
	// each in their packets' order; the groups in the order of what their elements say
	// (rdf:Description elements first), whichever packet holds them. So a packet split in two
	// and joined again is written as it was.
	class XmpWritingOrder
	{
	public:
		explicit XmpWritingOrder(std::vector<XmpStructure const*> packets);

		// Each property, as the number of its packet (of those given) and its own number.
		template <typename Each>
		void ForEach(Each&& each) const
		{
			for (std::size_t kind = 0, begin = 0; kind < _kindEnds.size(); begin = _kindEnds[kind++])
				for (bool const attributes : {true, false})
					for (std::size_t at = begin; at < _kindEnds[kind]; ++at)
					{
						auto const [packet, node] = _nodes[at];
						std::uint32_t const first = _firsts[packet][node];
						std::uint32_t const elements = _elements[at];
						std::uint32_t const end = _firsts[packet][node + 1];
						for (std::uint32_t i = attributes ? first : elements; i < (attributes ? elements : end); ++i)
							each(packet, i);
					}
		}

	private:
		std::vector<std::pair<std::uint32_t, std::uint32_t>> _nodes; // (packet, node), in the order taken
		std::vector<std::uint32_t> _elements; // of each of them, its first property that is an element
		std::vector<std::uint32_t> _kindEnds; // where the nodes of each kind end
		std::vector<std::vector<std::uint32_t>> _firsts; // of each packet's nodes, the first property (and the end)
	};

} // namespace Wendale::ImageIO
