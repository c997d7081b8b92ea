#pragma once

#include "HostStandin.h"
#include "TestHost.h"

namespace Wendale::HostStandin
{

	// Host options of a recorded action's replay: no dialog, the descriptor given.
	inline HostOptions ReplayOptions(Descriptor const& descriptor)
	{
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = descriptor;
		return options;
	}

} // namespace Wendale::HostStandin
