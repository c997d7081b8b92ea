#include "OnScreenDisplay.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace Windowing
{
	bool DisplayAvailable()
	{
		if (std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
			return true;
		char const* const display = std::getenv("DISPLAY");
		if (display == nullptr || *display == '\0')
			return false;
		// A local X display (":N" or ":N.S") that has no server socket would
		// make Qt abort at start-up: the run goes on without windows instead.
		std::string const name(display);
		if (name[0] != ':')
			return true;
		std::string const number =
			name.substr(1, name.find('.') == std::string::npos ? std::string::npos : name.find('.') - 1);
		struct stat socket;
		return stat(("/tmp/.X11-unix/X" + number).c_str(), &socket) == 0;
	}
}
