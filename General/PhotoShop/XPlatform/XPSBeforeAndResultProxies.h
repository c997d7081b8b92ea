#pragma once

class XPSPluginDialogWithBeforeProxy;

// The two panes of a filter dialog that shows its result beside the input:
// pane 0 is the result, drawn in control 13, and pane 1 the before pane,
// drawn in control 3. Both start at level 0 over the whole input image.
//
// Previews are computed in the 8-bit version of the image's mode at level
// min(before pane's level, 0) with quick processing; without processing the
// result pane shows the before pane's image. The dialog's algorithm and
// parameters compute the result.
namespace XPSBeforeAndResultProxies
{
	enum { kResultPane = 0, kBeforePane = 1 };
	enum { kResultPaneItem = 13, kBeforePaneItem = 3 };

	// Makes the two panes.
	void Initialise(XPSPluginDialogWithBeforeProxy& dialog);
	// Re-reads the panes' rectangles after the window changed size: each pane
	// keeps its level and centre within the new limits, and the zoom buttons
	// and text follow.
	void SetupResize(XPSPluginDialogWithBeforeProxy& dialog);
	// The before pane's input and, with process true, a fresh result.
	void DoProxyProcessing(XPSPluginDialogWithBeforeProxy& dialog, bool process);
}
