#include "RunParameters.h"

#include "ProgramError.h"

#include <stdexcept>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::HostStandin::Descriptor;
		using Wendale::HostStandin::PluginProperties;
		using Wendale::HostStandin::ScriptingParameter;

		std::size_t const longestString = 255;

		std::string KnownKeys(PluginProperties const& properties)
		{
			std::string keys;
			for (ScriptingParameter const& parameter : properties.parameters)
				keys += (keys.empty() ? "" : ", ") + parameter.key;
			return keys.empty() ? "it takes none" : "its keys: " + keys;
		}

		ScriptingParameter const& ParameterOf(PluginProperties const& properties, std::string const& key,
											  std::string const& where)
		{
			ScriptingParameter const* parameter = properties.FindParameter(key);
			if (!parameter)
				throw ProgramError(where + ": \"" + properties.productName + "\" has no parameter \"" + key + "\" (" +
									   KnownKeys(properties) + ")",
								   kExitUsage);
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
			if (auto const* string = std::get_if<std::string>(&value); string && string->size() > longestString)
				throw ProgramError(assignment + ": a string value holds at most 255 bytes", kExitUsage);
			descriptor.Set(Wendale::HostStandin::MakeKey(key), std::move(value));
		}

		// The action file's values; its keys of the filter must have the filter's types (keys
		// the filter does not know are passed on: it skips them).
		Descriptor LoadActionFile(PluginProperties const& properties, std::string const& path)
		{
			Descriptor action;
			try
			{
				action = Descriptor::LoadFromFile(path);
			}
			catch (std::runtime_error const& error)
			{
				throw ProgramError(path + ": not an action file: " + error.what());
			}
			for (Descriptor::Item const& item : action.Items())
			{
				ScriptingParameter const* parameter = properties.FindParameter(Wendale::HostStandin::KeyText(item.key));
				if (parameter && Descriptor::TypeOf(item.value) != parameter->type)
					throw ProgramError(path + ": " + parameter->key + " is of type " +
									   Descriptor::TypeName(Descriptor::TypeOf(item.value)) + ", \"" +
									   properties.productName + "\" takes " + Descriptor::TypeName(parameter->type) +
									   " values");
			}
			return action;
		}

	} // namespace

	std::optional<Descriptor> BuildRunParameters(PluginProperties const& properties, ParameterSources const& sources)
	{
		Descriptor given;
		if (sources.replayFile)
			given = LoadActionFile(properties, *sources.replayFile);
		for (std::string const& assignment : sources.assignments)
			ApplyAssignment(properties, assignment, given);
		if (!sources.replayFile && sources.assignments.empty() && !sources.wantComplete)
			return std::nullopt;
		Descriptor parameters = properties.Defaults();
		for (Descriptor::Item const& item : given.Items())
			parameters.Set(item.key, item.value);
		return parameters;
	}

} // namespace Wendale::HostProgram
