/*
 * Keeps the process-wide windowing state and implements the toolbox calls on it. All state lives
 * in the one State from GetState. Calls check their window with CheckWindow, record misuse as
 * violations instead of failing, and tell the current Backend of each visible change. Dispatch
 * delivers events to a window's handlers, newest first. Disposal only marks windows and handlers;
 * Collect frees them once no dispatch or modal loop runs (busy is zero). Modal loops pump the
 * backend until they are quit, and a wake pipe lets WakeModalLoop rouse a sleeping loop so that it
 * runs the stop check.
 */
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "StandardErrorBackend.h"
#include "WindowingInput.h"
#include "WindowingState.h"

// Windows, modal loops, events and ports.

namespace Windowing
{
	Backend::~Backend() = default;

	// The default for backends that report no screens: a single rectangle with its origin at 0,0.
	std::vector<Rect> Backend::Screens() const
	{
		return {Rect{0, 0, 1200, 1920}};
	}

	std::vector<Rect> Screens()
	{
		return GetBackend().Screens();
	}

	// A disposed window stays in the list until Collect, so being live is not enough here.
	bool IsOpenWindow(WindowRef window)
	{
		return IsLiveWindow(window) && !window->disposed;
	}

	State& GetState()
	{
		static State state;
		return state;
	}

	// Returns the previous backend so the caller can restore it. Clearing the backend also turns
	// onScreen off, leaving the standard-error fallback off screen.
	Backend* SetBackend(Backend* backend)
	{
		Backend* const previous = GetState().backend;
		GetState().backend = backend;
		if (backend == nullptr)
			GetState().onScreen = false;
		return previous;
	}

	Backend& GetBackend()
	{
		// With no backend installed, a function-local StandardErrorBackend serves; it is made on
		// first use.
		static StandardErrorBackend standardError;
		Backend* const installed = GetState().backend;
		return installed != nullptr ? *installed : standardError;
	}

	bool IsOnScreen()
	{
		return GetState().onScreen;
	}

	void SetOnScreen(bool onScreen)
	{
		GetState().onScreen = onScreen;
	}

	bool NoticesQuiet()
	{
		return GetState().noticesQuiet;
	}

	void SetNoticesQuiet(bool quiet)
	{
		GetState().noticesQuiet = quiet;
	}

	namespace
	{
		// The wake pipe: both ends non-blocking, kept for the process's life.
		// The signal handler reads the write end, so it is a lock-free atomic.
		std::atomic<int> wakeRead{-1};
		std::atomic<int> wakeWrite{-1};
		static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the wake pipe's end");

		// Made at most once: later calls return early once the read end is set. On failure both
		// ends stay -1, so WakeModalLoop does nothing and WakeDescriptor returns -1.
		void MakeWakePipe()
		{
			if (wakeRead.load() >= 0)
				return;
			int ends[2];
			if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
			{
				RecordViolation(std::string("the modal loops' wake pipe cannot be made: ") + std::strerror(errno));
				return;
			}
			wakeRead.store(ends[0]);
			wakeWrite.store(ends[1]);
		}
	}

	// Installing a check makes the pipe so a loop can be woken to run it. An empty function
	// removes the check, and RunAppModalLoopForWindow then skips it.
	void SetStopCheck(std::function<bool()> check)
	{
		if (check)
			MakeWakePipe();
		GetState().stopCheck = std::move(check);
	}

	// Uses only an atomic load and write(2), both usable from a signal handler. errno is saved and
	// restored so that the code the handler interrupted sees it unchanged.
	void WakeModalLoop()
	{
		int const end = wakeWrite.load();
		if (end < 0)
			return;
		int const saved = errno;
		char const wake = 'w';
		// A full pipe already wakes the loop: a failed write loses nothing.
		[[maybe_unused]] ssize_t const written = write(end, &wake, 1);
		errno = saved;
	}

	int WakeDescriptor()
	{
		MakeWakePipe();
		return wakeRead.load();
	}

	// Reads until read returns no bytes; on the non-blocking pipe that is -1 once it is empty. One
	// wake-up therefore consumes any number of queued wakes.
	void DrainWakes()
	{
		int const end = wakeRead.load();
		char wakes[64];
		while (end >= 0 && read(end, wakes, sizeof wakes) > 0)
		{
		}
	}

	void SetDescriptionFolder(std::string const& folder)
	{
		GetState().descriptionFolder = folder;
	}

	std::string const& GetDescriptionFolder()
	{
		return GetState().descriptionFolder;
	}

