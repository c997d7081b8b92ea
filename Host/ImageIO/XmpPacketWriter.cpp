#include "XmpPacketWriter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

namespace Wendale::ImageIO
{
	namespace
	{

		// The declarations a property takes from outside its text, given to `each` in turn
		// (some may come twice) until it returns false: its typed node's type's, its name's,
		// unless its own element declares it, and those its text needs.
		template <typename Each>
		bool EachTaken(XmpStructure const& from, std::size_t number, Each&& each)
		{
			XmpStructure::Property const& property = from.Properties()[number];
			XmpStructure::Type const* const type = from.TypeOf(property.node);
			if (type != nullptr && type->declaration != XmpStructure::kNoDeclaration && !each(type->declaration))
				return false;
			std::uint32_t const nameAt = from.Declarations()[property.name].begin;
			if ((nameAt < property.text.begin || nameAt >= property.text.end) && !each(property.name))
				return false;
			for (std::uint32_t i = 0, count = from.NeededCountOf(number); i < count; ++i)
				if (!each(from.Needed()[property.firstNeeded + i]))
					return false;
			return true;
		}

		// The value of a quoted attribute value or of an attribute (`name="value"`).
		std::string_view ValueOf(std::string_view text)
		{
			std::size_t const open = text.find_first_of("\"'");
			return open == std::string_view::npos || text.size() < open + 2
					   ? std::string_view()
					   : text.substr(open + 1, text.size() - open - 2);
		}

		std::string_view LocalOfName(std::string_view name)
		{
			return name.substr(name.find(':') + 1); // (npos + 1 is 0)
		}

		// What an element written for a node element says of its properties: whether it is an
		// rdf:Description, the namespace and local name of its type if not, its rdf:about and
		// the language in scope at it (one stated and one inherited alike: the same language,
		// which the element states once).
		struct NodeSays
		{
			bool description;
			std::string_view typeUri;
			std::string_view typeName;
			std::string_view about;
			std::string_view lang;

			NodeSays(XmpStructure const& from, std::uint32_t number)
			{
				XmpStructure::Node const& node = from.Nodes()[number];
				description = node.description;
				if (XmpStructure::Type const* const type = from.TypeOf(number))
				{
					typeUri = type->declaration == XmpStructure::kNoDeclaration ? std::string_view()
																				: from.UriOf(type->declaration);
					typeName = LocalOfName(from.TextOf(type->name));
				}
				about = ValueOf(from.TextOf(node.about));
				lang = ValueOf(from.TextOf(node.lang));
			}

			auto Tied() const { return std::tie(description, typeUri, typeName, about, lang); }
			bool operator==(NodeSays const& other) const { return Tied() == other.Tied(); }
			// (rdf:Description elements first)
			bool operator<(NodeSays const& other) const
			{
				return std::make_tuple(!description, typeUri, typeName, about, lang) <
					   std::make_tuple(!other.description, other.typeUri, other.typeName, other.about, other.lang);
			}

			std::size_t Hash() const
			{
				std::hash<std::string_view> const hash;
				return hash(about) ^ (hash(lang) * 31) ^ (hash(typeName) * 961) ^ (description ? 1 : 0);
			}
		};

	} // namespace

	XmpPacketWriter::XmpPacketWriter(bool wrapped, bool measures) : _wrapped(wrapped), _measures(measures)
	{
	}

	void XmpPacketWriter::KeepToolkitAndLanguageOf(XmpStructure const& packet)
	{
		_toolkit = packet.Toolkit();
		_language = packet.Language();
	}

	bool XmpPacketWriter::Writes(XmpStructure const& from, std::size_t property)
	{
		XmpStructure::Type const* const type = from.TypeOf(from.Properties()[property].node);
		return (type == nullptr || type->declaration != XmpStructure::kNoDeclaration) &&
			   EachTaken(from, property, [&](std::uint32_t declaration) {
				   // (most are found not to bind rdf by their first bytes)
				   return from.TextOf(from.Declarations()[declaration]).substr(0, 9) != "xmlns:rdf" ||
						  from.PrefixOf(declaration) != "rdf" || from.UriOf(declaration) == XmpNamespaces::kRdf;
			   });
	}

