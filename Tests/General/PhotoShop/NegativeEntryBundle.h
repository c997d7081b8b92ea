#pragma once

#include <memory>

#include "LinkedProduct.h"

// The negative filter linked into the test program, as a bundle the host
// stand-in calls through its entry point.
inline std::shared_ptr<Wendale::HostStandin::PluginBundle> Negative()
{
	return Wendale::TestSupport::GetLinkedProduct(NEGATIVE_FILTER_PROPERTIES);
}
