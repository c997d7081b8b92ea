#include "XmpStructure.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include <expat.h>
#include <iconv.h>
#include <malloc.h>
#include <sys/mman.h>

namespace Wendale::ImageIO
{
	namespace
	{

		enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Utf32LittleEndian, Utf32BigEndian };

		// The encoding by the byte-order mark, or else by the first character ('<' or a
		// space, as XML starts): UTF-8 when neither tells.
		Encoding EncodingOf(std::vector<std::uint8_t> const& bytes)
		{
			auto const starts = [&](std::initializer_list<int> prefix) {
				if (bytes.size() < prefix.size())
					return false;
				std::size_t i = 0;
				for (int const byte : prefix)
					if (byte >= 0 && bytes[i++] != byte)
						return false;
					else if (byte < 0 && bytes[i++] == 0)
						return false;
				return true;
			};
			constexpr int kAny = -1; // any byte but 0
			if (starts({0xFF, 0xFE, 0, 0}) || starts({kAny, 0, 0, 0}))
				return Encoding::Utf32LittleEndian;
			if (starts({0, 0, 0xFE, 0xFF}) || starts({0, 0, 0, kAny}))
				return Encoding::Utf32BigEndian;
			if (starts({0xFF, 0xFE}) || starts({kAny, 0}))
				return Encoding::Utf16LittleEndian;
			if (starts({0xFE, 0xFF}) || starts({0, kAny}))
				return Encoding::Utf16BigEndian;
			return Encoding::Utf8;
		}

		// How many bytes UTF-16 or UTF-32 text takes in UTF-8, at most: its code points one to
		// four bytes each (a code unit that is not one counts as much as one could be).
		std::size_t Utf8Size(std::uint8_t const* bytes, std::size_t size, Encoding encoding)
		{
			std::size_t total = 0;
			if (encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian)
			{
				bool const little = encoding == Encoding::Utf16LittleEndian;
				for (std::size_t at = 0; at + 1 < size; at += 2)
				{
					unsigned const unit = little ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
					// (a surrogate: half of a code point of four bytes)
					total += unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit >= 0xD800 && unit < 0xE000 ? 2 : 3;
				}
				return total;
			}
			bool const little = encoding == Encoding::Utf32LittleEndian;
			for (std::size_t at = 0; at + 3 < size; at += 4)
			{
				std::uint32_t const point = little ? bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
														 (std::uint32_t{bytes[at + 3]} << 24)
												   : (std::uint32_t{bytes[at]} << 24) | (bytes[at + 1] << 16) |
														 (bytes[at + 2] << 8) | bytes[at + 3];
				total += point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
			}
			return total;
		}

		// The text of UTF-16 or UTF-32 bytes in UTF-8 (iconv's), without its byte-order mark and
		// trailing NULs, its XML declaration naming UTF-8; nothing when the bytes are not
		// that encoding.
		std::optional<std::string> InUtf8(std::vector<std::uint8_t> const& bytes, Encoding encoding)
		{
			bool const wide = encoding == Encoding::Utf32LittleEndian || encoding == Encoding::Utf32BigEndian;
			char const* const name = encoding == Encoding::Utf16LittleEndian   ? "UTF-16LE"
									 : encoding == Encoding::Utf16BigEndian    ? "UTF-16BE"
									 : encoding == Encoding::Utf32LittleEndian ? "UTF-32LE"
																			   : "UTF-32BE";
			std::size_t const unit = wide ? 4 : 2;
			std::size_t const size = bytes.size() - bytes.size() % unit;
			for (std::size_t i = size; i < bytes.size(); ++i)
				if (bytes[i] != 0)
					return std::nullopt;
			iconv_t const converter = iconv_open("UTF-8", name);
			if (converter == reinterpret_cast<iconv_t>(-1))
				throw std::bad_alloc(); // (glibc knows every Unicode encoding: only memory can lack)
			// (as long as the text takes in UTF-8, rather than as long as it could, so that the
			// packet read is not held in more than it takes)
			std::string text(Utf8Size(bytes.data(), size, encoding), '\0');
			char* in = const_cast<char*>(reinterpret_cast<char const*>(bytes.data()));
			char* out = text.data();
			std::size_t inLeft = size;
			std::size_t outLeft = text.size();
			std::size_t const converted = iconv(converter, &in, &inLeft, &out, &outLeft);
			iconv_close(converter);
			if (converted == static_cast<std::size_t>(-1))
				return std::nullopt;
			text.resize(text.size() - outLeft);
			if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
				text.erase(0, 3);
			while (!text.empty() && text.back() == '\0')
				text.pop_back();
			// an XML declaration names the encoding the text is now in
			if (text.compare(0, 5, "<?xml") == 0)
			{
				std::size_t const end = text.find("?>");
				std::size_t const key = text.find("encoding", 5);
				if (end != std::string::npos && key < end)
				{
					std::size_t const open = text.find_first_of("\"'", key);
					std::size_t const close = open < end ? text.find(text[open], open + 1) : std::string::npos;
					if (close < end)
						text.replace(open + 1, close - open - 1, "UTF-8");
				}
			}
			return text;
		}