	// The declarations the property takes that the element does not take yet (_taking), and
	// how many of them the element would declare (`added`); false when one binds a prefix
	// the element takes to another namespace.
	bool XmpPacketWriter::Collect(XmpStructure const& from, std::size_t number, std::size_t& added)
	{
		_taking.clear();
		added = 0;
		bool agrees = true;
		std::size_t outerRoom = kMostDeclarations - _outerDeclarations.size();
		EachTaken(from, number, [&](std::uint32_t declaration) {
			if ((*_groupTaking)[declaration] == _groupNumber)
				return true;
			std::string_view const prefix = from.PrefixOf(declaration);
			std::string_view const uri = from.UriOf(declaration);
			if (prefix == "rdf")
			{
				_failed = _failed || uri != XmpNamespaces::kRdf;
				return !_failed;
			}
			auto const bound = _bindingsIndexed ? _bindings.find(prefix) : _bindings.end();
			if (bound != _bindings.end())
			{
				agrees = bound->second == uri;
				if (agrees) // (another packet's declaration binding it alike)
					(*_groupTaking)[declaration] = _groupNumber;
				return agrees;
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
		return agrees;
	}

	void XmpPacketWriter::Add(XmpStructure const& from, std::size_t number)
	{
		XmpStructure::Property const& property = from.Properties()[number];
		if (!_failed && !from.Nodes()[property.node].description)
		{
			XmpStructure::Type const* const type = from.TypeOf(property.node);
			_failed = type == nullptr || type->declaration == XmpStructure::kNoDeclaration;
		}
		if (_failed)
			return;
		bool newRun = _runs.empty() || _runs.back().from != &from || _runs.back().node != property.node;
		if (newRun && !_runs.empty() &&
			!(NodeSays(*_runs.back().from, _runs.back().node) == NodeSays(from, property.node)))
			Flush();
		if (_groupTaking == nullptr || _runs.empty() || _runs.back().from != &from)
		{
			auto taken =
				std::find_if(_taken.begin(), _taken.end(), [&](auto const& each) { return each.first == &from; });
			if (taken == _taken.end())
				taken = _taken.insert(_taken.end(), {&from, std::vector<std::uint32_t>(from.Declarations().size())});
			_groupTaking = &taken->second;
		}
		// (the prefixes the element takes, looked up once it takes them for more than one node
		// element: a node element binds each prefix once)
		if (newRun && !_group.empty() && !_bindingsIndexed)
		{
			_bindings.insert(_groupBindings.begin(), _groupBindings.end());
			_bindingsIndexed = true;
		}
		// the declarations it takes that the element does not take yet, and how many the
		// element would declare: a new element when they disagree or are too many
		std::size_t added = 0;
		bool const agrees = Collect(from, number, added);
		if (_failed)
			return;
		if (!_group.empty() && (!agrees || _declarations.size() + added > kMostDeclarations))
		{
			Flush();
			Collect(from, number, added);
			newRun = true;
		}
		for (Taking const& taking : _taking)
		{
			if ((*_groupTaking)[taking.declaration] == _groupNumber) // (taken twice by the property)
				continue;
			(*_groupTaking)[taking.declaration] = _groupNumber;
			if (_bindingsIndexed && !_bindings.emplace(taking.prefix, taking.uri).second)
				continue; // (declared alike by another declaration the property takes)
			_groupBindings.emplace_back(taking.prefix, taking.uri);
			std::string_view const* outer = taking.outer;
			// (the default namespace is declared where it is taken: on rdf:RDF, it would also be
			// that of unprefixed names in other properties, which have none)
			if (outer == nullptr && !taking.prefix.empty() && _outerDeclarations.size() < kMostDeclarations)
			{
				outer = &_outer.emplace(taking.prefix, taking.uri).first->second;
				_outerDeclarations.push_back(from.TextOf(from.Declarations()[taking.declaration]));
			}
			if (outer == nullptr || *outer != taking.uri)
				_declarations.push_back(from.TextOf(from.Declarations()[taking.declaration]));
		}
		if (newRun)
			_runs.push_back({&from, property.node, 0});
		_group.push_back(static_cast<std::uint32_t>(number));
		_runs.back().end = static_cast<std::uint32_t>(_group.size());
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

	// Whether the attributes of the runs of the element differ in their names (namespace and
	// local name), as those of one start tag must: those of each run do (as they did in their
	// node element), so those of the others are looked for among those of the run holding the
	// most, in a table of the others'.
	bool XmpPacketWriter::AttributesDiffer() const
	{
		// (a property by its place in _group, with its run's packet)
		auto const propertyAt = [&](XmpStructure const& from, std::uint32_t at) -> XmpStructure::Property const& {
			return from.Properties()[_group[at]];
		};
		auto const packetAt = [&](std::uint32_t at) -> XmpStructure const& {
			return *std::upper_bound(_runs.begin(), _runs.end(), at, [](std::uint32_t i, Run const& run) {
						return i < run.end;
					})->from;
		};
		std::size_t most = 0; // the run holding the most attributes
		std::size_t mostCount = 0;
		std::size_t others = 0;
		std::size_t holding = 0; // runs holding any
		for (std::size_t run = 0, begin = 0; run < _runs.size(); begin = _runs[run++].end)
		{
			XmpStructure const& from = *_runs[run].from;
			std::size_t count = 0;
			for (std::uint32_t at = static_cast<std::uint32_t>(begin); at < _runs[run].end; ++at)
				count += from.IsAttribute(propertyAt(from, at)) ? 1 : 0;
			holding += count != 0 ? 1 : 0;
			others += count;
			if (count > mostCount)
			{
				most = run;
				mostCount = count;
			}
		}
		if (holding < 2)
			return true;
		others -= mostCount;
		constexpr std::uint32_t kEmpty = UINT32_MAX;
		std::size_t slots = 2;
		while (slots < others * 2)
			slots <<= 1;
		std::vector<std::uint32_t> table(slots, kEmpty);
		// finds the name of an attribute (its namespace and local name) in the table, putting it
		// there when `put`; false when it is there
		auto const absent = [&](XmpStructure const& from, std::uint32_t at, bool put) {
			XmpStructure::Property const& property = propertyAt(from, at);
			std::string_view const local = from.LocalNameOf(property);
			std::string_view const uri = from.NamespaceOf(property);
			std::hash<std::string_view> const hash;
			for (std::size_t slot = (hash(local) ^ (hash(uri) * 31)) & (slots - 1);; slot = (slot + 1) & (slots - 1))
			{
				if (table[slot] == kEmpty)
				{
					if (put)
						table[slot] = at;
					return true;
				}
				XmpStructure const& other = packetAt(table[slot]);
				XmpStructure::Property const& named = propertyAt(other, table[slot]);
				if (other.LocalNameOf(named) == local && other.NamespaceOf(named) == uri)
					return false;
			}
		};
		for (std::size_t pass = 0; pass < 2; ++pass) // (the others put in the table, then those of the most)
			for (std::size_t run = 0, begin = 0; run < _runs.size(); begin = _runs[run++].end)
			{
				XmpStructure const& from = *_runs[run].from;
				for (std::uint32_t at = static_cast<std::uint32_t>(begin);
					 (run == most) == (pass == 1) && at < _runs[run].end; ++at)
					if (from.IsAttribute(propertyAt(from, at)) && !absent(from, at, pass == 0))
						return false;
			}
		return true;
	}

	void XmpPacketWriter::Flush()
	{
		if (!_group.empty() && !_failed)
		{
			if (_runs.size() > 1 && !AttributesDiffer())
				for (std::size_t run = 0; run < _runs.size(); ++run)
					WriteElement(run, run + 1);
			else
				WriteElement(0, _runs.size());
		}
		_runs.clear();
		_group.clear();
		_declarations.clear();
		_groupBindings.clear();
		if (_bindingsIndexed)
			_bindings.clear();
		_bindingsIndexed = false;
		++_groupNumber;
	}

	// The element of runs [firstRun, endRun) of _runs.
	void XmpPacketWriter::WriteElement(std::size_t firstRun, std::size_t endRun)
	{
		XmpStructure const& from = *_runs[firstRun].from;
		std::uint32_t const number = _runs[firstRun].node;
		XmpStructure::Node const& node = from.Nodes()[number];
		XmpStructure::Type const* const type = from.TypeOf(number);
		std::string_view const name = type == nullptr ? std::string_view("rdf:Description") : from.TextOf(type->name);
		Append("<");
		Append(name);
		Append(" rdf:about=");
		Append(node.about.end == 0 ? std::string_view("\"\"") : from.TextOf(node.about));
		// the language where a node element written in it stated it, or where it is not the one
		// inherited (as of its value alone, which the node elements written together share)
		std::string_view const lang = ValueOf(from.TextOf(node.lang));
		bool stated = false;
		for (std::size_t run = firstRun; run < endRun; ++run)
			stated = stated || _runs[run].from->Nodes()[_runs[run].node].ownLang;
		if (stated || lang != ValueOf(_language))
		{
			std::string_view const quote = lang.find('"') == std::string_view::npos ? "\"" : "'";
			Append(" xml:lang=");
			Append(quote);
			Append(lang);
			Append(quote);
		}
		for (std::string_view const declaration : _declarations)
		{
			Append(" ");
			Append(declaration);
		}
		std::uint32_t const begin = firstRun == 0 ? 0 : _runs[firstRun - 1].end;
		auto const each = [&](auto&& write) {
			for (std::size_t run = firstRun, at = begin; run < endRun; ++run)
				for (XmpStructure const& source = *_runs[run].from; at < _runs[run].end; ++at)
					write(source, source.Properties()[_group[at]]);
		};
		bool elements = false;
		each([&](XmpStructure const& source, XmpStructure::Property const& property) {
			if (source.IsAttribute(property))
			{
				Append(" ");
				Append(source.TextOf(property.text));
			}
			else
				elements = true;
		});
		if (elements)
		{
			Append(">");
			each([&](XmpStructure const& source, XmpStructure::Property const& property) {
				if (!source.IsAttribute(property))
					Append(source.TextOf(property.text));
			});
			Append("</");
			Append(name);
			Append(">");
		}
		else
			Append("/>");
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
			if (!_language.empty())
			{
				put(" ");
				put(_language);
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

	XmpWritingOrder::XmpWritingOrder(std::vector<XmpStructure const*> packets)
	{
		// each packet's nodes' first properties (a node's properties follow one another)
		_firsts.resize(packets.size());
		std::size_t nodes = 0;
		for (std::size_t packet = 0; packet < packets.size(); ++packet)
		{
			XmpStructure const& structure = *packets[packet];
			std::vector<std::uint32_t>& firsts = _firsts[packet];
			firsts.assign(structure.Nodes().size() + 1, 0);
			for (XmpStructure::Property const& property : structure.Properties())
				++firsts[property.node + 1];
			for (std::size_t node = 1; node < firsts.size(); ++node)
				firsts[node] += firsts[node - 1];
			nodes += structure.Nodes().size();
		}
		// the nodes holding properties by what they say, those saying it first first
		std::vector<std::pair<std::uint32_t, std::uint32_t>> firstSaying; // of each kind, its first node
		std::unordered_multimap<std::size_t, std::uint32_t> kinds; // of each kind, by its hash
		std::vector<std::uint32_t> kindOf;
		kindOf.reserve(nodes);
		std::vector<std::uint32_t> counts;
		for (std::uint32_t packet = 0; packet < packets.size(); ++packet)
			for (std::uint32_t node = 0; node < packets[packet]->Nodes().size(); ++node)
			{
				if (_firsts[packet][node] == _firsts[packet][node + 1])
				{
					kindOf.push_back(UINT32_MAX);
					continue;
				}
				NodeSays const says(*packets[packet], node);
				std::size_t const hash = says.Hash();
				auto const [first, last] = kinds.equal_range(hash);
				auto const same = std::find_if(first, last, [&](auto const& kind) {
					auto const [otherPacket, otherNode] = firstSaying[kind.second];
					return NodeSays(*packets[otherPacket], otherNode) == says;
				});
				std::uint32_t kind = 0;
				if (same != last)
					kind = same->second;
				else
				{
					kind = static_cast<std::uint32_t>(firstSaying.size());
					firstSaying.emplace_back(packet, node);
					kinds.emplace(hash, kind);
					counts.push_back(0);
				}
				kindOf.push_back(kind);
				++counts[kind];
			}
		// the kinds in the order of what they say (so that the order does not depend on which
		// packet holds which properties)
		std::vector<std::uint32_t> kindOrder(counts.size());
		for (std::uint32_t kind = 0; kind < kindOrder.size(); ++kind)
			kindOrder[kind] = kind;
		std::sort(kindOrder.begin(), kindOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
			return NodeSays(*packets[firstSaying[a].first], firstSaying[a].second) <
				   NodeSays(*packets[firstSaying[b].first], firstSaying[b].second);
		});
		std::vector<std::uint32_t> at(counts.size(), 0); // where each kind's nodes begin
		std::uint32_t placed = 0;
		for (std::uint32_t const kind : kindOrder)
		{
			at[kind] = placed;
			placed += counts[kind];
			_kindEnds.push_back(placed);
		}
		_nodes.resize(placed);
		std::size_t next = 0;
		for (std::uint32_t packet = 0; packet < packets.size(); ++packet)
			for (std::uint32_t node = 0; node < packets[packet]->Nodes().size(); ++node, ++next)
				if (kindOf[next] != UINT32_MAX)
					_nodes[at[kindOf[next]]++] = {packet, node};
		// (a node's attributes are its first properties)
		_elements.reserve(_nodes.size());
		for (auto const& [packet, node] : _nodes)
		{
			XmpStructure const& structure = *packets[packet];
			std::uint32_t i = _firsts[packet][node];
			while (i < _firsts[packet][node + 1] && structure.IsAttribute(structure.Properties()[i]))
				++i;
			_elements.push_back(i);
		}
	}

} // namespace Wendale::ImageIO
