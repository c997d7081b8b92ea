/*
 * Tests the toolbox on the scripted backend: windows and controls built from XML descriptions,
 * failure statuses for broken descriptions, value pinning, text and menu copies, handler order,
 * nested modal loops with deferred disposal, stop requests, misuse recording, exceptions at the
 * toolbox boundary, port pixels, the cursor and alerts. The steps given to _backend.Script run in
 * order while RunAppModalLoopForWindow waits for input, which is how tests act inside a running
 * loop. Handlers log command codes into commands and handler names into calls, both cleared by the
 * fixture. The last test runs with no backend and reads what is written to standard error.
 */
#include <fstream>
#include <thread>
#include <vector>

#include "ScopedTemporaryFolder.h"
#include "WindowingFixture.h"

using namespace Wendale::TestSupport;

using namespace Windowing;

namespace
{
	std::vector<std::string> commands;
	std::vector<std::string> calls;

	std::string CommandText(UInt32 command)
	{
		return std::string{static_cast<char>(command >> 24), static_cast<char>(command >> 16),
						   static_cast<char>(command >> 8), static_cast<char>(command)};
	}

	// Logs the command. answer, when given, points to the status to return, so a handler can be
	// made to pass the event on.
	OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* answer)
	{
		HICommand command = {};
		GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
		commands.push_back(CommandText(command.commandID));
		return answer != nullptr ? *static_cast<OSStatus*>(answer) : noErr;
	}

	EventTypeSpec const kCommandEvent = {kEventClassCommand, kEventCommandProcess};

	// Installs RecordCommand for command events only and returns its reference so it can be
	// removed.
	EventHandlerRef InstallCommands(WindowRef window, OSStatus* answer)
	{
		EventHandlerRef handler = nullptr;
		EXPECT_EQ(noErr, InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(&RecordCommand), 1,
											 &kCommandEvent, answer, &handler));
		return handler;
	}

	class WindowsAndControls : public WindowingTest
	{
	protected:
		WindowsAndControls()
		{
			commands.clear();
			calls.clear();
		}
	};
}

TEST_F(WindowsAndControls, WindowsComeFromTheirDescriptionHiddenWithEveryControl)
{
	WindowRef const window = Open();
	ASSERT_NE(nullptr, window);
	EXPECT_FALSE(window->visible);
	EXPECT_EQ("Every control", window->title);
	Rect bounds;
	// The global port rectangle is the description's placement: top 80, left 100, 300 high and 400
	// wide. The port's own bounds are the same size starting at 0, 0.
	ASSERT_EQ(noErr, GetWindowBounds(window, kWindowGlobalPortRgn, &bounds));
	EXPECT_EQ((std::vector<int>{80, 100, 380, 500}),
			  (std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}));
	ASSERT_NE(nullptr, GetWindowPortBounds(window, &bounds));
	EXPECT_EQ((std::vector<int>{0, 0, 300, 400}),
			  (std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}));

	ControlID const sliderID = {Code("WNDL"), 11};
	ControlRef slider = nullptr;
	ASSERT_EQ(noErr, GetControlByID(window, &sliderID, &slider));
	EXPECT_EQ(600, GetControlValue(slider));
	ControlKind kind;
	ASSERT_EQ(noErr, GetControlKind(slider, &kind));
	EXPECT_EQ(kControlKindSlider, kind.kind);
	ControlID id = {};
	ASSERT_EQ(noErr, GetControlID(slider, &id));
	EXPECT_EQ(11, id.id);

	// A lookup has to match both the signature and the id; either one alone fails.
	ControlID const wrongSignature = {Code("XXXX"), 11};
	ControlID const missing = {Code("WNDL"), 99};
	EXPECT_NE(noErr, GetControlByID(window, &wrongSignature, &slider));
	EXPECT_NE(noErr, GetControlByID(window, &missing, &slider));
	// Windows from descriptions have no item list: index lookups never bind a control.
	EXPECT_NE(noErr, GetDialogItemAsControl(reinterpret_cast<DialogRef>(window), 11, &slider));

	// Pop-up 203 carries a menu of three items and starts on the first, value 1.
	MenuRef const menu = GetControlPopupMenuHandle(FindControl(window, 203));
	ASSERT_NE(nullptr, menu);
	EXPECT_EQ(3, CountMenuItems(menu));
	EXPECT_EQ(1, GetControlValue(FindControl(window, 203)));
	DisposeWindow(window);
}

