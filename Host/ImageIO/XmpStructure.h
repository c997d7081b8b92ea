#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Wendale::ImageIO
{

	// What an XMP packet holds, found in one pass over its text (expat's, time linear in its
	// size): the packet is well-formed XML in a Unicode encoding (UTF-8, UTF-16 or UTF-32,
	// either byte order, with or without a byte-order mark), without a document type
	// declaration (so without entities of its own), whose root is x:xmpmeta holding an
	// rdf:RDF or rdf:RDF itself. Its top-level properties are the attributes (rdf:about and
	// the like aside) and child elements of the node elements of rdf:RDF (rdf:Description),
	// kept as the ranges of their text, so that they can be written again elsewhere as they
	// were, with the namespace declarations they take from around them.
	class XmpStructure
	{
	public:
		// A range of Text().
		struct Span
		{
			std::uint32_t begin = 0;
			std::uint32_t end = 0;
		};

		// (Twenty bytes: a packet may hold a million.)
		struct Property
		{
			Span text; // `p:name="value"` for an attribute, the whole element (from '<') for an element
			std::uint32_t name; // the declaration (of Declarations()) of its name's namespace
			std::uint32_t node; // its node element (of Nodes())
			// its declarations from outside itself but its name's: Needed() from here to the next
			// property's
			std::uint32_t firstNeeded;
		};

		// The node element a property is of: the quoted value of its rdf:about ("" when it
		// has none), the xml:lang attribute in scope at it (its own, or that of rdf:RDF or
		// x:xmpmeta, which it inherits; none when there is none) and whether it is its own,
		// and whether it is an rdf:Description (or else a typed node: TypeOf()).
		struct Node
		{
			Span about;
			Span lang;
			bool description;
			bool ownLang;
		};

		// A typed node's element name, and the declaration (of Declarations()) of its
		// namespace (kNoDeclaration for a name in none).
		struct Type
		{
			std::uint32_t node;
			Span name;
			std::uint32_t declaration;
		};
		static constexpr std::uint32_t kNoDeclaration = UINT32_MAX;

		// The packet's structure; nothing when it is not XMP as above. Throws std::bad_alloc
		// when the memory for it cannot be had. The structure of the last large packet read is
		// kept for the next time the same bytes at the same place are asked for (a packet read
		// from a file, then written): a second pass over them is spared. A structure of a packet
		// in UTF-8 views its bytes: they must outlive it.
		static std::shared_ptr<XmpStructure const> Of(std::vector<std::uint8_t> const& packet);

		XmpStructure(XmpStructure const&) = delete;
		XmpStructure& operator=(XmpStructure const&) = delete;

		// The packet's text in UTF-8 (the packet itself when it was UTF-8).
		std::string_view Text() const { return _text; }
		std::string_view TextOf(Span span) const { return _text.substr(span.begin, span.end - span.begin); }

		// The namespace declarations the properties take, each as its attribute's text
		// (`xmlns:p="uri"`, `xmlns="uri"`); their prefixes and URIs (the value as written).
		std::vector<Span> const& Declarations() const { return _declarations; }
		std::string_view PrefixOf(std::uint32_t declaration) const;
		std::string_view UriOf(std::uint32_t declaration) const;

		std::vector<Node> const& Nodes() const { return _nodes; }
		// The type of a node that is not an rdf:Description, or nothing.
		Type const* TypeOf(std::uint32_t node) const;
		std::vector<Property> const& Properties() const { return _properties; }
		std::vector<std::uint32_t> const& Needed() const { return _needed; }
		// How many declarations (of Needed(), from its firstNeeded on) property `index` takes.
		std::uint32_t NeededCountOf(std::size_t index) const
		{
			return (index + 1 < _properties.size() ? _properties[index + 1].firstNeeded
												   : static_cast<std::uint32_t>(_needed.size())) -
				   _properties[index].firstNeeded;
		}
		// Whether a property is an attribute of its node element (or else an element in it).
		bool IsAttribute(Property const& property) const { return _text[property.text.begin] != '<'; }

		// A property's local name, and the namespace it is of (the URI as written).
		std::string_view LocalNameOf(Property const& property) const;
		std::string_view NamespaceOf(Property const& property) const { return UriOf(property.name); }

		// The property naming the packet's extension (xmpNote:HasExtendedXMP) and the
		// extension it names, or -1 and "".
		std::ptrdiff_t ExtensionNameProperty() const { return _extensionNameProperty; }
		std::string ExtensionName() const;

		// The quoted value of x:xmptk on x:xmpmeta (the toolkit that wrote the packet), or "".
		std::string_view Toolkit() const { return TextOf(_toolkit); }
		// The xml:lang attribute of rdf:RDF or else of x:xmpmeta (what the node elements
		// inherit), or "".
		std::string_view Language() const { return TextOf(_language); }

	private:
		XmpStructure() = default;
		friend class XmpStructureReader;

		std::string _converted; // the text when the packet was not UTF-8
		std::string_view _text;
		std::vector<Span> _declarations;
		std::vector<Node> _nodes;
		std::vector<Type> _types; // (in the order of their nodes)
		std::vector<Property> _properties;
		std::vector<std::uint32_t> _needed;
		std::ptrdiff_t _extensionNameProperty = -1;
		Span _extensionName; // the value of that property
		Span _toolkit;
		Span _language;
	};

	// Whether a packet is in UTF-8, as its first bytes tell.
	bool XmpIsUtf8(std::vector<std::uint8_t> const& packet);

	// The packet in UTF-8, written again where it was in another encoding (its XML
	// declaration, if any, naming UTF-8); unchanged when it is in UTF-8 or not in the
	// encoding its first bytes tell.
	std::vector<std::uint8_t> XmpInUtf8(std::vector<std::uint8_t> packet);

	namespace XmpNamespaces
	{
		constexpr std::string_view kMeta = "adobe:ns:meta/";
		constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
		constexpr std::string_view kNote = "http://ns.adobe.com/xmp/note/";
	} // namespace XmpNamespaces

} // namespace Wendale::ImageIO