	std::vector<std::string> const& Violations()
	{
		return GetState().violations;
	}

	void RecordViolation(std::string const& what)
	{
		GetState().violations.push_back(what);
	}

	std::vector<WindowRef> Windows()
	{
		std::vector<WindowRef> windows;
		for (auto const& window : GetState().windows)
			windows.push_back(window.get());
		return windows;
	}

	// Compares against the owned windows without dereferencing, so a pointer to a freed window is
	// rejected before it is used.
	bool IsLiveWindow(WindowRef window)
	{
		auto const& windows = GetState().windows;
		return window != nullptr &&
			   std::any_of(windows.begin(), windows.end(), [window](auto const& w) { return w.get() == window; });
	}

	bool IsLiveControl(ControlRef control)
	{
		return control != nullptr && GetState().controls.count(control) != 0;
	}

	// The thread check only records a violation and the call goes on. It is skipped while no
	// windows' thread is set (a default id).
	bool CheckWindow(WindowRef window, char const* call)
	{
		if (GetState().thread != std::thread::id() && GetState().thread != std::this_thread::get_id())
			RecordViolation(std::string(call) + ": called from another thread than the windows'");
		if (!IsLiveWindow(window))
		{
			RecordViolation(std::string(call) + ": not a window");
			return false;
		}
		if (window->disposed)
		{
			RecordViolation(std::string(call) + ": window \"" + window->name + "\" used after DisposeWindow");
			return false;
		}
		return true;
	}

	// A control is valid only if its window also passes CheckWindow, so a control of a disposed
	// window fails.
	bool CheckControl(ControlRef control, char const* call)
	{
		if (!IsLiveControl(control))
		{
			RecordViolation(std::string(call) + ": not a control");
			return false;
		}
		return CheckWindow(control->window, call);
	}

	// Searches from the back of the list, so the latest visible, undisposed window wins.
	WindowRef FrontWindow()
	{
		auto const& windows = GetState().windows;
		for (auto it = windows.rbegin(); it != windows.rend(); ++it)
			if ((*it)->visible && !(*it)->disposed)
				return it->get();
		return nullptr;
	}

	// Searches back to front as well: of two open windows with one name, the later one is found.
	WindowRef FindWindow(std::string const& name)
	{
		auto const& windows = GetState().windows;
		for (auto it = windows.rbegin(); it != windows.rend(); ++it)
			if ((*it)->name == name && !(*it)->disposed)
				return it->get();
		return nullptr;
	}

	// Matches the number alone, whatever its signature. A disposed but not yet collected window is
	// still searched.
	ControlRef FindControl(WindowRef window, SInt32 id)
	{
		if (!IsLiveWindow(window))
			return nullptr;
		for (auto const& control : window->controls)
			if (control->description.hasID && control->description.id.id == id)
				return control.get();
		return nullptr;
	}

	ThemeCursor CurrentCursor()
	{
		return GetState().cursor;
	}

	int CursorSetCount()
	{
		return GetState().cursorSets;
	}

	std::vector<Alert> const& Alerts()
	{
		return GetState().alerts;
	}

	int LoopDepth()
	{
		return static_cast<int>(GetState().loops.size());
	}

	// Tells the backend of every window, disposed or not, then replaces all state with a fresh
	// State that keeps only backend, onScreen and the description folder. Windows and handlers
	// owned by the state go with it, so any WindowRef, ControlRef or EventHandlerRef obtained
	// earlier becomes invalid.
	void Reset()
	{
		State& state = GetState();
		for (auto const& window : state.windows)
			GetBackend().WindowDisposed(window.get());
		Backend* const backend = state.backend;
		bool const onScreen = state.onScreen;
		std::string const folder = state.descriptionFolder;
		state = State();
		state.backend = backend;
		state.onScreen = onScreen;
		state.descriptionFolder = folder;
	}

	// Runs a callback so that no exception leaves through the toolbox. A caught exception is
	// recorded as a violation, the first one is kept in boundaryFailure, and the innermost modal
	// loop is told to quit. RunAppModalLoopForWindow throws it as ToolboxBoundaryViolation when
	// the outermost loop ends.
	void CallAcrossBoundary(char const* what, std::function<void()> const& call)
	{
		State& state = GetState();
		std::string failure;
		try
		{
			call();
			return;
		}
		catch (std::exception const& exception)
		{
			failure = std::string("an exception escaped ") + what + ": " + exception.what();
		}
		catch (...)
		{
			failure = std::string("an exception escaped ") + what;
		}
		RecordViolation(failure);
		if (state.boundaryFailure.empty())
			state.boundaryFailure = failure;
		if (!state.loops.empty())
			state.loops.back().quit = true;
	}