TEST_F(WindowsAndControls, DamagedOrMissingDescriptionsFailWithAStatus)
{
	ScopedTemporaryFolder folder;
	SetDescriptionFolder(folder.GetPath());
	struct Case
	{
		char const* what;
		char const* text;
	};
	// Each text breaks one rule. The cases are bad XML, a wrong root, a window with no name or
	// size, duplicate control ids or window names, an unknown control kind or alignment, a command
	// shorter than four characters, a rectangle with no width, and a coordinate out of range.
	Case const cases[] = {
		{"not XML", "<descriptions><window"},
		{"wrong root", "<windows/>"},
		{"unnamed window", "<descriptions><window width='10' height='10'/></descriptions>"},
		{"no size", "<descriptions><window name='W'/></descriptions>"},
		{"two controls numbered alike",
		 "<descriptions><window name='W' width='10' height='10'>"
		 "<control id='1' kind='push' l='0' t='0' r='5' b='5'/>"
		 "<control id='1' kind='stxt' l='0' t='0' r='5' b='5'/></window></descriptions>"},
		{"unknown kind", "<descriptions><window name='W' width='10' height='10'>"
						 "<control id='1' kind='knob' l='0' t='0' r='5' b='5'/></window></descriptions>"},
		{"short command", "<descriptions><window name='W' width='10' height='10'>"
						  "<control id='1' kind='push' l='0' t='0' r='5' b='5' command='OK'/></window></descriptions>"},
		{"empty rectangle", "<descriptions><window name='W' width='10' height='10'>"
							"<control id='1' kind='push' l='5' t='0' r='5' b='5'/></window></descriptions>"},
		{"number out of range", "<descriptions><window name='W' width='10' height='10'>"
								"<control id='1' kind='push' l='0' t='0' r='99999' b='5'/></window></descriptions>"},
		{"two windows named alike", "<descriptions><window name='W' width='10' height='10'/>"
									"<window name='W' width='10' height='10'/></descriptions>"},
		{"unknown alignment",
		 "<descriptions><window name='W' width='10' height='10'>"
		 "<control id='1' kind='stxt' l='0' t='0' r='5' b='5' align='middle'/></window></descriptions>"},
	};
	for (Case const& c : cases)
	{
		// Each case overwrites the same file, so each pass reads only its own text.
		std::ofstream(folder.GetPath() + "/Bad.wdesc.xml") << c.text;
		IBNibRef nib = nullptr;
		CFStringRef const name = String("Bad");
		EXPECT_NE(noErr, CreateNibReferenceWithCFBundle(nullptr, name, &nib)) << c.what;
		// A failed load leaves nib null rather than handing back a partly built reference.
		EXPECT_EQ(nullptr, nib) << c.what;
		CFRelease(name);
	}
	IBNibRef nib = nullptr;
	CFStringRef const absent = String("Absent");
	EXPECT_NE(noErr, CreateNibReferenceWithCFBundle(nullptr, absent, &nib));
	CFRelease(absent);

	SetDescriptionFolder(WINDOWING_TEST_DESCRIPTIONS);
	CFStringRef const file = String("TestWindows");
	CFStringRef const unknownWindow = String("No Such Window");
	ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(nullptr, file, &nib));
	WindowRef window = nullptr;
	// The file loads, but asking for a window name it lacks fails.
	EXPECT_NE(noErr, CreateWindowFromNib(nib, unknownWindow, &window));
	DisposeNibReference(nib);
	CFRelease(file);
	CFRelease(unknownWindow);
}