		bool IsSpace(char c)
		{
			return c == ' ' || c == '\t' || c == '\r' || c == '\n';
		}

		// An attribute of a start tag: its name and its whole text, and its value with its quotes.
		struct Attribute
		{
			std::string_view name;
			XmpStructure::Span whole;
			XmpStructure::Span value;
		};

		// The name of a start tag at `begin` of `text`; its attributes are given to `each` in turn
		// (a tag of a million is scanned again rather than held), and `stop` is where its '/>' or
		// '>' begins. A tag that is not well-formed gives what it gives, within the text, `stop`
		// npos when neither is found.
		template <typename Each>
		std::string_view ScanStartTag(std::string_view text, std::size_t begin, Each&& each,
									  std::size_t* stop = nullptr)
		{
			if (stop != nullptr)
				*stop = std::string_view::npos;
			std::size_t at = begin + 1;
			auto const nameEnd = [&] {
				while (at < text.size() && !IsSpace(text[at]) && text[at] != '/' && text[at] != '>' && text[at] != '=')
					++at;
			};
			auto const skipSpace = [&] {
				while (at < text.size() && IsSpace(text[at]))
					++at;
			};
			nameEnd();
			std::string_view const name = text.substr(begin + 1, at - begin - 1);
			for (;;)
			{
				skipSpace();
				if (at >= text.size())
					return name;
				if (text[at] == '/' || text[at] == '>')
				{
					if (stop != nullptr)
						*stop = at;
					return name;
				}
				std::size_t const start = at;
				nameEnd();
				Attribute attribute{text.substr(start, at - start), {}, {}};
				skipSpace();
				++at; // '='
				skipSpace();
				if (at >= text.size())
					return name;
				std::size_t const close = text.find(text[at], at + 1);
				if (close == std::string_view::npos)
					return name;
				attribute.value = {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(close + 1)};
				attribute.whole = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(close + 1)};
				at = close + 1;
				each(attribute);
			}
		}

		std::string_view PrefixOfName(std::string_view name)
		{
			std::size_t const colon = name.find(':');
			return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
		}

		std::string_view LocalOfName(std::string_view name)
		{
			std::size_t const colon = name.find(':');
			return colon == std::string_view::npos ? name : name.substr(colon + 1);
		}

		// A declaration's name: "xmlns" or "xmlns:p".
		bool IsDeclaration(std::string_view name)
		{
			return name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':');
		}

		std::string_view Unquoted(std::string_view quoted)
		{
			return quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string_view();
		}

		bool IsNodeAttribute(std::string_view local)
		{
			return local == "about" || local == "ID" || local == "nodeID" || local == "bagID" || local == "aboutEach" ||
				   local == "aboutEachPrefix";
		}

	} // namespace

	// One pass of expat over a packet's text, filling its structure.
	class XmpStructureReader
	{
	public:
		explicit XmpStructureReader(XmpStructure& structure) : _structure(structure) {}

		// Whether the text is XMP; throws what a handler could not take (std::bad_alloc).
		//
		// expat keeps a record of every element and attribute name it meets until it is freed
		// (about a hundred bytes each, more than the name's text): over a packet of a million
		// names that is several times the packet, and one of each element open. So one parser
		// reads a stretch of the text, and at an end tag past kHandOverBytes hands over to a
		// new one, which is first given the start tags of the innermost elements still open
		// (their names alone: namespaces are followed here; kReopenedBytes of them, or the
		// innermost) and then the text from that end tag on. The new parser is in the state the
		// old one left as far as it reads: it hands over in turn when the outermost element it
		// was given ends, and after a start tag when the elements it holds open are many. So
		// the text is well-formed as a whole exactly when each parser finds its part so.
		bool Read()
		{
			std::string_view const text = _structure._text;
			if (text.size() > static_cast<std::size_t>(INT_MAX) || text.size() > UINT32_MAX)
				return false;
			std::string reopened; // the start tags given to a parser before its text
			ReserveProperties();
			for (std::size_t from = 0;;)
			{
				XML_Parser const parser = XML_ParserCreate("UTF-8");
				if (parser == nullptr)
					throw std::bad_alloc();
				struct Freed
				{
					XML_Parser parser;
					~Freed() { XML_ParserFree(parser); }
				} const freed{parser};
				_parser = parser;
				_shift = static_cast<std::int64_t>(reopened.size()) - static_cast<std::int64_t>(from);
				_parserFrom = from;
				_reopening = _openTags.size() - _parserBase;
				_handOver = kNoHandOver;
				_longTagAt = _longTag.end == 0 ? kNoHandOver : reopened.size() - (_longTagEmpty ? 3 : 2) - _longTagName;
				XML_SetUserData(parser, this);
				XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
				XML_SetElementHandler(parser, &XmpStructureReader::Started, &XmpStructureReader::Ended);
				// no document type: nothing declares entities, and nothing is fetched
				XML_SetStartDoctypeDeclHandler(parser, [](void* self, XML_Char const*, XML_Char const*, XML_Char const*,
														  int) { static_cast<XmpStructureReader*>(self)->Refuse(); });
				XML_Status status = XML_Parse(parser, reopened.data(), static_cast<int>(reopened.size()), XML_FALSE);
				// in pieces, so that expat's buffer holds a piece rather than a copy of the whole
				// text; but for a token longer than half a piece, which expat would scan again with
				// each piece: a start tag (of many attributes) is checked apart and the parser
				// handed over after it, anything else goes whole with the rest
				std::size_t fed = reopened.size(); // (as the parser counts)
				for (std::size_t at = from; status == XML_STATUS_OK && at < text.size();)
				{
					auto const pending = fed - static_cast<std::size_t>(XML_GetCurrentByteIndex(parser));
					// (after the root, a tag is refused as it stands; and the start tags to give again
					// must be no longer than the tag, so that giving them costs at most as much)
					if (pending > kPieceBytes / 2 && !_rootEnded && ReopenedBytes() <= pending &&
						IsStartTag(at - pending))
					{
						if (!CheckLongStartTag(at - pending))
							return false;
						_handOver = at - pending;
						break;
					}
					std::size_t const piece =
						pending > kPieceBytes / 2 ? text.size() - at : std::min(text.size() - at, kPieceBytes);
					status = XML_Parse(parser, text.data() + at, static_cast<int>(piece), XML_FALSE);
					at += piece;
					fed += piece;
				}
				if (status == XML_STATUS_OK && _handOver == kNoHandOver)
					status = XML_Parse(parser, nullptr, 0, XML_TRUE);
				if (_thrown)
					std::rethrow_exception(_thrown);
				if (_refused)
					return false;
				if (_handOver != kNoHandOver)
				{
					from = _handOver;
					reopened.clear();
					Reopen(reopened);
					if (_longTag.begin == from && _longTag.end != 0) // (given as its name alone)
					{
						reopened.append("<").append(_structure._text.substr(from + 1, _longTagName));
						reopened.append(_longTagEmpty ? "/>" : ">");
						from = _longTag.end;
					}
					else
						_longTag = {};
					continue;
				}
				if (status != XML_STATUS_OK)
				{
					if (XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY)
						throw std::bad_alloc();
					return false;
				}
				return !_refused && _rootSeen;
			}
		}

	private:
		// A declaration in scope, and the binding of its prefix it hides (kNone for none).
		struct Binding
		{
			std::uint32_t declaration;
			std::uint32_t depth;
			std::uint32_t hidden;
		};

		// Room for the properties at once, rather than the table held twice as it grows: one a
		// start tag at most (the attributes of a long start tag take theirs as it is checked),
		// but no more than one each 8 bytes of text (what a table grown as it goes may reach),
		// where the start tags are mostly inside properties. A large one is asked for in huge
		// pages where the system has them, as a page's first use costs more than what is written
		// there.
		void ReserveProperties()
		{
			std::string_view const text = _structure._text;
			std::size_t startTags = 0;
			for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
				if (at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != '?' && text[at + 1] != '!')
					++startTags;
			std::size_t const room = std::min(startTags, text.size() / 8);
			_structure._properties.reserve(room);
			InHugePages(_structure._properties);
		}

		template <typename Item>
		static void InHugePages(std::vector<Item> const& table)
		{
			constexpr std::uintptr_t kHugePageBytes = std::uintptr_t{1} << 21;
			auto const begin = reinterpret_cast<std::uintptr_t>(table.data());
			std::uintptr_t const from = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
			std::uintptr_t const to = (begin + table.capacity() * sizeof(Item)) & ~(kHugePageBytes - 1);
			if (to > from)
				::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
		}

		static void XMLCALL Started(void* self, XML_Char const*, XML_Char const**)
		{
			static_cast<XmpStructureReader*>(self)->Guarded([&](XmpStructureReader& reader) { reader.Start(); });
		}
		static void XMLCALL Ended(void* self, XML_Char const*)
		{
			static_cast<XmpStructureReader*>(self)->Guarded([&](XmpStructureReader& reader) { reader.End(); });
		}

		// A handler's step; what it throws stops the parse, to be thrown again after it.
		template <typename Step>
		void Guarded(Step&& step)
		{
			if (_thrown || _refused)
				return;
			try
			{
				step(*this);
			}
			catch (...)
			{
				_thrown = std::current_exception();
				XML_StopParser(_parser, XML_FALSE);
			}
		}

		void Refuse()
		{
			_refused = true;
			XML_StopParser(_parser, XML_FALSE);
		}

		// The declaration a prefix is bound to, or nothing.
		Binding const* Bound(std::string_view prefix) const
		{
			auto const found = _bound.find(prefix);
			return found == _bound.end() || found->second == kNone ? nullptr : &_scopes[found->second];
		}

		// Whether a name's prefix is bound to no namespace ("" is: to the default one, if any).
		bool Unbound(std::string_view prefix) const
		{
			return !prefix.empty() && prefix != "xml" && Bound(prefix) == nullptr;
		}

		std::string_view UriOf(std::string_view name) const
		{
			Binding const* binding = Bound(PrefixOfName(name));
			return binding == nullptr ? std::string_view() : _structure.UriOf(binding->declaration);
		}

		// A prefix the current top-level property uses: its declaration is one it needs when
		// it comes from outside the property and is not its name's.
		void Uses(std::string_view prefix)
		{
			if (prefix == "xml")
				return;
			Binding const* binding = Bound(prefix);
			if (binding == nullptr || binding->depth >= _propertyDepth ||
				binding->declaration == _structure._properties.back().name)
				return;
			std::uint32_t const property = static_cast<std::uint32_t>(_structure._properties.size() - 1);
			if (_lastUser[binding->declaration] == property + 1)
				return;
			_lastUser[binding->declaration] = property + 1;
			_structure._needed.push_back(binding->declaration);
		}

		// Where the token the parser is at begins in the text, and where it ends (a long start
		// tag given as its name alone stands for the tag in the text).
		std::uint32_t Index() const
		{
			auto const index = static_cast<std::size_t>(XML_GetCurrentByteIndex(_parser));
			if (index == _longTagAt)
				return _longTag.begin;
			return static_cast<std::uint32_t>(static_cast<std::int64_t>(index) - _shift);
		}
		std::uint32_t TokenEnd() const
		{
			if (static_cast<std::size_t>(XML_GetCurrentByteIndex(_parser)) == _longTagAt)
				return _longTag.end;
			return Index() + static_cast<std::uint32_t>(XML_GetCurrentByteCount(_parser));
		}

		// At most how long the start tags given to a new parser would be: kReopenedBytes, or the
		// innermost, and no more than those open.
		std::size_t ReopenedBytes() const
		{
			std::size_t const innermost = _openTags.empty() ? 0 : _openTags.back().nameSize + 2;
			return std::min(_openNameBytes, std::max(kReopenedBytes, innermost));
		}

		// The start tags of the innermost elements open, as a new parser is given them (but the
		// innermost at least, those whose names take no more than kReopenedBytes), appended to
		// `reopened`; they are the new parser's outermost.
		void Reopen(std::string& reopened)
		{
			std::size_t first = _openTags.size();
			std::size_t bytes = 0;
			while (first > 0)
			{
				std::size_t const size = _openTags[first - 1].nameSize + 2;
				if (first < _openTags.size() && bytes + size > kReopenedBytes)
					break;
				bytes += size;
				--first;
			}
			_parserBase = first;
			for (std::size_t i = first; i < _openTags.size(); ++i)
				reopened.append("<")
					.append(_structure._text.substr(_openTags[i].begin + 1, _openTags[i].nameSize))
					.append(">");
		}

		// Whether a start tag begins at `at` of the text.
		bool IsStartTag(std::size_t at) const
		{
			std::string_view const text = _structure._text;
			return at + 1 < text.size() && text[at] == '<' && text[at + 1] != '/' && text[at + 1] != '!' &&
				   text[at + 1] != '?';
		}

		// Whether a parser of its own finds a document well-formed; throws std::bad_alloc.
		static bool WellFormed(std::string const& document)
		{
			XML_Parser const parser = XML_ParserCreate("UTF-8");
			if (parser == nullptr)
				throw std::bad_alloc();
			XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
			XML_Status const status = XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE);
			bool const noMemory = status != XML_STATUS_OK && XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY;
			XML_ParserFree(parser);
			if (noMemory)
				throw std::bad_alloc();
			return status == XML_STATUS_OK;
		}

		// A start tag at `begin` too long for a parser to take whole (a parser keeps a record of
		// every attribute's name): whether it is well-formed, its attributes checked in groups,
		// each by a parser of its own as an empty element of the tag's name holding them (the
		// last with the tag's end), and their names found to differ. When it is, it is kept
		// (_longTag) for the next parser to be given as its name alone.
		bool CheckLongStartTag(std::size_t begin)
		{
			std::string_view const text = _structure._text;
			std::size_t nameEnd = begin + 1;
			while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != '/' && text[nameEnd] != '>' &&
				   text[nameEnd] != '=')
				++nameEnd;
			std::string_view const name = text.substr(begin + 1, nameEnd - begin - 1);
			// `<name` and the attributes from `group` to `end`, then `tail`
			std::size_t group = nameEnd;
			auto const checked = [&](std::size_t end, std::string_view tail) {
				std::string document;
				document.reserve(end - group + 2 * name.size() + 8);
				document.append("<").append(name).append(text.substr(group, end - group)).append(tail);
				group = end;
				return WellFormed(document);
			};
			std::vector<std::uint32_t> names; // where each attribute's name begins
			bool wellFormed = true;
			std::size_t stop = 0;
			ScanStartTag(
				text, begin,
				[&](Attribute const& attribute) {
					names.push_back(attribute.whole.begin);
					if (wellFormed && attribute.whole.end - group >= kHandOverBytes)
						wellFormed = checked(attribute.whole.end, "/>");
				},
				&stop);
			if (!wellFormed || stop == std::string_view::npos)
				return false;
			bool const empty = text[stop] == '/';
			std::size_t const end = stop + (empty ? 2 : 1);
			if (end > text.size() || !checked(end, empty ? std::string() : "</" + std::string(name) + ">") ||
				!NamesDiffer(names))
				return false;
			// (its attributes may each be a property: room for them is taken at once, rather than
			// the table held twice as it grows)
			_structure._properties.reserve(_structure._properties.size() + names.size());
			InHugePages(_structure._properties);
			_longTag = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
			_longTagName = name.size();
			_longTagEmpty = empty;
			return true;
		}

		// Whether the attribute names beginning at `names` differ from one another.
		bool NamesDiffer(std::vector<std::uint32_t> const& names) const
		{
			std::string_view const text = _structure._text;
			auto const nameAt = [&](std::uint32_t at) {
				std::size_t end = at;
				while (end < text.size() && !IsSpace(text[end]) && text[end] != '=')
					++end;
				return text.substr(at, end - at);
			};
			// open addressing over a table at most half full, of where each name begins
			std::size_t slots = 2;
			while (slots < names.size() * 2)
				slots <<= 1;
			std::vector<std::uint32_t> table;
			table.reserve(slots);
			InHugePages(table);
			table.assign(slots, kNone);
			for (std::uint32_t const at : names)
			{
				std::string_view const name = nameAt(at);
				for (std::size_t slot = std::hash<std::string_view>{}(name) & (slots - 1);;
					 slot = (slot + 1) & (slots - 1))
				{
					if (table[slot] == kNone)
					{
						table[slot] = at;
						break;
					}
					if (nameAt(table[slot]) == name)
						return false;
				}
			}
			return true;
		}

		void Start()
		{
			if (_reopening > 0) // (an element open as the parser took over)
			{
				--_reopening;
				return;
			}
			std::string_view const text = _structure._text;
			auto const begin = Index();
			auto const end = TokenEnd();
			std::uint32_t const depth = _depth++;
			std::string_view const name = ScanStartTag(text, begin, [&](Attribute const& attribute) {
				if (IsDeclaration(attribute.name))
				{
					std::string_view const prefix = attribute.name.size() == 5 ? "" : attribute.name.substr(6);
					auto const declaration = static_cast<std::uint32_t>(_structure._declarations.size());
					_structure._declarations.push_back(attribute.whole);
					_lastUser.push_back(0);
					std::uint32_t& bound = _bound.try_emplace(prefix, kNone).first->second;
					_scopes.push_back({declaration, depth, bound});
					bound = static_cast<std::uint32_t>(_scopes.size() - 1);
				}
			});
			_openTags.push_back({begin, static_cast<std::uint32_t>(name.size())});
			_openNameBytes += name.size() + 2;
			// a new parser takes over after a start tag when this one holds many elements open
			// and has read enough (as after an end tag), but not at an empty element's
			if (_openTags.size() - _parserBase > kMostOpen && text[end - 2] != '/' &&
				end - _parserFrom >= std::max(kHandOverBytes, 4 * ReopenedBytes()))
			{
				_handOver = end;
				XML_StopParser(_parser, XML_FALSE);
			}

			// every prefix bound (xml's is bound from the start)
			if (Unbound(PrefixOfName(name)))
				return Refuse();
			bool unbound = false;
			EachAttribute(begin, [&](Attribute const& attribute) {
				unbound = unbound || (!IsDeclaration(attribute.name) && Unbound(PrefixOfName(attribute.name)));
			});
			if (unbound)
				return Refuse();
			std::string_view const uri = UriOf(name);
			std::string_view const local = LocalOfName(name);
			bool const isRdf = uri == XmpNamespaces::kRdf && local == "RDF";
			if (depth == 0)
			{
				_rootSeen = isRdf || (uri == XmpNamespaces::kMeta && (local == "xmpmeta" || local == "xapmeta"));
				if (!_rootSeen)
					return Refuse();
				if (isRdf)
					_rdfDepth = 0;
				TakeInherited(begin, isRdf);
			}
			else if (depth == 1 && _rdfDepth < 0 && isRdf)
			{
				_rdfDepth = 1;
				TakeInherited(begin, true);
			}
			else if (_rdfDepth >= 0 && depth == static_cast<std::uint32_t>(_rdfDepth) + 1)
				StartNode(begin, name, uri, local);
			else if (_rdfDepth >= 0 && depth == static_cast<std::uint32_t>(_rdfDepth) + 2)
			{
				_propertyDepth = depth;
				Binding const* binding = Bound(PrefixOfName(name));
				if (binding == nullptr)
					return Refuse();
				XmpStructure::Property property{};
				property.text.begin = begin;
				property.name = binding->declaration;
				property.node = static_cast<std::uint32_t>(_structure._nodes.size() - 1);
				property.firstNeeded = static_cast<std::uint32_t>(_structure._needed.size());
				_structure._properties.push_back(property);
				_startTagEnd = end;
				_isExtensionName = uri == XmpNamespaces::kNote && local == "HasExtendedXMP";
			}
			if (_propertyDepth != kNone && depth >= _propertyDepth)
			{
				Uses(PrefixOfName(name));
				EachAttribute(begin, [&](Attribute const& attribute) {
					if (!IsDeclaration(attribute.name) && !PrefixOfName(attribute.name).empty())
						Uses(PrefixOfName(attribute.name));
				});
			}
		}

		// The attributes of the start tag at `begin`, given to `each` in turn.
		template <typename Each>
		void EachAttribute(std::size_t begin, Each&& each) const
		{
			ScanStartTag(_structure._text, begin, each);
		}

		// What the node elements take from x:xmpmeta or rdf:RDF, the start tag at `begin`: the
		// xml:lang they inherit, and the toolkit x:xmpmeta names.
		void TakeInherited(std::size_t begin, bool isRdf)
		{
			EachAttribute(begin, [&](Attribute const& attribute) {
				std::string_view const local = LocalOfName(attribute.name);
				if (attribute.name == "xml:lang")
					_structure._language = _lang = attribute.whole;
				else if (!isRdf && (local == "xmptk" || local == "xaptk") && !PrefixOfName(attribute.name).empty() &&
						 UriOf(attribute.name) == XmpNamespaces::kMeta)
					_structure._toolkit = attribute.value;
			});
		}

		void StartNode(std::size_t begin, std::string_view name, std::string_view uri, std::string_view local)
		{
			XmpStructure::Node node{{}, _lang, uri == XmpNamespaces::kRdf && local == "Description", false};
			auto const number = static_cast<std::uint32_t>(_structure._nodes.size());
			if (!node.description)
			{
				Binding const* binding = Bound(PrefixOfName(name));
				auto const at = static_cast<std::uint32_t>(begin + 1);
				_structure._types.push_back({number,
											 {at, at + static_cast<std::uint32_t>(name.size())},
											 binding == nullptr ? XmpStructure::kNoDeclaration : binding->declaration});
			}
			EachAttribute(begin, [&](Attribute const& attribute) {
				if (attribute.name == "xml:lang")
				{
					node.lang = attribute.whole;
					node.ownLang = true;
				}
				std::string_view const prefix = PrefixOfName(attribute.name);
				if (IsDeclaration(attribute.name) || prefix.empty() || prefix == "xml")
					return;
				Binding const* binding = Bound(prefix);
				if (binding == nullptr) // (refused before: every prefix is bound)
					return;
				std::string_view const attributeUri = _structure.UriOf(binding->declaration);
				std::string_view const attributeLocal = LocalOfName(attribute.name);
				if (attributeUri == XmpNamespaces::kRdf && IsNodeAttribute(attributeLocal))
				{
					if (attributeLocal == "about")
						node.about = attribute.value;
					return;
				}
				XmpStructure::Property property{};
				property.text = attribute.whole;
				property.name = binding->declaration;
				property.node = number;
				property.firstNeeded = static_cast<std::uint32_t>(_structure._needed.size());
				if (attributeUri == XmpNamespaces::kNote && attributeLocal == "HasExtendedXMP")
				{
					_structure._extensionNameProperty = static_cast<std::ptrdiff_t>(_structure._properties.size());
					_structure._extensionName = {attribute.value.begin + 1, attribute.value.end - 1};
				}
				_structure._properties.push_back(property);
			});
			_structure._nodes.push_back(node);
		}

		void End()
		{
			std::uint32_t const depth = --_depth;
			if (depth == _propertyDepth)
			{
				auto const at = Index();
				XmpStructure::Property& property = _structure._properties.back();
				property.text.end = TokenEnd();
				if (_isExtensionName)
				{
					_structure._extensionNameProperty = static_cast<std::ptrdiff_t>(_structure._properties.size() - 1);
					XmpStructure::Span value{std::min(_startTagEnd, at), at};
					std::string_view const text = _structure._text;
					while (value.begin < value.end && IsSpace(text[value.begin]))
						++value.begin;
					while (value.end > value.begin && IsSpace(text[value.end - 1]))
						--value.end;
					_structure._extensionName = value;
				}
				_propertyDepth = kNone;
			}
			if (_rdfDepth >= 0 && depth == static_cast<std::uint32_t>(_rdfDepth))
				_rdfDepth = kRdfDone;
			_rootEnded = depth == 0;
			while (!_scopes.empty() && _scopes.back().depth == depth)
			{
				_bound.find(_structure.PrefixOf(_scopes.back().declaration))->second = _scopes.back().hidden;
				_scopes.pop_back();
			}
			_openNameBytes -= _openTags.back().nameSize + 2;
			_openTags.pop_back();
			// a new parser takes over after this end tag, inside the root, when this one has read
			// enough: kHandOverBytes, and four times the start tags to give it again (so that
			// giving them again costs at most a quarter of the text read, however long they are);
			// and when the outermost element it was given ends (the end tags it read since it
			// began are as long as the start tags it was given)
			std::size_t const after = TokenEnd();
			if (depth > 0 &&
				(depth == _parserBase || after - _parserFrom >= std::max(kHandOverBytes, 4 * ReopenedBytes())))
			{
				_handOver = after;
				XML_StopParser(_parser, XML_FALSE);
			}
		}

		static constexpr std::size_t kPieceBytes = std::size_t{1} << 17;
		static constexpr std::size_t kHandOverBytes = kPieceBytes / 4;
		static constexpr std::size_t kReopenedBytes = kHandOverBytes / 4;
		static constexpr std::size_t kMostOpen = 1024; // (elements a parser holds open, as far as it can)
		static constexpr std::size_t kNoHandOver = SIZE_MAX;
		static constexpr std::uint32_t kNone = UINT32_MAX;
		static constexpr int kRdfDone = -2; // (past the rdf:RDF element: no more nodes)

		XmpStructure& _structure;
		XML_Parser _parser = nullptr;
		std::int64_t _shift = 0; // the parser's count of bytes less the text's
		std::size_t _parserFrom = 0; // where in the text the parser began
		std::size_t _reopening = 0; // the start tags given again still to come
		std::size_t _handOver = kNoHandOver; // where the next parser begins
		// the elements open, outermost first: where their start tags begin, and their names' length
		struct Open
		{
			std::uint32_t begin;
			std::uint32_t nameSize;
		};
		std::vector<Open> _openTags;
		std::size_t _openNameBytes = 0; // their names' length, each with 2 (as they are given again)
		std::size_t _parserBase = 0; // how many of them are open outside the outermost the parser was given
		// a long start tag checked apart, given to the next parser as its name alone
		XmpStructure::Span _longTag;
		std::size_t _longTagName = 0; // its name's length
		bool _longTagEmpty = false; // whether it ends in '/>'
		std::size_t _longTagAt = kNoHandOver; // where the parser has it
		std::exception_ptr _thrown;
		bool _refused = false;
		bool _rootSeen = false;
		bool _rootEnded = false;
		std::uint32_t _depth = 0;
		int _rdfDepth = -1;
		std::uint32_t _propertyDepth = kNone;
		std::uint32_t _startTagEnd = 0;
		bool _isExtensionName = false;
		XmpStructure::Span _lang; // the xml:lang the node elements inherit
		// each prefix declared, with its binding in scope (of _scopes; kNone for none)
		std::unordered_map<std::string_view, std::uint32_t> _bound;
		std::vector<Binding> _scopes; // the declarations in scope, innermost last
		std::vector<std::uint32_t> _lastUser; // of each declaration, the last property needing it (+1)
	};

	namespace
	{

		// The structure of the large packet read last, and the bytes it was read from.
		struct Remembered
		{
			std::uint8_t const* data = nullptr;
			std::size_t size = 0;
			std::size_t hash = 0;
			std::shared_ptr<XmpStructure const> structure;
		};

		constexpr std::size_t kRememberedFrom = std::size_t{1} << 16;

		std::mutex& RememberedMutex()
		{
			static std::mutex mutex;
			return mutex;
		}

		Remembered& TheRemembered()
		{
			static Remembered remembered;
			return remembered;
		}

	} // namespace

	std::shared_ptr<XmpStructure const> XmpStructure::Of(std::vector<std::uint8_t> const& packet)
	{
		bool const large = packet.size() >= kRememberedFrom;
		std::size_t const hash = large ? std::hash<std::string_view>{}(std::string_view(
											 reinterpret_cast<char const*>(packet.data()), packet.size()))
									   : 0;
		if (large)
		{
			std::lock_guard<std::mutex> const lock(RememberedMutex());
			Remembered const& remembered = TheRemembered();
			if (remembered.data == packet.data() && remembered.size == packet.size() && remembered.hash == hash)
				return remembered.structure;
		}
		std::shared_ptr<XmpStructure> const structure(new XmpStructure());
		Encoding const encoding = EncodingOf(packet);
		if (encoding == Encoding::Utf8)
		{
			std::size_t size = packet.size();
			while (size > 0 && packet[size - 1] == 0)
				--size;
			structure->_text = std::string_view(reinterpret_cast<char const*>(packet.data()), size);
		}
		else
		{
			std::optional<std::string> text = InUtf8(packet, encoding);
			if (!text || text->empty())
				return nullptr;
			structure->_converted = std::move(*text);
			structure->_text = structure->_converted;
		}
		bool const read = XmpStructureReader(*structure).Read();
		if (large) // (what the parsers and the reader's tables took goes back to the system)
			::malloc_trim(0);
		if (!read)
			return nullptr;
		if (large)
		{
			std::lock_guard<std::mutex> const lock(RememberedMutex());
			TheRemembered() = {packet.data(), packet.size(), hash, structure};
		}
		return structure;
	}

	std::string_view XmpStructure::PrefixOf(std::uint32_t declaration) const
	{
		std::string_view const text = TextOf(_declarations[declaration]);
		std::size_t const equals = text.find('=');
		std::string_view const name = text.substr(0, equals);
		std::size_t nameEnd = name.size();
		while (nameEnd > 0 && IsSpace(name[nameEnd - 1]))
			--nameEnd;
		return nameEnd > 6 ? name.substr(6, nameEnd - 6) : std::string_view();
	}

	std::string_view XmpStructure::UriOf(std::uint32_t declaration) const
	{
		std::string_view const text = TextOf(_declarations[declaration]);
		std::size_t const open = text.find_first_of("\"'", text.find('='));
		return Unquoted(text.substr(open));
	}

	std::string_view XmpStructure::LocalNameOf(Property const& property) const
	{
		std::string_view const text = TextOf(property.text);
		std::size_t const start = IsAttribute(property) ? 0 : 1;
		std::size_t end = start;
		while (end < text.size() && !IsSpace(text[end]) && text[end] != '=' && text[end] != '/' && text[end] != '>')
			++end;
		return LocalOfName(text.substr(start, end - start));
	}

	XmpStructure::Type const* XmpStructure::TypeOf(std::uint32_t node) const
	{
		if (_nodes[node].description)
			return nullptr;
		auto const found = std::lower_bound(_types.begin(), _types.end(), node,
											[](Type const& type, std::uint32_t number) { return type.node < number; });
		return found != _types.end() && found->node == node ? &*found : nullptr;
	}

	std::string XmpStructure::ExtensionName() const
	{
		return _extensionNameProperty < 0 ? std::string() : std::string(TextOf(_extensionName));
	}

	bool XmpIsUtf8(std::vector<std::uint8_t> const& packet)
	{
		return EncodingOf(packet) == Encoding::Utf8;
	}

	std::vector<std::uint8_t> XmpInUtf8(std::vector<std::uint8_t> packet)
	{
		Encoding const encoding = EncodingOf(packet);
		if (encoding == Encoding::Utf8)
			return packet;
		std::optional<std::string> const text = InUtf8(packet, encoding);
		if (!text)
			return packet;
		return std::vector<std::uint8_t>(text->begin(), text->end());
	}

} // namespace Wendale::ImageIO
