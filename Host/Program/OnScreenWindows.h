// Windows on screen for the commands that show one (a run with --dialog, a filter's
// about box). The on-screen backend is a library of its own over Qt Widgets; the
// program opens it here and nowhere else, so that a run without windows never maps
// Qt (whose libraries alone weigh more than the program's own baseline).
#pragma once

#include "WindowingCore.h"

#include <string>

namespace Wendale::HostProgram
{

	// Shows the windowing state on screen for its lifetime, then the previous backend
	// is back. The backend is the one already in the process where a module linked it
	// (tests), else the library at `library`, opened on first use and kept for the
	// process's life (Qt cannot be unloaded). A library that is missing or is not the
	// backend throws ProgramError with kExitUsage, naming the library; nothing changed.
	class OnScreenWindows
	{
	public:
		explicit OnScreenWindows(std::string const& library);
		~OnScreenWindows();
		OnScreenWindows(OnScreenWindows const&) = delete;
		OnScreenWindows& operator=(OnScreenWindows const&) = delete;

	private:
		Windowing::Backend* _previous;
		bool _previousOnScreen;
	};

} // namespace Wendale::HostProgram