	namespace
	{
		bool Handles(OpaqueEventHandlerRef const& handler, OpaqueEventRef const& event)
		{
			return std::any_of(handler.types.begin(), handler.types.end(), [&event](EventTypeSpec const& type) {
				return type.eventClass == event.eventClass && type.eventKind == event.eventKind;
			});
		}
	}

	OSStatus Dispatch(WindowRef window, OpaqueEventRef& event)
	{
		if (!CheckWindow(window, "event dispatch"))
			return errInvalidWindowRef;
		State& state = GetState();
		// busy holds off Collect, so the handler pointers in the snapshot below stay valid while
		// handlers run.
		++state.busy;
		// Handlers installed or removed while one runs take effect for the next event.
		std::vector<OpaqueEventHandlerRef*> const handlers(window->handlers.rbegin(), window->handlers.rend());
		OSStatus status = eventNotHandledErr;
		for (OpaqueEventHandlerRef* handler : handlers)
		{
			// removed is read at call time, so a handler removed by an earlier one in this same
			// dispatch is skipped although it is still in the snapshot.
			if (handler->removed || !Handles(*handler, event))
				continue;
			// Each handler starts from not handled, so one that throws counts as not handled and
			// the next one gets the event.
			status = eventNotHandledErr;
			CallAcrossBoundary("an event handler", [&] {
				status = handler->procedure(reinterpret_cast<EventHandlerCallRef>(handler), &event, handler->userData);
			});
			// Any other status, noErr or an error, stops the chain and is returned.
			if (status != eventNotHandledErr)
				break;
		}
		--state.busy;
		// Frees what the handlers disposed, unless an outer dispatch or loop still holds busy.
		Collect();
		return status;
	}

	OSStatus SendCommand(WindowRef window, UInt32 command)
	{
		OpaqueEventRef event;
		event.eventClass = kEventClassCommand;
		event.eventKind = kEventCommandProcess;
		HICommand hiCommand = {};
		hiCommand.commandID = command;
		SetEventParameter(&event, kEventParamDirectObject, typeHICommand, sizeof hiCommand, &hiCommand);
		return Dispatch(window, event);
	}

