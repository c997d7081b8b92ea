/*
 * Builds the descriptor a run passes to the filter: an optional action file is read first, the
 * command line's name=value arguments are laid over it one by one, and the filter's defaults fill
 * every key left unset. Each argument finds its parameter through ParameterNamed, which turns a
 * miss into a usage error listing likely names. Every error is a ProgramError with kExitUsage, and
 * the first bad argument stops the run, so later arguments are never checked.
 */
#include "RunParameters.h"

#include "ActionFile.h"
#include "NearestNames.h"
#include "ProgramError.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::NameForm;
		using Wendale::HostStandin::PluginProperties;
		using Wendale::HostStandin::ScriptingParameter;

		// The parameter named on the command line; ProgramError with the nearest names.
		ScriptingParameter const& ParameterNamed(PluginProperties const& properties, std::string const& name,
												 std::string const& where)
		{
			if (ScriptingParameter const* parameter = properties.FindParameterNamed(name))
				return *parameter;
			// Each parameter's key and name, in turn.
			std::vector<std::string> names;
			// Each parameter adds two entries, its key at 2i and its name at 2i+1, so an index n
			// from NearestNames maps back to parameter n / 2; a near match at 5, for example, is
			// the name of parameter 2.
			for (ScriptingParameter const& parameter : properties.parameters)
				names.insert(names.end(), {parameter.key, parameter.name});
			std::vector<std::size_t> const nearest = NearestNames(name, names);
			// With no near match, every parameter is listed instead of a guess.
			bool const near = !nearest.empty();
			std::vector<std::string> meant;
			for (std::size_t i = 0; i < properties.parameters.size(); ++i)
				if (!near || std::any_of(nearest.begin(), nearest.end(), [i](std::size_t n) { return n / 2 == i; }))
					meant.push_back(ParameterTitle(properties.parameters[i]));
			std::string const problem = "\"" + properties.productName + "\" has no parameter \"" + name + "\"";
			// A miss with no near match lists all parameters, so this list is empty only for a
			// filter that has no parameters.
			if (meant.empty())
				throw ProgramError(where + ": " + problem + " (it takes none)", kExitUsage);
			throw ProgramError(where + ": " + problem +
								   (near ? "; did you mean " + ListText(meant, "or") + "?"
										 : " (its parameters: " + ListText(meant, "and") + ")"),
							   kExitUsage);
		}

		// Only invalid_argument counts as a failed parse; any other exception from ParseValue
		// passes through.
		bool Parses(ScriptingParameter const& parameter, std::string const& text)
		{
			try
			{
				parameter.ParseValue(text);
				return true;
			}
			catch (std::invalid_argument const&)
			{
				return false;
			}
		}

		// Sets the value of one name=value argument; `earlier` holds the arguments that set
		// each key before, so that a key given twice is refused.
		void ApplyAssignment(PluginProperties const& properties, std::string const& assignment, Descriptor& descriptor,
							 std::map<WPDescriptorKey, std::string>& earlier)
		{
			// The split is at the first '=', so the value may hold one itself: "mode=a=b" gives
			// key "mode" and text "a=b".
			std::size_t const equals = assignment.find('=');
			if (equals == std::string::npos)
			{
				// A bare word that names a parameter gets a hint built from its default value; any
				// other bare word is treated as a stray file argument.
				if (ScriptingParameter const* parameter = properties.FindParameterNamed(assignment))
					throw ProgramError(assignment + ": give the parameter a value, for example " + assignment + "=" +
										   ValueText(parameter->defaultValue),
									   kExitUsage);
				throw ProgramError(assignment +
									   ": not a parameter (name=value); run takes one input and one output: for many "
									   "files, run it once for each (see \"Many files\" in the README)",
								   kExitUsage);
			}
			std::string const key = assignment.substr(0, equals);
			std::string const text = assignment.substr(equals + 1);
			ScriptingParameter const& parameter = ParameterNamed(properties, key, assignment);
			// Duplicates are tracked by descriptor key, not by the typed text, so one parameter
			// given once by name and once by key is still caught; emplace keeps the first argument
			// so the message can quote it.
			WPDescriptorKey const code = Wendale::HostStandin::MakeKey(parameter.key);
			if (auto const [first, isNew] = earlier.emplace(code, assignment); !isNew)
				throw ProgramError(assignment + ": " + ParameterTitle(parameter) + " is given twice (first as " +
									   first->second + ")",
								   kExitUsage);
			Descriptor::Value value;
			try
			{
				value = parameter.ParseValue(text);
			}
			catch (std::invalid_argument const& error)
			{
				// A decimal comma, as some locales write numbers.
				std::string pointed = text;
				// For a float parameter, "0,5" fails, "0.5" parses, and the error suggests the
				// form with a point; in every other case the parser's own message is reported.
				std::replace(pointed.begin(), pointed.end(), ',', '.');
				if (parameter.type == kWPDescriptorFloat && pointed != text && Parses(parameter, pointed))
					throw ProgramError(assignment + ": write the decimal with a point: " + key + "=" + pointed,
									   kExitUsage);
				throw ProgramError(assignment + ": " + key + " takes " + Descriptor::TypeName(parameter.type) +
									   " values; " + error.what(),
								   kExitUsage);
			}
			// The limit applies to the parsed string in bytes, not to the typed text.
			if (auto const* string = std::get_if<std::string>(&value); string && string->size() > kLongestStringValue)
				throw ProgramError(assignment + ": a string value holds at most 255 bytes", kExitUsage);
			descriptor.Set(code, std::move(value));
		}

	} // namespace

	std::optional<Descriptor> BuildRunParameters(PluginProperties const& properties, ParameterSources const& sources,
												 Descriptor* givenValues, Descriptor* replayedValues)
	{
		Descriptor given;
		if (sources.replayFile)
			given = ReadActionFile(properties, *sources.replayFile, sources.installed);
		// The snapshot is taken before the assignments, so the replayed values can later be told
		// apart from those the command line overrode.
		Descriptor const replayed = given;
		std::map<WPDescriptorKey, std::string> assigned;
		for (std::string const& assignment : sources.assignments)
			ApplyAssignment(properties, assignment, given, assigned);
		if (givenValues)
			*givenValues = given;
		if (replayedValues)
		{
			*replayedValues = Descriptor();
			// Only replayed keys that no argument set are kept: a file giving radius=3 and a
			// command line giving radius=5 leaves radius out of replayed and 5 in given.
			for (Descriptor::Item const& item : replayed.Items())
				if (!assigned.count(item.key))
					replayedValues->Set(item.key, item.value);
		}
		// Parsing and its errors have already happened by this point; only when there is no source
		// and no request for defaults does the filter get no descriptor.
		if (!sources.replayFile && sources.assignments.empty() && !sources.defaults)
			return std::nullopt;
		return CompleteParameters(properties, given);
	}

	std::string ValueText(Descriptor::Value const& value)
	{
		std::ostringstream text;
		// Numbers use the stream's default formatting, so a double prints with six significant
		// digits: 0.1234567 becomes 0.123457.
		if (auto const* integer = std::get_if<int32_t>(&value))
			text << *integer;
		else if (auto const* number = std::get_if<double>(&value))
			text << *number;
		else if (auto const* flag = std::get_if<bool>(&value))
			text << (*flag ? "true" : "false");
		else
			text << '"' << std::get<std::string>(value) << '"';
		return text.str();
	}

	std::string RangeText(ScriptingParameter const& parameter)
	{
		if (!parameter.minimum || !parameter.maximum)
			return "";
		return ValueText(*parameter.minimum) + ".." + ValueText(*parameter.maximum);
	}

	std::string ParameterTitle(ScriptingParameter const& parameter)
	{
		return parameter.name.empty() ? parameter.key : NameForm(parameter.name) + " (" + parameter.key + ")";
	}

	Descriptor CompleteParameters(PluginProperties const& properties, std::optional<Descriptor> const& used)
	{
		// Every default comes first and each used item is then laid over it, so a key in used
		// always wins and absent keys keep their default.
		Descriptor parameters = properties.Defaults();
		if (used)
			for (Descriptor::Item const& item : used->Items())
				parameters.Set(item.key, item.value);
		return parameters;
	}

} // namespace Wendale::HostProgram
