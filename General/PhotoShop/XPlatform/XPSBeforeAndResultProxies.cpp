/*
 * Builds and refreshes the two preview panes of a dialog that shows the result beside its input.
 * kItems maps a pane index to its dialog item. Processing reads the before pane's level and image
 * and fills a fresh buffer for the result pane through the dialog's algorithm.
 */
#include "XPSBeforeAndResultProxies.h"

#include <algorithm>
#include <vector>

#include "XPSAlgorithm.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSPixelBuffer.h"
#include "XPSPluginDialogWithBeforeProxy.h"

namespace XPSBeforeAndResultProxies
{
	namespace
	{
		// Indexed by pane number, so its order must follow kResultPane and kBeforePane.
		int const kItems[] = {kResultPaneItem, kBeforePaneItem};
	}

	void Initialise(XPSPluginDialogWithBeforeProxy& dialog)
	{
		XMathRectInt<2, int> const image = XPSInputImageLockBase::GetInputImageBoundsAtLevel0();
		std::vector<XPSProxy>& panes = dialog.GetProxies();
		// Replaces any panes already present with two fresh ones.
		panes.assign(2, XPSProxy());
		for (std::size_t i = 0; i < panes.size(); ++i)
		{
			panes[i].SetBoundsInClient(XMathRectInt<2, int>(dialog.GetPlatformClientBounds(kItems[i])));
			panes[i].SetOriginalImageBounds(image);
			panes[i].SetProxyLevel(0);
		}
	}

	void SetupResize(XPSPluginDialogWithBeforeProxy& dialog)
	{
		std::vector<XPSProxy>& panes = dialog.GetProxies();
		for (std::size_t i = 0; i < panes.size(); ++i)
		{
			// A new size moves the smallest level and the centre's limits.
			panes[i].SetBoundsInClient(XMathRectInt<2, int>(dialog.GetPlatformClientBounds(kItems[i])));
			panes[i].SetProxyLevel(panes[i].GetProxyLevel());
			panes[i].SetAndClampProxyCentreAtLevel0(panes[i].GetProxyCentreAtLevel0());
		}
		dialog.EnableZoomButtons();
		dialog.SetProxyZoomText();
	}

	void DoProxyProcessing(XPSPluginDialogWithBeforeProxy& dialog, bool process)
	{
		std::vector<XPSProxy>& panes = dialog.GetProxies();
		// Levels above 0 (zoomed in) are processed at 0, the highest level the algorithm accepts.
		// For example, a before pane at level 2 is processed at 0.
		int const level = std::min(panes[kBeforePane].GetProxyLevel(), 0);
		dialog.SetUpBeforeProxy(panes[kBeforePane]);
		if (!process)
		{
			panes[kResultPane].SetImageAndLevel(panes[kBeforePane]);
			return;
		}
		XPSPixelBuffer buffer(panes[kResultPane].GetProxyBoundsAtLevel(level),
							  XPSPixelMap::Get8BitVersionOfMode(GetImageMode()));
		{
			XPSPixelBufferLock lock(buffer);
			XPSPixelMap map = lock.GetPixelMap();
			dialog.GetAlgorithm()->ProcessInToDstWithMasking(map, level, *dialog.GetParameters(), true);
		}
		panes[kResultPane].SetImageAndLevel(buffer, level);
	}
}
