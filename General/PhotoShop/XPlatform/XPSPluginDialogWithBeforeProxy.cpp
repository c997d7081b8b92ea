/*
 * Feeds a before pane the unprocessed input: the host's input over the pane's shown area is
 * locked, cut to that area, converted to the 8-bit form of the image mode and cached for later
 * calls with the same area and level.
 */
#include "XPSPluginDialogWithBeforeProxy.h"

#include <algorithm>

#include "XException.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"

XPSPluginDialogWithBeforeProxy::XPSPluginDialogWithBeforeProxy(XWindowLimits const& limits)
	: MPSPluginDialog(limits), _cachedLevel(0)
{
}

// The cached input goes before everything the base releases.
XPSPluginDialogWithBeforeProxy::~XPSPluginDialogWithBeforeProxy()
{
	_cachedInput.reset();
}

void XPSPluginDialogWithBeforeProxy::SetUpBeforeProxy(XPSProxy& pane)
{
	// A pane zoomed in (level 2, say) is fed level-0 pixels, which its drawing then enlarges.
	int const level = std::min(pane.GetProxyLevel(), 0);
	long const mode = XPSPixelMap::Get8BitVersionOfMode(GetImageMode());
	XMathRectInt<2, int> const rectangle = pane.GetProxyBoundsAtLevel(level);
	// The same rectangle at another level is another part of the image.
	if (!_cachedInput || _cachedInput->GetBounds() != rectangle || _cachedLevel != level)
	{
		_cachedInput.reset();
		XPSInputImageLock input(rectangle, level);
		XPSPixelMap const map = input.GetImagePixelMap().GetIntersection(rectangle);
		_cachedInput.reset(new XPSLockedPixelBuffer(map, mode));
		_cachedLevel = level;
	}
	XASSERT(_cachedInput);
	pane.SetImageAndLevel(*_cachedInput, level);
}
