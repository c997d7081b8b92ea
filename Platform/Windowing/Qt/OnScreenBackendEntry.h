#pragma once

// The entry point of the on-screen backend's library, for a program that opens
// the library (dlopen) only when it shows a window, so that its other runs never
// map Qt. The program finds the function by its name (dlsym) and installs the
// backend it answers with Windowing::SetBackend.

#include "WindowingCore.h"

extern "C"
{
	// The process's on-screen backend, made on the first call (with the Qt
	// application when the process has none); never null, never freed.
	__attribute__((visibility("default"))) Windowing::Backend* WindowingOnScreenBackend(void);
}

namespace Windowing
{
	using OnScreenBackendEntry = Backend* (*)();
	inline constexpr char kOnScreenBackendEntryName[] = "WindowingOnScreenBackend";
}