TEST_F(WindowsAndControls, ValuesArePinnedToTheLimitsAndReadBackIn16Bits)
{
	WindowRef const window = Open();
	ControlRef const slider = FindControl(window, 11);
	struct Case
	{
		SInt32 minimum, maximum, set, expected;
	};
	// The fields are min, max, set and expected. A value in range is kept, one above is pinned to
	// the max, and one below to the min. With limits 1..1, or a max of 0 below a min of 1, setting
	// 5 reads back 1.
	Case const cases[] = {{0, 1000, 456, 456}, {0, 1000, 2000, 1000}, {0, 1000, -5, 0}, {1, 1, 2, 1}, {1, 0, 5, 1}};
	for (Case const& c : cases)
	{
		SetControl32BitMinimum(slider, c.minimum);
		SetControl32BitMaximum(slider, c.maximum);
		SetControl32BitValue(slider, c.set);
		EXPECT_EQ(c.expected, GetControl32BitValue(slider)) << c.minimum << ".." << c.maximum << " set " << c.set;
	}
	// Changing a limit pins the value again.
	SetControl32BitMinimum(slider, 0);
	SetControl32BitMaximum(slider, 1000);
	SetControl32BitValue(slider, 900);
	// Lowering the maximum to 300, below the value 900, pulls the value down to 300.
	SetControl32BitMaximum(slider, 300);
	EXPECT_EQ(300, GetControlValue(slider));
	// The 16-bit getters cut the 32-bit values.
	SetControl32BitMaximum(slider, 70000);
	SetControl32BitValue(slider, 70000);
	// 70000 does not fit in 16 bits. The 16-bit getters give 70000 - 65536 = 4464, the same as
	// static_cast<SInt16>(70000).
	EXPECT_EQ(static_cast<SInt16>(70000), GetControlValue(slider));
	EXPECT_EQ(static_cast<SInt16>(70000), GetControlMaximum(slider));
	DisposeWindow(window);
}

TEST_F(WindowsAndControls, TextsTitlesAndMenusKeepTheirOwnCopies)
{
	WindowRef const window = Open();
	ControlRef const text = FindControl(window, 16);
	// The text holds a two-byte UTF-8 sequence, so the copy is checked beyond ASCII.
	CFStringRef const written = String("12.5 \xC2\xB5m");
	ASSERT_EQ(noErr, SetControlData(text, 0, kControlStaticTextCFStringTag, sizeof written, &written));
	CFStringRef read = nullptr;
	Size size = 0;
	// The CFStringRef handed back is released by the test below, and the size reported is that of
	// the reference, not of the text.
	ASSERT_EQ(noErr, GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof read, &read, &size));
	EXPECT_EQ(static_cast<Size>(sizeof(CFStringRef)), size);
	EXPECT_EQ("12.5 \xC2\xB5m", text->text);
	CFRelease(read);
	// Buttons take titles, not text data.
	ControlRef const ok = FindControl(window, 1);
	EXPECT_NE(noErr, SetControlData(ok, 0, kControlStaticTextCFStringTag, sizeof written, &written));
	CFRelease(written);
	CFStringRef const title = String("Done");
	EXPECT_EQ(noErr, SetControlTitleWithCFString(ok, title));
	CFRelease(title);
	EXPECT_EQ("Done", ok->title);

	MenuRef const menu = GetControlPopupMenuHandle(FindControl(window, 203));
	CFStringRef const top = String("Top");
	CFStringRef const last = String("Last");
	// Inserting after 0 puts Top first, and appending Last returns index 5 (three items plus Top).
	// Inserting after 9 is past the end and fails.
	ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, top, 0, 0, 0));
	MenuItemIndex index = 0;
	ASSERT_EQ(noErr, AppendMenuItemTextWithCFString(menu, last, 0, 0, &index));
	EXPECT_EQ(5, index);
	EXPECT_NE(noErr, InsertMenuItemTextWithCFString(menu, top, 9, 0, 0));
	CFRelease(top);
	CFRelease(last);
	// Removes item 2, the description's first entry, leaving the four items listed.
	DeleteMenuItem(menu, 2);
	EXPECT_EQ((std::vector<std::string>{"Top", "Second", "Third", "Last"}), menu->items);
	// The menu never changes the control's limits on its own.
	EXPECT_EQ(3, GetControlMaximum(FindControl(window, 203)));
	CFStringRef copied = nullptr;
	// Item indexes start at 1: index 0 fails, and index 4 is "Last", four characters long.
	EXPECT_NE(noErr, CopyMenuItemTextAsCFString(menu, 0, &copied));
	ASSERT_EQ(noErr, CopyMenuItemTextAsCFString(menu, 4, &copied));
	EXPECT_EQ(4, CFStringGetLength(copied));
	CFRelease(copied);
	DisposeWindow(window);
}