	// Does nothing while anything is busy. The backend hears of each disposed window before the
	// window's controls leave the control set and the window is freed; removed handlers are freed
	// last.
	void Collect()
	{
		State& state = GetState();
		if (state.busy != 0)
			return;
		auto& windows = state.windows;
		for (auto it = windows.begin(); it != windows.end();)
		{
			if ((*it)->disposed)
			{
				GetBackend().WindowDisposed(it->get());
				for (auto const& control : (*it)->controls)
					state.controls.erase(control.get());
				it = windows.erase(it);
			}
			else
				++it;
		}
		auto& handlers = state.handlers;
		handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [](auto const& h) { return h->removed; }),
					   handlers.end());
	}

	// An inverted range collapses to the minimum: Pin(5, 10, 3) gives 10. Pin(15, 0, 10) gives 10
	// and Pin(-3, 0, 10) gives 0.
	SInt32 Pin(SInt32 value, SInt32 minimum, SInt32 maximum)
	{
		if (maximum < minimum)
			maximum = minimum;
		return std::min(std::max(value, minimum), maximum);
	}

	void SetValuePinned(ControlRef control, SInt32 value)
	{
		control->value = Pin(value, control->minimum, control->maximum);
		GetBackend().ControlChanged(control);
	}

	// Keeps the overlapping top-left part of the old image and fills the rest with
	// kPortBackground. Going from 4x3 to 2x5 keeps columns 0-1 of rows 0-2, and rows 3-4 become
	// background. Negative sizes become 0.
	void ResizeSurface(WindowRef window, int width, int height)
	{
		PortImage resized;
		resized.width = std::max(width, 0);
		resized.height = std::max(height, 0);
		resized.pixels.assign(static_cast<size_t>(resized.width) * resized.height, kPortBackground);
		PortImage const& old = window->surface;
		for (int y = 0; y < std::min(old.height, resized.height); ++y)
			for (int x = 0; x < std::min(old.width, resized.width); ++x)
				resized.pixels[static_cast<size_t>(y) * resized.width + x] = old.At(x, y);
		window->surface = std::move(resized);
	}

	// Compares with the old rectangle before replacing it. A pure move keeps the width and height,
	// so only kWindowBoundsChangeOriginChanged is added to the caller's attributes, and the
	// surface is not resized. The backend is told before the handlers get the event.
	void SetContentRect(WindowRef window, Rect const& content, UInt32 attributes)
	{
		bool const sized = content.right - content.left != window->content.right - window->content.left ||
						   content.bottom - content.top != window->content.bottom - window->content.top;
		bool const moved = content.left != window->content.left || content.top != window->content.top;
		window->content = content;
		if (sized)
			ResizeSurface(window, content.right - content.left, content.bottom - content.top);
		GetBackend().WindowChanged(window);
		OpaqueEventRef event;
		event.eventClass = kEventClassWindow;
		event.eventKind = kEventWindowBoundsChanged;
		UInt32 const flags = attributes | (sized ? kWindowBoundsChangeSizeChanged : 0u) |
							 (moved ? kWindowBoundsChangeOriginChanged : 0u);
		SetEventParameter(&event, kEventParamAttributes, typeUInt32, sizeof flags, &flags);
		Dispatch(window, event);
	}

	// Writes to a port that is no open window are dropped, as are pixels outside the surface.
	void PortPut(GrafPtr port, int x, int y, RGB8 colour)
	{
		WindowRef const window = GetWindowFromPort(port);
		if (window == nullptr)
			return;
		PortImage& surface = window->surface;
		if (x < 0 || y < 0 || x >= surface.width || y >= surface.height)
			return;
		surface.pixels[static_cast<size_t>(y) * surface.width + x] = colour;
	}

	void PortDamage(GrafPtr port, Rect const& area)
	{
		WindowRef const window = GetWindowFromPort(port);
		if (window != nullptr)
			GetBackend().PortDamaged(window, area);
	}

	// A port is the window pointer itself (GetWindowPort casts the same way), so it is checked
	// against the live windows before use.
	WindowRef GetWindowFromPort(GrafPtr port)
	{
		WindowRef const window = reinterpret_cast<WindowRef>(port);
		return IsLiveWindow(window) && !window->disposed ? window : nullptr;
	}

	// The classic locale keeps grouping marks out of the digits whatever the global locale is:
	// 12345 gives "12345".
	std::string FormatInteger(long value)
	{
		std::ostringstream text;
		text.imbue(std::locale::classic());
		text << value;
		return text.str();
	}
}

using namespace Windowing;

void ShowWindow(WindowRef window)
{
	if (!CheckWindow(window, "ShowWindow"))
		return;
	window->visible = true;
	GetBackend().WindowChanged(window);
}

void HideWindow(WindowRef window)
{
	if (!CheckWindow(window, "HideWindow"))
		return;
	window->visible = false;
	GetBackend().WindowChanged(window);
}

// Hides the window first so that the backend takes it down while it is still open, then marks the
// window and its handlers. Memory goes only when Collect runs with nothing busy, so a loop or
// dispatch on this window keeps a valid pointer. A current port on this window is cleared.
void DisposeWindow(WindowRef window)
{
	if (!CheckWindow(window, "DisposeWindow"))
		return;
	State& state = GetState();
	window->visible = false;
	GetBackend().WindowChanged(window);
	window->disposed = true;
	for (OpaqueEventHandlerRef* handler : window->handlers)
		handler->removed = true;
	window->handlers.clear();
	if (state.port == GetWindowPort(window))
		state.port = nullptr;
	Collect();
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass)
{
	// Groups only order windows; one token per class is enough.
	return reinterpret_cast<WindowGroupRef>(static_cast<uintptr_t>(windowClass) + 1);
}

OSStatus SetWindowGroup(WindowRef window, WindowGroupRef)
{
	return CheckWindow(window, "SetWindowGroup") ? OSStatus(noErr) : errInvalidWindowRef;
}

