#include "RunParameters.h"

#include "ActionFile.h"
#include "ProgramError.h"

#include <sstream>
#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::PluginProperties;
		using Wendale::HostStandin::ScriptingParameter;

		ScriptingParameter const& ParameterOf(PluginProperties const& properties, std::string const& key,
											  std::string const& where)
		{
			ScriptingParameter const* parameter = properties.FindParameter(key);
			if (!parameter)
				throw ProgramError(where + ": " + UnknownKeyMessage(properties, key), kExitUsage);
			return *parameter;
		}

		void ApplyAssignment(PluginProperties const& properties, std::string const& assignment, Descriptor& descriptor)
		{
			std::size_t const equals = assignment.find('=');
			if (equals == std::string::npos)
				throw ProgramError(assignment + ": not a parameter (key=value)", kExitUsage);
			std::string const key = assignment.substr(0, equals);
			std::string const text = assignment.substr(equals + 1);
			ScriptingParameter const& parameter = ParameterOf(properties, key, assignment);
			Descriptor::Value value;
			try
			{
				value = parameter.ParseValue(text);
			}
			catch (std::invalid_argument const& error)
			{
				throw ProgramError(assignment + ": " + key + " takes " + Descriptor::TypeName(parameter.type) +
									   " values; " + error.what(),
								   kExitUsage);
			}
			if (auto const* string = std::get_if<std::string>(&value); string && string->size() > kLongestStringValue)
				throw ProgramError(assignment + ": a string value holds at most 255 bytes", kExitUsage);
			descriptor.Set(Wendale::HostStandin::MakeKey(key), std::move(value));
		}

	} // namespace

	std::optional<Descriptor> BuildRunParameters(PluginProperties const& properties, ParameterSources const& sources)
	{
		Descriptor given;
		if (sources.replayFile)
			given = ReadActionFile(properties, *sources.replayFile);
		for (std::string const& assignment : sources.assignments)
			ApplyAssignment(properties, assignment, given);
		if (!sources.replayFile && sources.assignments.empty())
			return std::nullopt;
		return CompleteParameters(properties, given);
	}

	std::string ValueText(Descriptor::Value const& value)
	{
		std::ostringstream text;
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

	Descriptor CompleteParameters(PluginProperties const& properties, std::optional<Descriptor> const& used)
	{
		Descriptor parameters = properties.Defaults();
		if (used)
			for (Descriptor::Item const& item : used->Items())
				parameters.Set(item.key, item.value);
		return parameters;
	}

} // namespace Wendale::HostProgram