namespace
{
	// Logs the handler's name and returns status. eventNotHandledErr lets the event go on to the
	// next older handler.
	OSStatus Answer(char const* name, OSStatus status)
	{
		calls.push_back(name);
		return status;
	}
	OSStatus Older(EventHandlerCallRef, EventRef, void*)
	{
		return Answer("older", noErr);
	}
	OSStatus NewerPassing(EventHandlerCallRef, EventRef, void*)
	{
		return Answer("newer", eventNotHandledErr);
	}
	OSStatus NewerHandling(EventHandlerCallRef, EventRef, void*)
	{
		return Answer("newer", noErr);
	}
}

TEST_F(WindowsAndControls, HandlersRunNewestFirstUntilOneHandlesTheEvent)
{
	WindowRef const window = Open();
	EventHandlerRef older = nullptr;
	EventHandlerRef newer = nullptr;
	InstallEventHandler(GetWindowEventTarget(window), &Older, 1, &kCommandEvent, nullptr, &older);
	InstallEventHandler(GetWindowEventTarget(window), &NewerPassing, 1, &kCommandEvent, nullptr, &newer);
	// The newer handler passes the event, so the older one runs after it.
	EXPECT_EQ(noErr, Input::Command(window, Code("ZIN ")));
	EXPECT_EQ((std::vector<std::string>{"newer", "older"}), calls);

	RemoveEventHandler(newer);
	InstallEventHandler(GetWindowEventTarget(window), &NewerHandling, 1, &kCommandEvent, nullptr, &newer);
	calls.clear();
	Input::Command(window, Code("ZIN "));
	// The newer handler now takes the event, so the older one is never called.
	EXPECT_EQ((std::vector<std::string>{"newer"}), calls);

	// An event nobody takes answers not-handled.
	RemoveEventHandler(newer);
	RemoveEventHandler(older);
	EXPECT_EQ(eventNotHandledErr, Input::Command(window, Code("ZIN ")));
	DisposeWindow(window);
}

namespace
{
	// Logs the command. On OK, it ends the window's loop and disposes the window from inside that
	// loop; other commands are passed on.
	OSStatus QuitOnOK(EventHandlerCallRef, EventRef event, void* window)
	{
		HICommand command = {};
		GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
		commands.push_back(CommandText(command.commandID));
		if (command.commandID != Code("OK  "))
			return eventNotHandledErr;
		QuitAppModalLoopForWindow(static_cast<WindowRef>(window));
		DisposeWindow(static_cast<WindowRef>(window));
		return noErr;
	}
}

