/*
 * Keeps a descriptor as an ordered list of typed items under four-character keys, and converts it
 * to and from a line-based text form. ToText writes a header line, then one "key type value" line
 * per item. FromText checks the header and hands each non-empty line to ParseLine, which splits
 * out the key and the type name, unquotes strings and calls ParseValue. Each result is stored with
 * Set, so a repeated key keeps its first position and takes its last value. ParseValue rejects
 * text that would not read back as the same value, and the file helpers wrap all this in
 * whole-file reads and writes.
 */
#include "HostDescriptor.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Wendale::HostStandin
{

	WPDescriptorKey MakeKey(std::string const& text)
	{
		// The length check comes before indexing, so text[0] to text[3] are always in range.
		if (text.size() != 4)
			throw std::invalid_argument("a descriptor key has four characters: \"" + text + "\"");
		return WP_FOURCC(text[0], text[1], text[2], text[3]);
	}

	std::string KeyText(WPDescriptorKey key)
	{
		std::string text(4, ' ');
		// Character i comes from bits 31-8i down to 24-8i, so the first character is the highest
		// byte. Bytes are copied as they are, printable or not.
		for (int i = 0; i < 4; ++i)
			text[i] = static_cast<char>((key >> (24 - 8 * i)) & 0xFF);
		return text;
	}

	WPDescriptorType Descriptor::TypeOf(Value const& value)
	{
		// Indexed by the variant's alternative index, so this order must match Value's
		// alternatives: int32_t, double, bool, std::string.
		static WPDescriptorType const types[] = {kWPDescriptorInteger, kWPDescriptorFloat, kWPDescriptorBoolean,
												 kWPDescriptorString};
		return types[value.index()];
	}

	namespace
	{

		struct TypeNameEntry
		{
			WPDescriptorType type;
			char const* name;
		};

		// TypeName and TypeFromName both search this one table, so the name a type is written with
		// is the name it is parsed from.
		TypeNameEntry const typeNames[] = {{kWPDescriptorInteger, "integer"},
										   {kWPDescriptorFloat, "float"},
										   {kWPDescriptorBoolean, "boolean"},
										   {kWPDescriptorString, "string"}};

	} // namespace

	std::string Descriptor::TypeName(WPDescriptorType type)
	{
		for (TypeNameEntry const& entry : typeNames)
			if (entry.type == type)
				return entry.name;
		// A type missing from the table is named by its key text, as in ParseValue's last error
		// message.
		return "type '" + KeyText(type) + "'";
	}

	WPDescriptorType Descriptor::TypeFromName(std::string const& name)
	{
		for (TypeNameEntry const& entry : typeNames)
			if (name == entry.name)
				return entry.type;
		throw std::invalid_argument("unknown value type \"" + name + "\"");
	}

	namespace
	{

		bool IsBlank(char c)
		{
			return std::isspace(static_cast<unsigned char>(c)) != 0;
		}

		bool IsDigit(char c)
		{
			return c >= '0' && c <= '9';
		}

		// Whether the text is a number written the plain decimal way, blanks around it
		// allowed: a sign, digits with at most one decimal point and an exponent
		// ("-12", "2.5e-1", ".5"), or infinity ("inf", "-Infinity", as the writer puts it).
		// Not hexadecimal ("0x10", "0x1p4"), nor a NUL or anything else after the number.
		bool IsPlainDecimal(std::string const& text, bool integer)
		{
			std::size_t at = 0, end = text.size();
			// Trims blanks at both ends, skips one leading sign and lowercases the rest, so "INF"
			// and "Infinity" match like "inf". Example: "-2.5e-1" leaves "2.5e-1": two digits,
			// then 'e', '-' and exponent digit 1 reach the end, giving true.
			while (at < end && IsBlank(text[at]))
				++at;
			while (end > at && IsBlank(text[end - 1]))
				--end;
			if (at < end && (text[at] == '+' || text[at] == '-'))
				++at;
			std::string rest = text.substr(at, end - at);
			for (char& c : rest)
				c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
			if (!integer && (rest == "inf" || rest == "infinity"))
				return true;
			std::size_t i = 0, digits = 0;
			for (; i < rest.size() && IsDigit(rest[i]); ++i)
				++digits;
			// In integer mode neither '.' nor 'e' is taken, so "3.0" stops at '.' and fails the
			// final check.
			if (!integer && i < rest.size() && rest[i] == '.')
				for (++i; i < rest.size() && IsDigit(rest[i]); ++i)
					++digits;
			// Needs at least one digit across the integer and fraction parts: "." and "-" fail,
			// while ".5" and "5." pass. "nan" fails here too.
			if (digits == 0)
				return false;
			if (!integer && i < rest.size() && rest[i] == 'e')
			{
				++i;
				if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
					++i;
				std::size_t const exponentStart = i;
				while (i < rest.size() && IsDigit(rest[i]))
					++i;
				// An 'e' without exponent digits, as in "1e" or "1e+", is rejected.
				if (i == exponentStart)
					return false;
			}
			// Any leftover character fails the text, including an embedded NUL that c_str would
			// hide from strtoll and strtod.
			return i == rest.size();
		}

	} // namespace

	Descriptor::Value Descriptor::ParseValue(WPDescriptorType type, std::string const& text)
	{
		if (type == kWPDescriptorInteger)
		{
			// Validated before strtoll, so strtoll sees only a sign and digits. errno is cleared
			// because strtoll sets it only on overflow. Example: "2147483648" fits a long long but
			// is above INT32_MAX, so it throws.
			bool const plain = IsPlainDecimal(text, true);
			errno = 0;
			long long const value = plain ? std::strtoll(text.c_str(), nullptr, 10) : 0;
			if (!plain || errno != 0 || value < INT32_MIN || value > INT32_MAX)
				throw std::invalid_argument("\"" + text + "\" is not a 32-bit integer");
			return static_cast<int32_t>(value);
		}
		if (type == kWPDescriptorFloat)
		{
			// This check keeps out the hexadecimal and NaN forms that strtod would accept.
			if (!IsPlainDecimal(text, false))
				throw std::invalid_argument("\"" + text + "\" is not a decimal number");
			errno = 0;
			double value = std::strtod(text.c_str(), nullptr);
			// strtod reports ERANGE for subnormal results too, which the writer produces and
			// which read back exactly: only an overflow is out of range. A number too small
			// for any double reads as 0 (not -0: that is kept only where it is written).
			if (errno == ERANGE && std::isinf(value))
				throw std::invalid_argument("\"" + text + "\" is too large a number");
			return errno == ERANGE && value == 0 ? 0.0 : value;
		}
		if (type == kWPDescriptorBoolean)
		{
			// Only the exact lowercase words with no blanks pass, which is what ToText writes.
			if (text == "true")
				return true;
			if (text == "false")
				return false;
			throw std::invalid_argument("\"" + text + "\" is not true or false");
		}
		if (type == kWPDescriptorString)
			return text;
		throw std::invalid_argument("unknown value " + TypeName(type));
	}

	void Descriptor::Set(WPDescriptorKey key, Value value)
	{
		// A linear search that keeps first-insertion order. FromText relies on this: a key
		// repeated in the text keeps the place of its first line and the value of its last.
		for (Item& item : _items)
		{
			if (item.key == key)
			{
				item.value = std::move(value);
				return;
			}
		}
		_items.push_back(Item{key, std::move(value)});
	}

	// The pointer points into _items, so a later Set that appends a new key can invalidate it when
	// the vector grows.
	Descriptor::Value const* Descriptor::Find(WPDescriptorKey key) const
	{
		for (Item const& item : _items)
			if (item.key == key)
				return &item.value;
		return nullptr;
	}

	namespace
	{

		char const* const header = "wendale-descriptor 1";

		std::string Quote(std::string const& text)
		{
			std::string quoted = "\"";
			for (char c : text)
			{
				if (c == '"' || c == '\\')
					quoted += '\\';
				if (c == '\n')
				{
					quoted += "\\n";
					continue;
				}
				quoted += c;
			}
			return quoted + "\"";
		}

		std::string FormatDouble(double value)
		{
			char text[64];
			// %.17g prints enough significant digits for strtod to read back the same double.
			// Infinities print as "inf" or "-inf", which IsPlainDecimal accepts.
			std::snprintf(text, sizeof text, "%.17g", value);
			return text;
		}

		std::string Unquote(std::string const& text)
		{
			if (text.size() < 2 || text.front() != '"' || text.back() != '"')
				throw std::invalid_argument("a string is written in double quotes");
			std::string value;
			// Walks only the characters between the outer quotes.
			for (std::size_t i = 1; i + 1 < text.size(); ++i)
			{
				char c = text[i];
				if (c == '\\')
				{
					// The backslash is the last character before the closing quote, which would
					// otherwise be taken as the escaped character. Example: "ab\" has size 5, the
					// backslash is at 3, and 3 + 2 >= 5.
					if (i + 2 >= text.size())
						throw std::invalid_argument("unfinished escape");
					c = text[++i];
					value += (c == 'n') ? '\n' : c;
				}
				else if (c == '"')
				{
					// A bare quote inside means more than one string, or text after the string,
					// was on the line.
					throw std::invalid_argument("unescaped quote");
				}
				else
				{
					value += c;
				}
			}
			return value;
		}

	} // namespace

	std::string Descriptor::ToText() const
	{
		std::string text = std::string(header) + "\n";
		for (Item const& item : _items)
		{
			// The key's four bytes are written raw and may include spaces, so ParseLine reads the
			// key by position, not by splitting on spaces.
			text += KeyText(item.key);
			std::visit(
				[&text](auto const& v) {
					using T = std::decay_t<decltype(v)>;
					if constexpr (std::is_same_v<T, int32_t>)
						text += " integer " + std::to_string(v);
					else if constexpr (std::is_same_v<T, double>)
						text += " float " + FormatDouble(v);
					else if constexpr (std::is_same_v<T, bool>)
						text += v ? " boolean true" : " boolean false";
					else
						text += " string " + Quote(v);
				},
				item.value);
			text += "\n";
		}
		return text;
	}

	char const* Descriptor::TextHeader()
	{
		return header;
	}

	Descriptor::Item Descriptor::ParseLine(std::string const& line)
	{
		// key (exactly four characters, may hold spaces), one space, type, one space, value
		std::size_t const typeEnd = line.size() > 5 ? line.find(' ', 5) : std::string::npos;
		if (typeEnd == std::string::npos || line[4] != ' ')
			throw std::invalid_argument("expected a four-character key, a type and a value");
		WPDescriptorType const type = TypeFromName(line.substr(5, typeEnd - 5));
		// Everything after the type's space is the value, so strings keep their inner spaces and
		// numbers may keep blanks that ParseValue accepts.
		std::string valueText = line.substr(typeEnd + 1);
		// Only strings are unquoted; a quoted number fails in ParseValue.
		if (type == kWPDescriptorString)
			valueText = Unquote(valueText);
		return Item{MakeKey(line.substr(0, 4)), ParseValue(type, valueText)};
	}

	Descriptor Descriptor::FromText(std::string const& text)
	{
		std::istringstream in(text);
		std::string line;
		if (!std::getline(in, line) || line != header)
			throw std::runtime_error("not a descriptor: the first line must be \"" + std::string(header) + "\"");
		Descriptor descriptor;
		for (std::size_t number = 2; std::getline(in, line); ++number)
		{
			if (line.empty())
				continue;
			try
			{
				Item item = ParseLine(line);
				descriptor.Set(item.key, std::move(item.value));
			}
			catch (std::invalid_argument const& error)
			{
				// Parse errors are rewrapped as runtime_error with the line number and text, so
				// callers catch one exception type for bad text.
				throw std::runtime_error("descriptor line " + std::to_string(number) + ": " + error.what() + ": \"" +
										 line + "\"");
			}
		}
		return descriptor;
	}

	void Descriptor::SaveToFile(std::string const& path) const
	{
		// Binary mode writes '\n' bytes on every platform, as FromText splits on. A failed open
		// leaves the stream failed, so the one check after flush covers opening, writing and
		// flushing.
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out << ToText();
		out.flush();
		if (!out)
			throw std::runtime_error("could not write the descriptor file \"" + path + "\"");
	}

	Descriptor Descriptor::LoadFromFile(std::string const& path)
	{
		// Binary mode so line ends reach FromText unchanged. The whole file is read into memory
		// before parsing.
		std::ifstream in(path, std::ios::binary);
		if (!in)
			throw std::runtime_error("could not read the descriptor file \"" + path + "\"");
		std::ostringstream text;
		text << in.rdbuf();
		return FromText(text.str());
	}

	bool Descriptor::operator==(Descriptor const& other) const
	{
		// Order counts: the same items in another order compare unequal. Variant equality needs
		// the same alternative, so integer 1 and float 1.0 differ.
		if (_items.size() != other._items.size())
			return false;
		for (std::size_t i = 0; i < _items.size(); ++i)
			if (_items[i].key != other._items[i].key || _items[i].value != other._items[i].value)
				return false;
		return true;
	}

} // namespace Wendale::HostStandin
