#include "OnScreenDisplay.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Windowing
{
	namespace
	{
		// Whether a local socket accepts a connection: `abstract` names it in the
		// abstract namespace (where X servers also listen), else in the file system.
		bool Accepts(std::string const& path, bool abstract)
		{
			sockaddr_un address{};
			address.sun_family = AF_UNIX;
			std::size_t const offset = abstract ? 1 : 0;
			if (path.size() + offset >= sizeof(address.sun_path))
				return false;
			std::memcpy(address.sun_path + offset, path.data(), path.size());
			int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (fd < 0)
				return false;
			socklen_t const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
			bool const accepted = ::connect(fd, reinterpret_cast<sockaddr const*>(&address), length) == 0;
			::close(fd);
			return accepted;
		}
	}

	std::string DisplayProblem()
	{
		if (std::getenv("QT_QPA_PLATFORM") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
			return "";
		char const* const display = std::getenv("DISPLAY");
		if (display == nullptr || *display == '\0')
			return "DISPLAY is not set";
		// A local X display (":N" or ":N.S") whose server does not answer would make
		// Qt end the program at start-up: the run goes on without windows instead. A
		// remote one is left to Qt, which names it when it cannot reach it.
		std::string const name(display);
		if (name[0] != ':')
			return "";
		std::string const number =
			name.substr(1, name.find('.') == std::string::npos ? std::string::npos : name.find('.') - 1);
		std::string const socket = "/tmp/.X11-unix/X" + number;
		if (Accepts(socket, true) || Accepts(socket, false))
			return "";
		return "no X server answers at DISPLAY=" + name;
	}

	bool DisplayAvailable()
	{
		return DisplayProblem().empty();
	}
}
