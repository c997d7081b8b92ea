// The property resource of a filter bundle: what a host needs to list the filter and
// type its parameters without running it. Each bundle carries it as
// Contents/Resources/PluginProperties.xml:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <PluginProperties version="1">
//     <EntryPoint>PluginMain</EntryPoint>
//     <ProductName>Example V2</ProductName>
//     <ImageModes>1 3 10 11</ImageModes>
//     <Parameter key="exA0" type="float" default="3.5" min="0" max="10" name="amount"/>
//     <Parameter key="exA1" type="boolean" default="false" name="automatic"/>
//   </PluginProperties>
//
// EntryPoint is optional (PluginMain when absent). ImageModes lists the accepted image
// modes of the plug-in API. Each Parameter gives a four-character scripting key, its
// type (integer, float, boolean or string), its default in that type's text form
// (decimal integer, number, true/false, the string itself) and an optional name; an
// integer or float parameter may give its range as min and max (both, in its type). The
// range is what the host shows: the filter itself decides what it makes of a value
// outside it.
#ifndef WENDALE_HOST_PLUGIN_PROPERTIES_H
#define WENDALE_HOST_PLUGIN_PROPERTIES_H

#include "HostDescriptor.h"

#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	struct ScriptingParameter
	{
		std::string key; // four characters
		WPDescriptorType type; // kWPDescriptorInteger, ...
		Descriptor::Value defaultValue;
		std::string name; // may be empty
		std::optional<Descriptor::Value> minimum, maximum; // the range, where one is given

		// Whether a value lies in the range (always, without one). Float values are
		// compared as the filters keep them, in single precision, so that what a filter
		// recorded at the end of its range is in it.
		bool InRange(Descriptor::Value const& value) const;
		// Whether two values of the parameter are the same, floats in single precision.
		bool SameValue(Descriptor::Value const& a, Descriptor::Value const& b) const;

		// The value of a text given for this parameter; std::invalid_argument when the text
		// is not a value of the parameter's type.
		Descriptor::Value ParseValue(std::string const& text) const;
	};

	struct PluginProperties
	{
		std::string entryPoint = kWPEntryPointName;
		std::string productName;
		std::vector<int16_t> imageModes;
		std::vector<ScriptingParameter> parameters;

		bool AcceptsMode(int16_t mode) const;
		ScriptingParameter const* FindParameter(std::string const& key) const;
		// A descriptor holding every parameter's default.
		Descriptor Defaults() const;

		// Both throw std::runtime_error with a clear reason for a missing, malformed or
		// incomplete resource.
		static PluginProperties Parse(std::string const& xmlText);
		static PluginProperties LoadFromFile(std::string const& path);
	};

} // namespace Wendale::HostStandin

#endif
