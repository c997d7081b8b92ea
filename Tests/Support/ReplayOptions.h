#pragma once

#include "HostStandin.h"
#include "TestHost.h"

namespace Wendale::TestSupport
{

	// Host options of a recorded action's replay: no dialog, the descriptor given.
	inline HostStandin::HostOptions ReplayOptions(HostStandin::Descriptor const& descriptor)
	{
		HostStandin::HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = descriptor;
		return options;
	}

} // namespace Wendale::TestSupport
