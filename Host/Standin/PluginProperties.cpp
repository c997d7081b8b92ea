#include "PluginProperties.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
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
			if (auto const* integer = std::get_if<int32_t>(&value))
				return static_cast<double>(*integer);
			return static_cast<float>(std::get<double>(value));
		}

	} // namespace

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
					if (!parameter.InRange(parameter.minimum.value()) || !parameter.InRange(parameter.maximum.value()))
						throw std::invalid_argument("min is above max");
				}
				return parameter;
			}
			catch (std::invalid_argument const& error)
			{
				Fail(std::string("parameter \"") + key + "\": " + error.what());
			}
		}

	} // namespace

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
			if (properties.FindParameter(parameter.key))
				Fail("parameter \"" + parameter.key + "\" is listed twice");
			properties.parameters.push_back(std::move(parameter));
		}
		return properties;
	}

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
