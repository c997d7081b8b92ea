#pragma once

namespace Windowing
{
	// True where windows can be shown: QT_QPA_PLATFORM or WAYLAND_DISPLAY is
	// set, or DISPLAY names a display (a local one only when its server's
	// socket exists). Asks no windowing library: programs call it before they
	// load the on-screen backend.
	bool DisplayAvailable();
}
