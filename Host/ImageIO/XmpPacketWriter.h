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
	// rdf:Description declaring the namespaces they take, as long as their prefixes agree and
	// their declarations are not too many for one element (a reader may refuse a thousand).
	// Time linear in what it writes.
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

		void Add(XmpStructure const& from, std::size_t property);
		// The property naming the packet's extension by its digest.
		void AddExtensionName(std::string const& digest);

		// The packet's bytes; empty when a property could not be written (one binding the rdf prefix
		// to another namespace, or of a typed node, whose type a description would lose).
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
		XmpStructure const* _from = nullptr;
		std::uint32_t _node = 0;
		std::vector<std::uint32_t> _group; // properties of _from's node _node
		std::vector<std::uint32_t> _declarations; // those the group takes
		std::unordered_map<std::string_view, std::string_view> _prefixes; // their prefixes and URIs
	};

} // namespace Wendale::ImageIO
