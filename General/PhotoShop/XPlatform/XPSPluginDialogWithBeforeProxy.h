#pragma once

#include <boost/scoped_ptr.hpp>

#include "MPSPluginDialog.h"
#include "XPSPixelBuffer.h"

// A filter dialog with a before pane: the unprocessed input, read from the
// host once per shown area and level and kept in 8 bits for drawing.
class XPSPluginDialogWithBeforeProxy : public MPSPluginDialog
{
public:
	explicit XPSPluginDialogWithBeforeProxy(XWindowLimits const& limits);
	~XPSPluginDialogWithBeforeProxy() override;

	// Gives the pane the input over its shown area at min(level, 0), read
	// anew only when that area or level changed since the last call.
	void SetUpBeforeProxy(XPSProxy& pane);

private:
	boost::scoped_ptr<XPSLockedPixelBuffer> _cachedInput;
	int _cachedLevel;
};
