#include "XmpPacketWriter.h"

#include <cstring>

namespace Wendale::ImageIO
{

	XmpPacketWriter::XmpPacketWriter(bool wrapped, bool measures) : _wrapped(wrapped), _measures(measures)
	{
		if (_wrapped)
			Append("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
		Append("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"");
		Append(XmpNamespaces::kRdf);
		Append("\">");
	}

	void XmpPacketWriter::Add(XmpStructure const& from, std::size_t number)
	{
		XmpStructure::Property const& property = from.Properties()[number];
		if (!from.Nodes()[property.node].description)
			_failed = true;
		if (_failed)
			return;
		if (&from != _from || property.node != _node)
			Flush();
		_from = &from;
		_node = property.node;
		// the declarations it takes: its name's, and those its text takes from outside it
		auto const takes = [&](auto&& each) {
			if (!each(property.name))
				return false;
			for (std::uint32_t i = 0, count = from.NeededCountOf(number); i < count; ++i)
				if (!each(from.Needed()[property.firstNeeded + i]))
					return false;
			return true;
		};
		bool const agrees = takes([&](std::uint32_t declaration) {
			auto const found = _prefixes.find(from.PrefixOf(declaration));
			return found == _prefixes.end() || found->second == from.UriOf(declaration);
		});
		if (!agrees || _declarations.size() >= kMostDeclarations)
			Flush();
		takes([&](std::uint32_t declaration) {
			std::string_view const prefix = from.PrefixOf(declaration);
			std::string_view const uri = from.UriOf(declaration);
			if (prefix == "rdf")
			{
				_failed = _failed || uri != XmpNamespaces::kRdf;
				return true;
			}
			if (_prefixes.emplace(prefix, uri).second)
				_declarations.push_back(declaration);
			return true;
		});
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
			_prefixes.clear();
			return;
		}
		XmpStructure const& from = *_from;
		XmpStructure::Node const& node = from.Nodes()[_node];
		Append("<rdf:Description rdf:about=");
		Append(node.about.end == 0 ? std::string_view("\"\"") : from.TextOf(node.about));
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
		_prefixes.clear();
	}

	std::vector<std::uint8_t> XmpPacketWriter::Finished()
	{
		Flush();
		if (_failed)
			return {};
		Append("</rdf:RDF></x:xmpmeta>");
		if (_wrapped)
			Append("<?xpacket end=\"w\"?>");
		return std::move(_text);
	}

} // namespace Wendale::ImageIO
