// The scripting parameters a run hands to the filter, typed from its property resource:
// values given on the command line as name=value (a parameter named by its key or its
// name, see PluginProperties::FindParameterNamed), over those of a replayed action file,
// over the filter's defaults.
#pragma once

#include "HostDescriptor.h"
#include "PluginProperties.h"

#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct ParameterSources
	{
		std::vector<std::string> assignments; // "name=value", in command-line order
		std::optional<std::string> replayFile; // an action file written by --record
		bool defaults = false; // a descriptor even when nothing is given
		// The installed filters, to name the one an action file of another filter belongs to.
		std::vector<Wendale::HostStandin::PluginProperties const*> installed = {};
	};

	// The descriptor to hand to the filter, or none when nothing was given and the defaults
	// were not asked for (the filter then uses its stored settings or its defaults). Keys
	// given nowhere take the property resource's defaults. `given`, when asked for, receives
	// the values given (the replayed file's under the command line's), without the defaults;
	// `replayed` those of them that come from the action file.
	// Throws ProgramError naming the argument or file: an unknown parameter (with the nearest
	// names), a name without a value, an argument that is no parameter (a third file), a
	// parameter given twice on the command line (by its name or its key), a value that does
	// not parse as the parameter's type (a decimal comma named as such), a string longer than
	// a descriptor holds (255 bytes), an action file that cannot be read or is not one (see
	// ActionFile.h).
	std::optional<Wendale::HostStandin::Descriptor>
	BuildRunParameters(Wendale::HostStandin::PluginProperties const& properties, ParameterSources const& sources,
					   Wendale::HostStandin::Descriptor* given = nullptr,
					   Wendale::HostStandin::Descriptor* replayed = nullptr);

	// A value as the command line gives it (strings in double quotes), a parameter's range
	// ("1..4096"; "" without one), and how the command line names it ("amount (peL1)", or
	// the key alone for a parameter without a name).
	std::string ValueText(Wendale::HostStandin::Descriptor::Value const& value);
	std::string RangeText(Wendale::HostStandin::ScriptingParameter const& parameter);
	std::string ParameterTitle(Wendale::HostStandin::ScriptingParameter const& parameter);

	// The complete set of a run for its action file: what the filter recorded (or else what
	// it was given) over the defaults.
	Wendale::HostStandin::Descriptor CompleteParameters(Wendale::HostStandin::PluginProperties const& properties,
														std::optional<Wendale::HostStandin::Descriptor> const& used);

} // namespace Wendale::HostProgram
