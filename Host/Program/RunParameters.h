// The scripting parameters a run hands to the filter, typed from its property resource:
// values given on the command line as key=value, over those of a replayed action file,
// over the filter's defaults.
#ifndef WENDALE_FILTERHOST_RUN_PARAMETERS_H
#define WENDALE_FILTERHOST_RUN_PARAMETERS_H

#include "HostDescriptor.h"
#include "PluginProperties.h"

#include <optional>
#include <string>
#include <vector>

namespace Wendale::HostProgram
{

	struct ParameterSources
	{
		std::vector<std::string> assignments; // "key=value", in command-line order
		std::optional<std::string> replayFile; // an action file written by --record
		bool wantComplete = false; // hand every key even when nothing was given
	};

	// The descriptor to hand to the filter, or none when nothing was given and a complete
	// one is not wanted (the filter then uses its stored settings or its defaults). Keys
	// given nowhere take the property resource's defaults. Throws ProgramError naming the
	// argument or file: an unknown key, a value that does not parse as the key's type, a
	// string longer than a descriptor holds (255 bytes), an unreadable action file or one
	// holding a key of the filter with a value of another type.
	std::optional<Wendale::HostStandin::Descriptor>
	BuildRunParameters(Wendale::HostStandin::PluginProperties const& properties, ParameterSources const& sources);

} // namespace Wendale::HostProgram

#endif