TEST_F(WindowsAndControls, ModalLoopsNestAndDisposalWaitsUntilTheyReturn)
{
	WindowRef const outer = Open();
	WindowRef const inner = Open("Plain");
	EventHandlerRef handler = nullptr;
	InstallEventHandler(GetWindowEventTarget(outer), &QuitOnOK, 1, &kCommandEvent, outer, &handler);
	InstallEventHandler(GetWindowEventTarget(inner), &QuitOnOK, 1, &kCommandEvent, inner, &handler);
	ShowWindow(outer);
	int depthInside = 0;
	// The first step shows the inner window and runs its loop, so the second step runs at depth 2
	// inside it. Return there makes the inner handler quit and dispose the inner window. The third
	// step runs back in the outer loop, and its click on control 1 ends and disposes the outer
	// window the same way.
	_backend.Script({[&] {
						 ShowWindow(inner);
						 RunAppModalLoopForWindow(inner);
					 },
					 [&] {
						 depthInside = LoopDepth();
						 Input::Return(inner);
						 // Disposed inside its loop, the window lives until the loop returns.
						 EXPECT_TRUE(IsLiveWindow(inner));
						 EXPECT_TRUE(inner->disposed);
					 },
					 [&] {
						 // Freed once no loop runs any more.
						 EXPECT_TRUE(IsLiveWindow(inner) && inner->disposed);
						 Input::Click(FindControl(outer, 1));
					 }});
	RunAppModalLoopForWindow(outer);
	EXPECT_EQ(2, depthInside);
	EXPECT_EQ(0, LoopDepth());
	EXPECT_EQ((std::vector<std::string>{"OK  ", "OK  "}), commands);
	// Both windows are gone once the outer loop returns, and every scripted step was used.
	EXPECT_TRUE(Windows().empty());
	EXPECT_EQ(0u, _backend.StepsLeft());
}

namespace
{
	OSStatus QuitOnAnyCommand(EventHandlerCallRef, EventRef event, void* window)
	{
		HICommand command = {};
		GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
		commands.push_back(CommandText(command.commandID));
		QuitAppModalLoopForWindow(static_cast<WindowRef>(window));
		return noErr;
	}
}

// A stop asked while windows are open closes them from the innermost out, each once, as
// their close boxes do (Cancel where there is one, else OK).
TEST_F(WindowsAndControls, AStopRequestClosesEachOpenWindowAsItsCloseBoxDoes)
{
	WindowRef const outer = Open();
	WindowRef const inner = Open("Plain");
	InstallEventHandler(GetWindowEventTarget(outer), &QuitOnAnyCommand, 1, &kCommandEvent, outer, nullptr);
	InstallEventHandler(GetWindowEventTarget(inner), &QuitOnAnyCommand, 1, &kCommandEvent, inner, nullptr);
	ShowWindow(outer);
	bool stop = false;
	int asked = 0;
	// Counts how often the loops consult the stop check.
	SetStopCheck([&] {
		++asked;
		return stop;
	});
	// The second step asks for the stop inside the inner loop. The inner window gets OK and the
	// outer one CANC, innermost first.
	_backend.Script({[&] {
						 ShowWindow(inner);
						 RunAppModalLoopForWindow(inner);
					 },
					 [&] { stop = true; }});
	RunAppModalLoopForWindow(outer);
	int const askedInLoops = asked;
	SetStopCheck(nullptr);
	EXPECT_EQ((std::vector<std::string>{"OK  ", "CANC"}), commands);
	EXPECT_EQ(0u, _backend.StepsLeft());
	EXPECT_EQ(0, LoopDepth());
	// Both loops together consult the check at most three times.
	EXPECT_LE(askedInLoops, 3);
	// QuitOnAnyCommand only ends the loops and disposes nothing, so the test disposes both windows
	// itself.
	DisposeWindow(inner);
	DisposeWindow(outer);
}

