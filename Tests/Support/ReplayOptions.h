#pragma once

#include "HostStandin.h"

namespace WendaleHost
{

	// Host options of a recorded action's replay: no dialog, the descriptor given.
	inline HostOptions ReplayOptions(Descriptor const& descriptor)
	{
		HostOptions options;
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = descriptor;
		return options;
	}

} // namespace WendaleHost
