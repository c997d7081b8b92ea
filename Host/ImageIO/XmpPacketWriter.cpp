#include "XmpPacketWriter.h"

#include <cstring>

namespace Wendale::ImageIO
{
	namespace
	{

		// The declarations a property takes from outside its text, given to `each` in turn
		// (some may come twice) until it returns false: its name's, unless its own element
		// declares it, and those its text needs.
		template <typename Each>
		bool EachTaken(XmpStructure const& from, std::size_t number, Each&& each)
		{
			XmpStructure::Property const& property = from.Properties()[number];
			std::uint32_t const nameAt = from.Declarations()[property.name].begin;
			if ((nameAt < property.text.begin || nameAt >= property.text.end) && !each(property.name))
				return false;
			for (std::uint32_t i = 0, count = from.NeededCountOf(number); i < count; ++i)
				if (!each(from.Needed()[property.firstNeeded + i]))
					return false;
			return true;
		}

	} // namespace

	XmpPacketWriter::XmpPacketWriter(bool wrapped, bool measures) : _wrapped(wrapped), _measures(measures)
	{
	}

	bool XmpPacketWriter::Writes(XmpStructure const& from, std::size_t property)
	{
		return from.Nodes()[from.Properties()[property].node].description &&
			   EachTaken(from, property, [&](std::uint32_t declaration) {
				   // (most are found not to bind rdf by their first bytes)
				   return from.TextOf(from.Declarations()[declaration]).substr(0, 9) != "xmlns:rdf" ||
						  from.PrefixOf(declaration) != "rdf" || from.UriOf(declaration) == XmpNamespaces::kRdf;
			   });
	}

	void XmpPacketWriter::Add(XmpStructure const& from, std::size_t number)
	{
		XmpStructure::Property const& property = from.Properties()[number];
		_failed = _failed || !from.Nodes()[property.node].description;
		if (_failed)
			return;
		if (&from != _from || property.node != _node)
			Flush();
		if (&from != _from)
			_groupTaking.assign(from.Declarations().size(), 0);
		_from = &from;
		_node = property.node;
		// the declarations it takes that the group does not take yet (the properties of one node
		// take their prefixes from the same declarations, around the node), and how many the
		// group's rdf:Description would declare
		std::size_t added = 0;
		auto const collect = [&] {
			_taking.clear();
			added = 0;
			std::size_t outerRoom = kMostDeclarations - _outerDeclarations.size();
			EachTaken(from, number, [&](std::uint32_t declaration) {
				if (_groupTaking[declaration] == _groupNumber)
					return true;
				std::string_view const prefix = from.PrefixOf(declaration);
				std::string_view const uri = from.UriOf(declaration);
				if (prefix == "rdf")
				{
					_failed = _failed || uri != XmpNamespaces::kRdf;
					return !_failed;
				}
				auto const found = _outer.find(prefix);
				std::string_view const* const outer = found == _outer.end() ? nullptr : &found->second;
				_taking.push_back({declaration, prefix, uri, outer});
				if (outer == nullptr && !prefix.empty() && outerRoom > 0)
					--outerRoom;
				else if (outer == nullptr || *outer != uri)
					++added;
				return true;
			});
		};
		collect();
		if (_failed)
			return;
		if (!_group.empty() && _declarations.size() + added > kMostDeclarations)
		{
			Flush();
			collect();
		}
		for (Taking const& taking : _taking)
		{
			if (_groupTaking[taking.declaration] == _groupNumber) // (taken twice by the property)
				continue;
			_groupTaking[taking.declaration] = _groupNumber;
			std::string_view const* outer = taking.outer;
			// (the default namespace is declared where it is taken: on rdf:RDF, it would also be
			// that of unprefixed names in other properties, which have none)
			if (outer == nullptr && !taking.prefix.empty() && _outerDeclarations.size() < kMostDeclarations)
			{
				outer = &_outer.emplace(taking.prefix, taking.uri).first->second;
				_outerDeclarations.push_back(from.TextOf(from.Declarations()[taking.declaration]));
			}
			if (outer == nullptr || *outer != taking.uri)
				_declarations.push_back(taking.declaration);
		}
		_group.push_back(static_cast<std::uint32_t>(number));
	}

	void XmpPacketWriter::AddExtensionName(std::string const& digest)
	{
		Flush();
		Append("<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"");
		Append(XmpNamespaces::kNote);
		Append("\" xmpNote:HasExtendedXMP=\"" + digest + "\"/>");
	}

	void XmpPacketWriter::Append(std::string_view text)
	{
		_size += text.size();
		if (text.empty() || _measures)
			return;
		std::size_t const at = _text.size();
		_text.resize(at + text.size());
		std::memcpy(&_text[at], text.data(), text.size());
	}

	void XmpPacketWriter::Flush()
	{
		if (_group.empty() || _failed)
		{
			_group.clear();
			_declarations.clear();
			++_groupNumber;
			return;
		}
		XmpStructure const& from = *_from;
		XmpStructure::Node const& node = from.Nodes()[_node];
		Append("<rdf:Description rdf:about=");
		Append(node.about.end == 0 ? std::string_view("\"\"") : from.TextOf(node.about));
		if (node.lang.end != 0)
		{
			Append(" ");
			Append(from.TextOf(node.lang));
		}
		for (std::uint32_t const declaration : _declarations)
		{
			Append(" ");
			Append(from.TextOf(from.Declarations()[declaration]));
		}
		bool elements = false;
		for (std::uint32_t const number : _group)
		{
			XmpStructure::Property const& property = from.Properties()[number];
			if (from.IsAttribute(property))
			{
				Append(" ");
				Append(from.TextOf(property.text));
			}
			else
				elements = true;
		}
		if (elements)
		{
			Append(">");
			for (std::uint32_t const number : _group)
				if (!from.IsAttribute(from.Properties()[number]))
					Append(from.TextOf(from.Properties()[number].text));
			Append("</rdf:Description>");
		}
		else
			Append("/>");
		_group.clear();
		_declarations.clear();
		++_groupNumber;
	}

	std::vector<std::uint8_t> XmpPacketWriter::Finished()
	{
		Flush();
		if (_failed)
			return {};
		Append("</rdf:RDF></x:xmpmeta>");
		if (_wrapped)
			Append("<?xpacket end=\"w\"?>");
		// the header, now that what rdf:RDF declares is known
		auto const header = [&](auto&& put) {
			if (_wrapped)
				put("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
			put("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"");
			if (!_toolkit.empty())
			{
				put(" x:xmptk=");
				put(_toolkit);
			}
			put("><rdf:RDF xmlns:rdf=\"");
			put(XmpNamespaces::kRdf);
			put("\"");
			for (std::string_view const declaration : _outerDeclarations)
			{
				put(" ");
				put(declaration);
			}
			put(">");
		};
		std::size_t bytes = 0;
		header([&](std::string_view piece) { bytes += piece.size(); });
		_size += bytes;
		if (_measures)
			return {};
		std::size_t const body = _text.size();
		_text.resize(body + bytes);
		std::memmove(_text.data() + bytes, _text.data(), body);
		std::size_t at = 0;
		header([&](std::string_view piece) {
			std::memcpy(_text.data() + at, piece.data(), piece.size());
			at += piece.size();
		});
		return std::move(_text);
	}

} // namespace Wendale::ImageIO
