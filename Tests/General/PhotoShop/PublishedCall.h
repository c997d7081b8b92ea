// Test code run as a filter's start call on the host stand-in: the body runs inside
// the call with the call's record published as the host layer's, so the host layer
// reaches the stand-in's callbacks and suites exactly as a filter does.
#pragma once

#include <functional>

#include "LinkedPlugin.h"
#include "XPSFilterRecordLock.h"

namespace Wendale::TestSupport
{

	inline void CallPublished(HostStandin::HostStandin& host, std::function<void(FilterRecord&)> const& body)
	{
		CallStart(host, [&body](FilterRecord& record) -> short {
			XPSFilterRecordLock published(&record, kWPSelectorStart);
			body(record);
			return kWPNoError;
		});
	}

} // namespace Wendale::TestSupport
