// A plug-in made of a test's own code, linked into the test: its entry point runs the
// function the test gives, so a test can make exactly the requests it wants to check.
#pragma once

#include "HostStandin.h"

#include <functional>
#include <memory>

namespace Wendale::TestSupport
{

	using PluginBody = std::function<short(short selector, FilterRecord& record)>;

	// A bundle whose entry point calls body (one such body at a time).
	std::shared_ptr<HostStandin::PluginBundle> MakeLinkedPlugin(PluginBody body);

	// Calls the start selector of a linked plug-in whose start runs body.
	short CallStart(HostStandin::HostStandin& host, std::function<short(FilterRecord&)> body);

} // namespace Wendale::TestSupport
