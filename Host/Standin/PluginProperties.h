// The property resource of a filter bundle: what a host needs to list the filter, type
// its parameters and describe them without running it. Each bundle carries it as
// Contents/Resources/PluginProperties.xml:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <PluginProperties version="1">
//     <EntryPoint>PluginMain</EntryPoint>
//     <ProductName>Example V2</ProductName>
//     <ImageModes>1 3 10 11</ImageModes>
//     <Parameter key="exA0" type="float" default="0.35" min="0" max="1" name="amount"
//                about="How strongly the image is changed." dialog="Amount %" dialog-scale="100"/>
//     <Parameter key="exA1" type="boolean" default="false" name="automatic" used="false"/>
//     <Note>What a replay of a recorded action takes from each image.</Note>
//   </PluginProperties>
//
// EntryPoint is optional (PluginMain when absent). ImageModes lists the accepted image
// modes of the plug-in API. Each Parameter gives a four-character scripting key, its
// type (integer, float, boolean or string), its default in that type's text form
// (decimal integer, number, true/false, the string itself) and an optional name; an
// integer or float parameter may give its range as min and max (both, in its type). The
// range is what the host shows: the filter itself decides what it makes of a value
// outside it. The rest describes the parameter to a person, all of it optional:
//  - name: its readable name, unique among the parameter names and keys of the filter
//    (ignoring case, a space counting as '-');
//  - unit: what its numbers count ("pixels", "metres");
//  - about: what it does, in a sentence or two;
//  - used="false": the filter keeps and records it, but it changes nothing;
//  - overridden-by: what in the image gives the filter a value of its own that it uses
//    in place of the one given ("the photograph's EXIF"); the value it then records is
//    neither the given one nor the default;
//  - none-below (float parameters): the filter takes a value under this one as none,
//    and uses its default in its place;
//  - dialog: the label (or labels, separated by '|') of its control in the filter's
//    dialog; dialog-scale: how the dialog shows a value: as it is (the default), a
//    number N (the value times N), "exponential B" (0 to 100, the position of a slider
//    that runs exponentially with base B over the range: min + (max - min) (B^(s/100) -
//    1) / (B - 1) at s) or "none" (a choice that shows no number).
// Each optional Note is a paragraph on the filter as a whole (what its dialog shows,
// what its recorded actions hold), which help gives after the parameters.
#pragma once

#include "HostDescriptor.h"

#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostStandin
{

	// How a filter's dialog shows the value of a parameter.
	struct DialogScale
	{
		enum class Kind { Same, Factor, Exponential, None };
		Kind kind = Kind::Same;
		double number = 1; // the factor, or the exponential slider's base
	};

	struct ScriptingParameter
	{
		std::string key; // four characters
		WPDescriptorType type; // kWPDescriptorInteger, ...
		Descriptor::Value defaultValue;
		std::string name; // may be empty
		std::optional<Descriptor::Value> minimum, maximum; // the range, where one is given
		std::string unit = ""; // may be empty, as the texts below
		std::string about = "";
		bool used = true;
		std::string overriddenBy = ""; // empty: the filter never takes the image's own value
		std::optional<double> noneBelow = {}; // values under it mean none (the default is used)
		std::vector<std::string> dialogLabels = {}; // none: not in the dialog
		DialogScale dialogScale = {};

		// Whether a value lies in the range (always, without one). Float values are
		// compared as the filters keep them, in single precision, so that what a filter
		// recorded at the end of its range is in it.
		bool InRange(Descriptor::Value const& value) const;
		// Whether two values of the parameter are the same, floats in single precision.
		bool SameValue(Descriptor::Value const& a, Descriptor::Value const& b) const;

		// The value of a text given for this parameter; std::invalid_argument when the text
		// is not a value of the parameter's type.
		Descriptor::Value ParseValue(std::string const& text) const;

		// The number the dialog shows for a number of the parameter, before the dialog
		// rounds it (Same, Factor and Exponential scales), and the value a number the dialog
		// shows stands for.
		double DialogNumber(double value) const;
		double ValueOfDialogNumber(double shown) const;
	};

	// A name as the command line compares it: lower case, a space or '_' as '-'.
	std::string NameForm(std::string const& name);

	struct PluginProperties
	{
		std::string entryPoint = kWPEntryPointName;
		std::string productName;
		std::vector<int16_t> imageModes;
		std::vector<ScriptingParameter> parameters;
		std::vector<std::string> notes; // the Note paragraphs, in order

		bool AcceptsMode(int16_t mode) const;
		ScriptingParameter const* FindParameter(std::string const& key) const;
		// The parameter a person names by its key or its name, ignoring case, a space or '_'
		// counting as '-' ("Amount", "PEL1", "auto contrast", "auto-contrast"); null for none.
		ScriptingParameter const* FindParameterNamed(std::string const& text) const;
		// A descriptor holding every parameter's default.
		Descriptor Defaults() const;

		// Both throw std::runtime_error with a clear reason for a missing, malformed or
		// incomplete resource.
		static PluginProperties Parse(std::string const& xmlText);
		static PluginProperties LoadFromFile(std::string const& path);
	};

} // namespace Wendale::HostStandin
