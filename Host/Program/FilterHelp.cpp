/*
 * Builds the text of the filter list and of one filter's help from each InstalledFilter's
 * properties. Header opens both with the product name, bundle path and modes. ShortText then adds
 * one aligned line per parameter for the plain list. FilterHelpText instead adds each parameter's
 * values, its description and its dialog scale, followed by the filter's notes, any shadowed
 * copies and an example assignment. FilterListText chooses one of the two for every filter.
 */
#include "FilterHelp.h"

#include "DocumentImages.h"
#include "RunParameters.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::DialogScale;
		using Wendale::HostStandin::ScriptingParameter;

		// A number the dialog shows, to three digits.
		std::string Shown(double number)
		{
			std::ostringstream text;
			// Without std::fixed, the precision counts significant digits, so 0.12345 prints as
			// 0.123 and 1234.5 as 1.23e+03.
			text << std::setprecision(3) << number;
			return text.str();
		}

		// A paragraph as lines of at most 80 columns, each starting with the indent (a word
		// longer than a line stands alone); white space between words counts as one space.
		std::string Wrapped(std::string const& paragraph, std::string const& indent)
		{
			std::size_t const width = 80;
			std::istringstream words(paragraph);
			std::string text, line;
			for (std::string word; words >> word;)
			{
				// The test adds up the indent, the line so far, one space and the new word. With a
				// 6-column indent and a 70-column line, a 4-letter word gives 81 > 80, so the line
				// is flushed first. A word on an empty line is never moved, so an over-long word
				// stands alone.
				if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width)
				{
					text += indent + line + '\n';
					line.clear();
				}
				line += (line.empty() ? "" : " ") + word;
			}
			// The last unfinished line is flushed here; an empty or all-space paragraph yields
			// empty text.
			return line.empty() ? text : text + indent + line + '\n';
		}

		std::string Header(InstalledFilter const& filter)
		{
			Wendale::HostStandin::PluginProperties const& properties = filter.properties;
			// Two spaces separate the name from the bracketed path; the mode list follows, with ",
			// " before every mode after the first.
			std::string text = properties.productName + "  (" + filter.bundlePath + ")\n  modes:";
			for (std::size_t i = 0; i < properties.imageModes.size(); ++i)
				text += (i ? ", " : " ") + ModeName(properties.imageModes[i]);
			text += '\n';
			if (properties.parameters.empty())
				text += "  no parameters\n";
			return text;
		}

		// "float, 0 to 100 pixels, default 60".
		std::string ValuesText(ScriptingParameter const& parameter)
		{
			std::string text = Descriptor::TypeName(parameter.type);
			// The maximum is dereferenced whenever a minimum is set, so a ranged parameter needs
			// both ends.
			if (parameter.minimum)
				text += ", " + ValueText(*parameter.minimum) + " to " + ValueText(*parameter.maximum);
			if (!parameter.unit.empty())
				text += parameter.minimum ? " " + parameter.unit : " (" + parameter.unit + ")";
			return text + ", default " + ValueText(parameter.defaultValue);
		}

		// "Dialog: \"Amount %\" 0 to 100, the value x 100."
		std::string DialogText(ScriptingParameter const& parameter)
		{
			std::vector<std::string> labels;
			for (std::string const& label : parameter.dialogLabels)
				labels.push_back("\"" + label + "\"");
			std::string text = "Dialog: ";
			// With no scale, the labels only name the controls, for example: Dialog: set with
			// "Radius".
			if (parameter.dialogScale.kind == DialogScale::Kind::None)
				text += "set with ";
			for (std::size_t i = 0; i < labels.size(); ++i)
				text += (i ? " or " : "") + labels[i];
			DialogScale const& scale = parameter.dialogScale;
			switch (scale.kind)
			{
				case DialogScale::Kind::Same:
					return text + ", the same number.";
				case DialogScale::Kind::Factor:
					// The dialog range is shown only for float parameters that have a range;
					// std::get<double> relies on that float check.
					if (parameter.minimum && parameter.type == kWPDescriptorFloat)
						text += " " + Shown(parameter.DialogNumber(std::get<double>(*parameter.minimum))) + " to " +
								Shown(parameter.DialogNumber(std::get<double>(*parameter.maximum)));
					return text + ", the value x " + Shown(scale.number) + ".";
				case DialogScale::Kind::Exponential:
					// The exponential dialog scale always runs from 0 to 100; its midpoint is
					// shown as the value ValueOfDialogNumber gives for 50.
					return text + " 0 to 100, exponential: 50 is " + Shown(parameter.ValueOfDialogNumber(50)) + ".";
				case DialogScale::Kind::None:
					break;
			}
			return text + ".";
		}

		// The width of the widest parameter title, for a column.
		std::size_t TitleWidth(Wendale::HostStandin::PluginProperties const& properties)
		{
			std::size_t width = 0;
			for (ScriptingParameter const& parameter : properties.parameters)
				width = std::max(width, ParameterTitle(parameter).size());
			return width;
		}

		std::string ShortText(InstalledFilter const& filter)
		{
			std::string text = Header(filter);
			std::size_t const width = TitleWidth(filter.properties);
			for (ScriptingParameter const& parameter : filter.properties.parameters)
			{
				std::ostringstream line;
				// The title column is padded to the widest title, and the type and default to 8
				// columns each, so the lines of one filter line up.
				line << "  " << std::left << std::setw(static_cast<int>(width)) << ParameterTitle(parameter) << "  "
					 << std::setw(8) << Descriptor::TypeName(parameter.type) << " default " << std::setw(8)
					 << ValueText(parameter.defaultValue) << ' ';
				std::string const range = RangeText(parameter);
				if (!parameter.used)
					line << "not used";
				else
					line << range << (range.empty() || parameter.unit.empty() ? "" : " ") << parameter.unit;
				std::string const written = line.str();
				// Padding and the separator space can leave trailing blanks, for example when the
				// range and unit are both empty; they are trimmed before the newline.
				text += written.substr(0, written.find_last_not_of(' ') + 1) + '\n';
			}
			return text;
		}

	} // namespace

	std::string FilterHelpText(InstalledFilter const& filter)
	{
		std::string text = Header(filter);
		ScriptingParameter const* example = nullptr;
		for (ScriptingParameter const& parameter : filter.properties.parameters)
		{
			text += "  " + ParameterTitle(parameter) + ": " + ValuesText(parameter) + "\n";
			if (!parameter.used)
			{
				text += "      Not used by this filter: it changes nothing (recorded actions keep it).\n";
				continue;
			}
			text += Wrapped(parameter.about, "      ");
			if (!parameter.dialogLabels.empty())
				text += "      " + DialogText(parameter) + "\n";
			// The first used parameter with a name becomes the example, so a filter whose used
			// parameters all lack names gets no example line.
			if (!example && !parameter.name.empty())
				example = &parameter;
		}
		for (std::string const& note : filter.properties.notes)
			text += Wrapped(note, "  ");
		for (std::string const& shadowed : filter.shadowedBundles)
			text += "  Also installed as " + shadowed + ", which does not run.\n";
		if (example)
		{
			std::string const value = ValueText(example->defaultValue);
			text += "Give a parameter by name or key, in any case: " + Wendale::HostStandin::NameForm(example->name) +
					"=" + value + " or " + example->key + "=" + value + ".\n";
		}
		return text;
	}

	std::string FilterListText(std::vector<InstalledFilter> const& filters, bool detailed)
	{
		if (filters.empty())
			return "No filters are installed.\n";
		std::string text;
		for (InstalledFilter const& filter : filters)
			text += detailed ? FilterHelpText(filter) + "\n" : ShortText(filter);
		if (!detailed)
			text += "'filterhost help <filter>' describes the parameters of a filter.\n";
		return text;
	}

} // namespace Wendale::HostProgram