TEST_F(WindowsAndControls, MisuseIsRecordedAndHarmless)
{
	WindowRef const window = Open();
	ControlRef const slider = FindControl(window, 11);
	// Windows belong to the thread that made the first one.
	std::thread([window] { HideWindow(window); }).join();
	ASSERT_EQ(1u, Violations().size());
	EXPECT_NE(std::string::npos, Violations()[0].find("another thread"));
	// Violations() returns a const reference; the test casts it to clear the list so that later
	// counts start from zero.
	const_cast<std::vector<std::string>&>(Violations()).clear();
	ShowWindow(window);
	// A loop that runs out of input ends with a violation.
	RunAppModalLoopForWindow(window);
	ASSERT_EQ(1u, Violations().size());
	EXPECT_NE(std::string::npos, Violations()[0].find("ran out of input"));
	DisposeWindow(window);
	// The window is freed at once outside a loop: its references are no longer accepted.
	ShowWindow(window);
	EXPECT_EQ(0, GetControlValue(slider));
	EXPECT_EQ(3u, Violations().size());
	const_cast<std::vector<std::string>&>(Violations()).clear();
}

namespace
{
	OSStatus Throwing(EventHandlerCallRef, EventRef, void*)
	{
		throw std::runtime_error("handler failed");
	}
}

TEST_F(WindowsAndControls, AnExceptionAtTheToolboxBoundaryEndsTheLoopAndIsRaisedAfterIt)
{
	WindowRef const window = Open();
	InstallEventHandler(GetWindowEventTarget(window), &Throwing, 1, &kCommandEvent, nullptr, nullptr);
	ShowWindow(window);
	bool ranOn = false;
	// The click on control 1 reaches Throwing. The exception ends the loop before the second step
	// and comes out as ToolboxBoundaryViolation, with its message recorded as a violation.
	_backend.Script({[&] { Input::Click(FindControl(window, 1)); }, [&] { ranOn = true; }});
	EXPECT_THROW(RunAppModalLoopForWindow(window), ToolboxBoundaryViolation);
	EXPECT_FALSE(ranOn);
	ASSERT_EQ(1u, Violations().size());
	EXPECT_NE(std::string::npos, Violations()[0].find("handler failed"));
	const_cast<std::vector<std::string>&>(Violations()).clear();
	DisposeWindow(window);
}

TEST_F(WindowsAndControls, ThePortKeepsItsPixelsAndFollowsItsWindow)
{
	WindowRef const window = Open();
	GrafPtr saved = nullptr;
	GetPort(&saved);
	// Makes the window's port the current one, which GlobalToLocal uses below.
	SetPortWindowPort(window);
	PortPut(GetWindowPort(window), 5, 6, RGB8{255, 0, 0});
	PortPut(GetWindowPort(window), 400, 6, RGB8{255, 0, 0}); // clipped
	Rect const area = {0, 0, 10, 10};
	InvalWindowRect(window, &area);
	EXPECT_EQ((RGB8{255, 0, 0}), window->surface.At(5, 6));
	ASSERT_EQ(1u, window->invalidations.size());

	// Sizing keeps the top-left part and fills new area with the background.
	SizeWindow(window, 450, 320, true);
	EXPECT_EQ((RGB8{255, 0, 0}), window->surface.At(5, 6));
	// (449, 319) lies inside the new 450 by 320 area but outside the old 400 by 300, so it holds
	// the background.
	EXPECT_EQ(kPortBackground, window->surface.At(449, 319));

	// Global (90, 110) minus the window's top-left (80, 100) gives local (10, 10).
	Point point = {90, 110}; // global (v, h)
	GlobalToLocal(&point);
	EXPECT_EQ(10, point.v);
	EXPECT_EQ(10, point.h);

	// Disposing the current port's window resets the current port.
	DisposeWindow(window);
	GrafPtr current = nullptr;
	GetPort(&current);
	EXPECT_EQ(nullptr, current);
	SetPort(saved);
}

TEST_F(WindowsAndControls, TheCursorIsSetByEveryCall)
{
	SetThemeCursor(kThemeOpenHandCursor);
	SetThemeCursor(kThemeOpenHandCursor);
	EXPECT_EQ(kThemeOpenHandCursor, CurrentCursor());
	// Setting the same cursor twice counts two sets; an unchanged cursor is not skipped.
	EXPECT_EQ(2, CursorSetCount());
}