// busy stays raised for the whole loop, so windows disposed inside it stay in memory until it
// ends. depth locates this loop's frame while nested loops push and pop frames above it.
OSStatus RunAppModalLoopForWindow(WindowRef window)
{
	if (!CheckWindow(window, "RunAppModalLoopForWindow"))
		return errInvalidWindowRef;
	State& state = GetState();
	++state.busy;
	state.loops.push_back(LoopFrame{window, false, false});
	size_t const depth = state.loops.size();
	GetBackend().LoopStarted(window);
	// Indexing by depth, instead of holding a reference, stays valid when nested loops grow the
	// vector.
	while (!state.loops[depth - 1].quit)
	{
		// A backend with no more input ends the loop; unless something had quit it, that is
		// recorded as a violation.
		if (!GetBackend().Pump(window))
		{
			if (!state.loops[depth - 1].quit)
				RecordViolation("the modal loop of \"" + window->name + "\" ran out of input");
			break;
		}
		// The stop check runs only for the innermost loop and at most once per loop. It closes the
		// window through Input as a person would, and the loop goes on until something quits it.
		if (!state.loops[depth - 1].quit && !state.loops[depth - 1].stopped && depth == state.loops.size() &&
			state.stopCheck && state.stopCheck())
		{
			state.loops[depth - 1].stopped = true;
			Windowing::Input::Close(window);
		}
	}
	state.loops.pop_back();
	--state.busy;
	Collect();
	// The failure is thrown only at the outermost loop, so inner loops unwind normally first.
	if (state.loops.empty() && !state.boundaryFailure.empty())
	{
		std::string const failure = state.boundaryFailure;
		state.boundaryFailure.clear();
		throw ToolboxBoundaryViolation(failure);
	}
	return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window)
{
	// Also valid for a window disposed inside its own loop.
	if (!IsLiveWindow(window))
	{
		RecordViolation("QuitAppModalLoopForWindow: not a window");
		return errInvalidWindowRef;
	}
	State& state = GetState();
	// Ends the innermost loop on this window that is not yet quitting. Without one it returns
	// errInvalidWindowRef and records no violation.
	for (auto it = state.loops.rbegin(); it != state.loops.rend(); ++it)
		if (it->window == window && !it->quit)
		{
			it->quit = true;
			GetBackend().LoopQuit(window);
			return noErr;
		}
	return errInvalidWindowRef;
}

EventTargetRef GetWindowEventTarget(WindowRef window)
{
	return reinterpret_cast<EventTargetRef>(window);
}

// The port has a local origin: content at left 200, top 120, 440 wide and 300 high gives
// 0,0,300,440 (top, left, bottom, right).
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds)
{
	if (!CheckWindow(window, "GetWindowPortBounds") || bounds == nullptr)
		return nullptr;
	bounds->top = 0;
	bounds->left = 0;
	bounds->bottom = static_cast<SInt16>(window->content.bottom - window->content.top);
	bounds->right = static_cast<SInt16>(window->content.right - window->content.left);
	return bounds;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds)
{
	if (!CheckWindow(window, "GetWindowBounds"))
		return errInvalidWindowRef;
	// Only these two region codes are answered, and both give the content rectangle in global
	// coordinates.
	if (bounds == nullptr || (region != kWindowGlobalPortRgn && region != kWindowContentRgn))
		return paramErr;
	*bounds = window->content;
	return noErr;
}

// Keeps the size: content from left 100, top 100 to right 540, bottom 400, moved to 10,20, becomes
// left 10, top 20, right 450, bottom 320.
void MoveWindow(WindowRef window, SInt16 left, SInt16 top, Boolean)
{
	if (!CheckWindow(window, "MoveWindow"))
		return;
	Rect content = window->content;
	content.right = static_cast<SInt16>(left + (content.right - content.left));
	content.bottom = static_cast<SInt16>(top + (content.bottom - content.top));
	content.left = left;
	content.top = top;
	SetContentRect(window, content, 0);
}

// Keeps the top-left corner; a negative width or height becomes 0.
void SizeWindow(WindowRef window, SInt16 width, SInt16 height, Boolean)
{
	if (!CheckWindow(window, "SizeWindow"))
		return;
	Rect content = window->content;
	content.right = static_cast<SInt16>(content.left + std::max<int>(width, 0));
	content.bottom = static_cast<SInt16>(content.top + std::max<int>(height, 0));
	SetContentRect(window, content, 0);
}

// Records the area in invalidations and passes it to the backend. A null bounds also returns
// errInvalidWindowRef.
OSStatus InvalWindowRect(WindowRef window, Rect const* bounds)
{
	if (!CheckWindow(window, "InvalWindowRect") || bounds == nullptr)
		return errInvalidWindowRef;
	window->invalidations.push_back(*bounds);
	GetBackend().PortDamaged(window, *bounds);
	return noErr;
}

CGrafPtr GetWindowPort(WindowRef window)
{
	return reinterpret_cast<CGrafPtr>(window);
}

void GetPort(GrafPtr* port)
{
	if (port != nullptr)
		*port = GetState().port;
}

void SetPort(GrafPtr port)
{
	GetState().port = port;
}

