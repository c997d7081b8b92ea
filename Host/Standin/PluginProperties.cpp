/*
 * Reads a filter's XML property resource with TinyXML into PluginProperties: entry point, product
 * name, image modes, scripting parameters and notes. It also answers parameter lookups and
 * defaults and converts between stored values and the numbers a dialog shows. Errors are thrown as
 * std::runtime_error prefixed "plug-in property resource: "; std::invalid_argument raised while a
 * parameter is read is rethrown that way, naming the parameter's key. Parameter names are compared
 * in NameForm, so names that differ only in case, spaces or underscores clash.
 */
#include "PluginProperties.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Wendale::HostStandin
{

	Descriptor::Value ScriptingParameter::ParseValue(std::string const& text) const
	{
		return Descriptor::ParseValue(type, text);
	}

	namespace
	{

		// A number as the filters keep it: floats in single precision.
		double Kept(Descriptor::Value const& value)
		{
			// Integers stay exact; a double is rounded through float, so 0.1 and the float nearest
			// 0.1 compare equal.
			if (auto const* integer = std::get_if<int32_t>(&value))
				return static_cast<double>(*integer);
			return static_cast<float>(std::get<double>(value));
		}

	} // namespace

	// A parameter without a range, or a value of another type, always counts as in range; both
	// bounds are inclusive and compared after rounding.
	bool ScriptingParameter::InRange(Descriptor::Value const& value) const
	{
		if (!minimum || !maximum || Descriptor::TypeOf(value) != type)
			return true;
		double const given = Kept(value);
		return given >= Kept(*minimum) && given <= Kept(*maximum);
	}

	bool ScriptingParameter::SameValue(Descriptor::Value const& a, Descriptor::Value const& b) const
	{
		if (Descriptor::TypeOf(a) != Descriptor::TypeOf(b))
			return false;
		if (Descriptor::TypeOf(a) == kWPDescriptorFloat)
			return Kept(a) == Kept(b);
		return a == b;
	}

	// A factor of 100 shows 0.25 as 25. The exponential scale maps the range onto 0..100: low
	// gives log1p(0) = 0 and high gives 100 log(base) / log(base) = 100. ParseDialogScale
	// guarantees the range and a base other than 1.
	double ScriptingParameter::DialogNumber(double value) const
	{
		switch (dialogScale.kind)
		{
			case DialogScale::Kind::Factor:
				return value * dialogScale.number;
			case DialogScale::Kind::Exponential:
			{
				double const low = Kept(*minimum), high = Kept(*maximum), base = dialogScale.number;
				return 100 * std::log1p((value - low) * (base - 1) / (high - low)) / std::log(base);
			}
			default:
				return value;
		}
	}

	// The inverse of DialogNumber: shown 0 gives low and shown 100 gives high.
	double ScriptingParameter::ValueOfDialogNumber(double shown) const
	{
		switch (dialogScale.kind)
		{
			case DialogScale::Kind::Factor:
				return shown / dialogScale.number;
			case DialogScale::Kind::Exponential:
			{
				double const low = Kept(*minimum), high = Kept(*maximum), base = dialogScale.number;
				return low + (high - low) * std::expm1(shown / 100 * std::log(base)) / (base - 1);
			}
			default:
				return shown;
		}
	}

	// For example, "Blur Radius" and "blur_radius" both become "blur-radius".
	std::string NameForm(std::string const& name)
	{
		std::string form = name;
		for (char& c : form)
			c = c == ' ' || c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		return form;
	}

	bool PluginProperties::AcceptsMode(int16_t mode) const
	{
		return std::find(imageModes.begin(), imageModes.end(), mode) != imageModes.end();
	}

	ScriptingParameter const* PluginProperties::FindParameter(std::string const& key) const
	{
		for (ScriptingParameter const& parameter : parameters)
			if (parameter.key == key)
				return &parameter;
		return nullptr;
	}

	ScriptingParameter const* PluginProperties::FindParameterNamed(std::string const& text) const
	{
		std::string const wanted = NameForm(text);
		for (ScriptingParameter const& parameter : parameters)
			if (NameForm(parameter.key) == wanted || (!parameter.name.empty() && NameForm(parameter.name) == wanted))
				return &parameter;
		return nullptr;
	}

	Descriptor PluginProperties::Defaults() const
	{
		Descriptor defaults;
		for (ScriptingParameter const& parameter : parameters)
			defaults.Set(MakeKey(parameter.key), parameter.defaultValue);
		return defaults;
	}

	namespace
	{

		[[noreturn]] void Fail(std::string const& why)
		{
			throw std::runtime_error("plug-in property resource: " + why);
		}

		std::string TextOf(TiXmlElement const* element)
		{
			char const* text = element ? element->GetText() : nullptr;
			return text ? text : "";
		}

		// Words are separated by whitespace and must be decimal in full, so "3x" fails through the
		// end check. Each word must be a mode for which WPPlaneCountOfMode gives planes, and at
		// least one is required.
		std::vector<int16_t> ParseModes(std::string const& text)
		{
			std::vector<int16_t> modes;
			std::istringstream in(text);
			std::string word;
			while (in >> word)
			{
				errno = 0;
				char* end = nullptr;
				long mode = std::strtol(word.c_str(), &end, 10);
				if (*end != '\0' || errno != 0 || mode < 0 || mode > INT16_MAX ||
					WPPlaneCountOfMode(static_cast<int16_t>(mode), 0) == 0)
					Fail("\"" + word + "\" is not an image mode");
				modes.push_back(static_cast<int16_t>(mode));
			}
			if (modes.empty())
				Fail("no image modes");
			return modes;
		}

		std::string AttributeText(TiXmlElement const& element, char const* name)
		{
			char const* text = element.Attribute(name);
			return text ? text : "";
		}

		// An empty text keeps the default-constructed scale and "none" gives kind None.
		// "exponential N" needs a float parameter with min below max; any other text is a factor
		// N.
		DialogScale ParseDialogScale(std::string const& text, ScriptingParameter const& parameter)
		{
			DialogScale scale;
			std::string const exponential = "exponential ";
			std::string number = text;
			if (text.empty())
				return scale;
			if (text == "none")
			{
				scale.kind = DialogScale::Kind::None;
				return scale;
			}
			if (text.rfind(exponential, 0) == 0)
			{
				// The type test comes before std::get<double>, which would throw for an integer
				// range.
				if (!parameter.minimum || parameter.type != kWPDescriptorFloat ||
					!(std::get<double>(*parameter.minimum) < std::get<double>(*parameter.maximum)))
					throw std::invalid_argument("an exponential dialog scale needs a float parameter with a range");
				scale.kind = DialogScale::Kind::Exponential;
				number = text.substr(exponential.size());
			}
			else
			{
				scale.kind = DialogScale::Kind::Factor;
			}
			scale.number = std::get<double>(Descriptor::ParseValue(kWPDescriptorFloat, number));
			// !(x > 0) also rejects NaN. A number of 1 is rejected, which keeps the exponential
			// formulas from dividing by log(1) and base - 1.
			if (!(scale.number > 0) || std::isinf(scale.number) || scale.number == 1)
				throw std::invalid_argument("\"" + text + "\" is not a dialog scale");
			return scale;
		}

		// Splits on "|": "A|B|" gives "A", "B" and an empty last label, while an empty text gives
		// no labels at all.
		std::vector<std::string> DialogLabels(std::string const& text)
		{
			std::vector<std::string> labels;
			std::size_t start = 0;
			while (!text.empty() && start <= text.size())
			{
				std::size_t const bar = std::min(text.find('|', start), text.size());
				labels.push_back(text.substr(start, bar - start));
				start = bar + 1;
			}
			return labels;
		}

		// The texts that describe a parameter to a person.
		void ParseDescription(TiXmlElement const& element, ScriptingParameter& parameter)
		{
			parameter.unit = AttributeText(element, "unit");
			parameter.about = AttributeText(element, "about");
			std::string const used = AttributeText(element, "used");
			// "used" is either absent, meaning used, or "false".
			if (!used.empty() && used != "false")
				throw std::invalid_argument("used is \"false\" or absent");
			parameter.used = used.empty();
			parameter.overriddenBy = AttributeText(element, "overridden-by");
			if (char const* noneBelow = element.Attribute("none-below"))
			{
				if (parameter.type != kWPDescriptorFloat)
					throw std::invalid_argument("only float parameters have none-below");
				parameter.noneBelow = std::get<double>(parameter.ParseValue(noneBelow));
			}
			parameter.dialogLabels = DialogLabels(AttributeText(element, "dialog"));
			parameter.dialogScale = ParseDialogScale(AttributeText(element, "dialog-scale"), parameter);
			// Any scale other than Same needs at least one label to attach to.
			if (parameter.dialogScale.kind != DialogScale::Kind::Same && parameter.dialogLabels.empty())
				throw std::invalid_argument("a dialog scale needs a dialog label");
		}

		// The type is read before the default and the range because both are parsed by type. The
		// range is read before the description because an exponential scale needs it.
		ScriptingParameter ParseParameter(TiXmlElement const& element)
		{
			char const* key = element.Attribute("key");
			char const* type = element.Attribute("type");
			char const* defaultText = element.Attribute("default");
			char const* name = element.Attribute("name");
			if (!key || !type || !defaultText)
				Fail("a Parameter needs the attributes key, type and default");
			try
			{
				ScriptingParameter parameter;
				parameter.key = key;
				MakeKey(parameter.key);
				parameter.type = Descriptor::TypeFromName(type);
				parameter.defaultValue = parameter.ParseValue(defaultText);
				parameter.name = name ? name : "";
				char const* minimum = element.Attribute("min");
				char const* maximum = element.Attribute("max");
				if (!minimum != !maximum)
					throw std::invalid_argument("a range needs both min and max");
				if (minimum)
				{
					if (parameter.type != kWPDescriptorInteger && parameter.type != kWPDescriptorFloat)
						throw std::invalid_argument("only integer and float parameters have a range");
					parameter.minimum = parameter.ParseValue(minimum);
					parameter.maximum = parameter.ParseValue(maximum);
					// Each bound is tested against the range itself: with min 5 and max 2, 5 lies
					// above max and fails.
					if (!parameter.InRange(parameter.minimum.value()) || !parameter.InRange(parameter.maximum.value()))
						throw std::invalid_argument("min is above max");
				}
				ParseDescription(element, parameter);
				return parameter;
			}
			catch (std::invalid_argument const& error)
			{
				// Rewraps any per-parameter std::invalid_argument, including one raised in a
				// called helper, with the parameter's key.
				Fail(std::string("parameter \"") + key + "\": " + error.what());
			}
		}

	} // namespace

	// Requires root PluginProperties with version "1", a non-empty EntryPoint and ProductName, and
	// ImageModes. Parameters keep their order in the document and Notes are optional.
	PluginProperties PluginProperties::Parse(std::string const& xmlText)
	{
		TiXmlDocument document;
		document.Parse(xmlText.c_str());
		if (document.Error())
			Fail(std::string("not XML: ") + document.ErrorDesc());
		TiXmlElement const* root = document.RootElement();
		if (!root || root->ValueStr() != "PluginProperties")
			Fail("the root element must be PluginProperties");
		char const* version = root->Attribute("version");
		if (!version || std::string(version) != "1")
			Fail("unknown version");

		PluginProperties properties;
		if (TiXmlElement const* entry = root->FirstChildElement("EntryPoint"))
			properties.entryPoint = TextOf(entry);
		if (properties.entryPoint.empty())
			Fail("empty entry point");
		properties.productName = TextOf(root->FirstChildElement("ProductName"));
		if (properties.productName.empty())
			Fail("no product name");
		properties.imageModes = ParseModes(TextOf(root->FirstChildElement("ImageModes")));
		for (TiXmlElement const* element = root->FirstChildElement("Parameter"); element;
			 element = element->NextSiblingElement("Parameter"))
		{
			ScriptingParameter parameter = ParseParameter(*element);
			// An exact repeat of a key is reported first; the loop below then rejects a key or
			// name whose NameForm matches any earlier parameter's key or name.
			if (properties.FindParameter(parameter.key))
				Fail("parameter \"" + parameter.key + "\" is listed twice");
			for (std::string const& name : {parameter.key, parameter.name})
				if (!name.empty() && properties.FindParameterNamed(name))
					Fail("parameter \"" + parameter.key + "\": the name \"" + name + "\" is taken");
			properties.parameters.push_back(std::move(parameter));
		}
		for (TiXmlElement const* element = root->FirstChildElement("Note"); element;
			 element = element->NextSiblingElement("Note"))
			properties.notes.push_back(TextOf(element));
		return properties;
	}

	// Reads the whole file as bytes and passes it to Parse; a file that cannot be opened fails
	// with its path.
	PluginProperties PluginProperties::LoadFromFile(std::string const& path)
	{
		std::ifstream in(path, std::ios::binary);
		if (!in)
			Fail("cannot read \"" + path + "\"");
		std::ostringstream text;
		text << in.rdbuf();
		return Parse(text.str());
	}

} // namespace Wendale::HostStandin
