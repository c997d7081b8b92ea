// A scripting descriptor as the host keeps it: typed values under four-character keys,
// in the order they were written. The host's descriptor handles hold its text form,
// which is also the form of a recorded action file.
#pragma once

#include "PluginAPI.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Wendale::HostStandin
{

	// "keS0" <-> WP_FOURCC('k','e','S','0'). MakeKey throws std::invalid_argument unless
	// the text has exactly four characters.
	WPDescriptorKey MakeKey(std::string const& text);
	std::string KeyText(WPDescriptorKey key);

	class Descriptor
	{
	public:
		using Value = std::variant<int32_t, double, bool, std::string>;
		struct Item
		{
			WPDescriptorKey key;
			Value value;
		};

		// The descriptor type of a value (kWPDescriptorInteger, ...).
		static WPDescriptorType TypeOf(Value const& value);
		// "integer", "float", "boolean", "string" and back; TypeFromName throws
		// std::invalid_argument for other names.
		static std::string TypeName(WPDescriptorType type);
		static WPDescriptorType TypeFromName(std::string const& name);
		// A value of the type from its text: a decimal 32-bit integer, a decimal number
		// (infinity written "inf"; no hexadecimal, no NaN), "true" or "false", or the
		// string itself; blanks around a number are allowed. Throws std::invalid_argument
		// when the text does not parse as that type, so a value is never silently changed.
		static Value ParseValue(WPDescriptorType type, std::string const& text);

		// Sets a value; a key already present keeps its place and takes the new value.
		void Set(WPDescriptorKey key, Value value);
		Value const* Find(WPDescriptorKey key) const;
		std::vector<Item> const& Items() const { return _items; }
		bool Empty() const { return _items.empty(); }

		// Text form, one value a line after a header line:
		//   wendale-descriptor 1
		//   keS0 float 3.5
		//   keS1 integer -2
		//   keS2 boolean true
		//   keS3 string "text with \" and \\ escaped"
		// Floats are written with 17 significant digits so that they read back exactly.
		std::string ToText() const;
		// Throws std::runtime_error naming the line for text that is not a descriptor.
		static Descriptor FromText(std::string const& text);
		// The text form's first line, and one value line of it (std::invalid_argument when
		// the line is not one).
		static char const* TextHeader();
		static Item ParseLine(std::string const& line);

		void SaveToFile(std::string const& path) const;
		static Descriptor LoadFromFile(std::string const& path);

		bool operator==(Descriptor const& other) const;
		bool operator!=(Descriptor const& other) const { return !(*this == other); }

	private:
		std::vector<Item> _items;
	};

} // namespace Wendale::HostStandin
