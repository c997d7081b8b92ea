#pragma once

#include <string>

namespace Windowing
{
	// True where windows can be shown: QT_QPA_PLATFORM or WAYLAND_DISPLAY is
	// set, or DISPLAY names a display (a local one only when its X server
	// accepts a connection). Asks no windowing library: programs call it before
	// they load the on-screen backend.
	bool DisplayAvailable();
	// Why no window can be shown, naming the display tried ("DISPLAY is not
	// set", "no X server answers at DISPLAY=:5"); empty where one can.
	std::string DisplayProblem();
}
