/*
 * Switches the windowing state to an on-screen backend for as long as an object lives. The
 * backend's entry function is looked for in the process first, else in a library opened with
 * dlopen; it is called once, and the backend it returns is cached for every later object. The
 * constructor saves the previous backend and on-screen flag before replacing them, and the
 * destructor puts both back.
 */
#include "OnScreenWindows.h"

#include "OnScreenBackendEntry.h"
#include "ProgramError.h"

#include <dlfcn.h>

namespace Wendale::HostProgram
{

	namespace
	{

		// The loader's reason, without the library's name it starts with.
		std::string LoaderReason(std::string const& library)
		{
			char const* const text = ::dlerror();
			std::string reason = text != nullptr ? text : "unknown error";
			// The message is stripped of a leading "library: " because the thrown line names the
			// library already.
			if (reason.rfind(library + ": ", 0) == 0)
				reason.erase(0, library.size() + 2);
			return reason;
		}

		Windowing::OnScreenBackendEntry FindEntry(std::string const& library)
		{
			// Linked into the process already (the tests that drive real windows).
			if (void* const linked = ::dlsym(RTLD_DEFAULT, Windowing::kOnScreenBackendEntryName))
				return reinterpret_cast<Windowing::OnScreenBackendEntry>(linked);
			if (library.empty())
				throw ProgramError("cannot show windows: the on-screen backend's library is not known", kExitUsage);
			// The backend is never closed: Qt's libraries do not unload cleanly.
			void* const handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
			if (handle == nullptr)
				throw ProgramError(library + ": cannot load the on-screen backend: " + LoaderReason(library),
								   kExitUsage);
			// The reason is read before dlclose, so it describes this lookup's failure.
			void* const entry = ::dlsym(handle, Windowing::kOnScreenBackendEntryName);
			if (entry == nullptr)
			{
				std::string const reason = LoaderReason(library);
				::dlclose(handle);
				throw ProgramError(library + ": not the on-screen backend (" + reason + ")", kExitUsage);
			}
			return reinterpret_cast<Windowing::OnScreenBackendEntry>(entry);
		}

		Windowing::Backend& OnScreenBackend(std::string const& library)
		{
			// Set only after a successful lookup; a throw leaves it null, so the next object tries
			// again.
			static Windowing::Backend* backend = nullptr;
			if (backend == nullptr)
				backend = FindEntry(library)();
			return *backend;
		}

	} // namespace

	OnScreenWindows::OnScreenWindows(std::string const& library)
	{
		// The backend is found before any state changes, so a throw leaves the windowing state
		// untouched.
		Windowing::Backend& backend = OnScreenBackend(library);
		_previousOnScreen = Windowing::IsOnScreen();
		_previous = Windowing::SetBackend(&backend);
		Windowing::SetOnScreen(true);
	}

	OnScreenWindows::~OnScreenWindows()
	{
		Windowing::SetBackend(_previous);
		Windowing::SetOnScreen(_previousOnScreen);
	}

} // namespace Wendale::HostProgram