TEST_F(WindowsAndControls, AlertsAnswerAsScriptedElseWithTheirDefaultButton)
{
	CFStringRef const title = String("Title");
	CFStringRef const message = String("Message");
	CFStringRef const yes = String("Yes");
	CFStringRef const no = String("No");
	AlertStdCFStringAlertParamRec parameters;
	GetStandardAlertDefaultParams(&parameters, kStdCFStringAlertVersionOne);
	parameters.defaultText = yes;
	parameters.cancelText = no;
	parameters.cancelButton = kAlertStdAlertCancelButton;
	// Only one answer is queued. The first alert takes Cancel; the second, with no answers left,
	// takes its default OK. Alerts() keeps the texts of each alert.
	_backend.AnswerAlerts({kAlertStdAlertCancelButton});
	DialogItemIndex hits[2] = {};
	for (DialogItemIndex& hit : hits)
	{
		DialogRef alert = nullptr;
		ASSERT_EQ(noErr, CreateStandardAlert(kAlertNoteAlert, title, message, &parameters, &alert));
		RunStandardAlert(alert, nullptr, &hit);
	}
	EXPECT_EQ(kAlertStdAlertCancelButton, hits[0]);
	EXPECT_EQ(kAlertStdAlertOKButton, hits[1]);
	ASSERT_EQ(2u, Alerts().size());
	EXPECT_EQ("Title", Alerts()[0].title);
	EXPECT_EQ("Message", Alerts()[0].message);
	EXPECT_EQ("Yes", Alerts()[0].defaultText);
	EXPECT_EQ("No", Alerts()[0].cancelText);
	for (CFStringRef s : {title, message, yes, no})
		CFRelease(s);
}

TEST(WindowingStandardError, WindowsAndAlertsAreWrittenAndAnsweredAtOnce)
{
	// SetBackend(nullptr) must return null here, so no backend is left over from an earlier test.
	ASSERT_EQ(nullptr, SetBackend(nullptr));
	Reset();
	SetDescriptionFolder(WINDOWING_TEST_DESCRIPTIONS);
	IBNibRef nib = nullptr;
	CFStringRef const file = CFStringCreateWithCString(nullptr, "TestWindows", kCFStringEncodingUTF8);
	CFStringRef const name = CFStringCreateWithCString(nullptr, "Every Control", kCFStringEncodingUTF8);
	ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(nullptr, file, &nib));
	WindowRef window = nullptr;
	ASSERT_EQ(noErr, CreateWindowFromNib(nib, name, &window));
	DisposeNibReference(nib);
	commands.clear();
	InstallCommands(window, nullptr);
	ShowWindow(window);
	::testing::internal::CaptureStderr();
	RunAppModalLoopForWindow(window);
	AlertStdCFStringAlertParamRec parameters;
	GetStandardAlertDefaultParams(&parameters, kStdCFStringAlertVersionOne);
	parameters.cancelText = name;
	parameters.cancelButton = kAlertStdAlertCancelButton;
	DialogRef alert = nullptr;
	CreateStandardAlert(kAlertNoteAlert, file, name, &parameters, &alert);
	DialogItemIndex hit = 0;
	RunStandardAlert(alert, nullptr, &hit);
	std::string const written = ::testing::internal::GetCapturedStderr();
	// The texts in description order, then Escape's button; the loop that it did not end is ended.
	EXPECT_EQ("60\n\n12\n\nA box of text\nTestWindows: Every Control\n", written);
	// The alert line is its title and message joined by ": ", here the file and window names.
	// Escape's button gave CANC, and the alert answered its cancel button.
	EXPECT_EQ((std::vector<std::string>{"CANC"}), commands);
	EXPECT_EQ(kAlertStdAlertCancelButton, hit);
	EXPECT_TRUE(Violations().empty());
	DisposeWindow(window);
	CFRelease(file);
	CFRelease(name);
	SetDescriptionFolder("");
	Reset();
}