void SetPortWindowPort(WindowRef window)
{
	if (CheckWindow(window, "SetPortWindowPort"))
		GetState().port = GetWindowPort(window);
}

// Converts with the current port's window and does nothing when the port is no open window. With
// content at left 200, top 120, the global point 250,130 becomes 50,10.
void GlobalToLocal(Point* point)
{
	WindowRef const window = GetWindowFromPort(GetState().port);
	if (point == nullptr || window == nullptr)
		return;
	point->h = static_cast<SInt16>(point->h - window->content.left);
	point->v = static_cast<SInt16>(point->v - window->content.top);
}

void LocalToGlobal(Point* point)
{
	WindowRef const window = GetWindowFromPort(GetState().port);
	if (point == nullptr || window == nullptr)
		return;
	point->h = static_cast<SInt16>(point->h + window->content.left);
	point->v = static_cast<SInt16>(point->v + window->content.top);
}

void GetGlobalMouse(Point* point)
{
	if (point != nullptr)
		*point = GetState().mouse;
}

// A UPP is the plain procedure pointer, so disposing one has nothing to free.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr procedure)
{
	return procedure;
}

void DisposeEventHandlerUPP(EventHandlerUPP)
{
}

// State.handlers owns the record; the window and the returned EventHandlerRef hold raw pointers to
// it. A typeCount of 0 makes a handler that matches no event.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount typeCount,
							 EventTypeSpec const* types, void* userData, EventHandlerRef* handlerRef)
{
	WindowRef const window = reinterpret_cast<WindowRef>(target);
	if (!CheckWindow(window, "InstallEventHandler"))
		return errInvalidWindowRef;
	if (handler == nullptr || (typeCount != 0 && types == nullptr))
		return paramErr;
	auto record = std::make_unique<OpaqueEventHandlerRef>();
	record->window = window;
	record->procedure = handler;
	record->types.assign(types, types + typeCount);
	record->userData = userData;
	window->handlers.push_back(record.get());
	if (handlerRef != nullptr)
		*handlerRef = record.get();
	GetState().handlers.push_back(std::move(record));
	return noErr;
}

// Looks the pointer up among the owned records before touching it, so an unknown pointer is
// rejected. A handler that is removed but not yet collected is rejected too. The record is freed
// by Collect, or later if something is busy.
OSStatus RemoveEventHandler(EventHandlerRef handler)
{
	auto& handlers = GetState().handlers;
	bool const known =
		std::any_of(handlers.begin(), handlers.end(), [handler](auto const& h) { return h.get() == handler; });
	if (!known || handler->removed)
	{
		RecordViolation("RemoveEventHandler: not an installed handler");
		return paramErr;
	}
	handler->removed = true;
	auto& own = handler->window->handlers;
	own.erase(std::remove(own.begin(), own.end(), handler), own.end());
	Collect();
	return noErr;
}

UInt32 GetEventClass(EventRef event)
{
	return event != nullptr ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
	return event != nullptr ? event->eventKind : 0;
}

// A desiredType of 0 accepts any type. At most bufferSize bytes are copied, but actualSize reports
// the full size.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* actualType,
						   ByteCount bufferSize, ByteCount* actualSize, void* data)
{
	if (event == nullptr)
		return paramErr;
	auto const found = event->parameters.find(name);
	if (found == event->parameters.end())
		return eventParameterNotFoundErr;
	OpaqueEventRef::Parameter const& parameter = found->second;
	if (desiredType != 0 && desiredType != parameter.type)
		return eventParameterNotFoundErr;
	if (actualType != nullptr)
		*actualType = parameter.type;
	if (actualSize != nullptr)
		*actualSize = parameter.bytes.size();
	if (data != nullptr)
		std::memcpy(data, parameter.bytes.data(), std::min<size_t>(bufferSize, parameter.bytes.size()));
	return noErr;
}

// Setting a name again replaces the earlier parameter of that name.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size, void const* data)
{
	if (event == nullptr || (size != 0 && data == nullptr))
		return paramErr;
	UInt8 const* bytes = static_cast<UInt8 const*>(data);
	event->parameters[name] = OpaqueEventRef::Parameter{type, std::vector<UInt8>(bytes, bytes + size)};
	return noErr;
}

// Every call counts in cursorSets, even one that sets the same cursor again.
OSStatus SetThemeCursor(ThemeCursor cursor)
{
	State& state = GetState();
	state.cursor = cursor;
	++state.cursorSets;
	GetBackend().CursorChanged(cursor);
	return noErr;
}
