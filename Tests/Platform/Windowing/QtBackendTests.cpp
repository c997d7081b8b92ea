/*
 * Runs the Carbon-style windowing calls on the Qt backend and checks the results through Qt:
 * widget geometry, grabbed pixels, and the events and control actions that Qt input turns into.
 * The offscreen platform is used unless another is already set. Record writes commands and window
 * events into the shared events list, and Action writes control tracking into actions. The fixture
 * clears events before each test, disposes every open window after it, and fails on any recorded
 * misuse. Separate tests cover display detection, how pop-ups route keys, and modal loops that
 * sleep when idle and wake on a signal. Grab saves every image it takes as a PNG in the artefacts
 * folder.
 */
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "Carbon.h"
#include "OnScreenDisplay.h"
#include "ProductVersion.h"
#include "QtBackend.h"
#include "WindowingInput.h"

using namespace Windowing;

// The leak checker of sanitizer builds: fontconfig keeps caches for the
// process's life, which it reports as leaks; they are not ours.
extern "C" __attribute__((visibility("default"))) char const* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}

namespace
{
	// Shared by Record and the tests. The fixture clears it per test, and tests also clear it
	// part-way to look at one phase alone.
	std::vector<std::string> events;

	// Takes the four bytes high byte first, so a code packed by MakeFourCharCode from "OK  " comes
	// back as "OK  ".
	std::string Code(UInt32 code)
	{
		return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
						   static_cast<char>(code)};
	}

	// Handler on every window opened by the fixture; window is that WindowRef, passed as user
	// data. Commands are logged by their code, and OK or CANC also ends the window's modal loop,
	// which is how the loops run in these tests return. A minimum-size request is answered with
	// 200 high and 300 wide (Point is v, h) and not logged. Any other event is logged as its class
	// code and kind number, with " user" added when its attributes carry the user-resize bit.
	OSStatus Record(EventHandlerCallRef, EventRef event, void* window)
	{
		if (GetEventClass(event) == kEventClassCommand)
		{
			HICommand command = {};
			GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
							  &command);
			events.push_back(Code(command.commandID));
			if (command.commandID == MakeFourCharCode("OK  ") || command.commandID == MakeFourCharCode("CANC"))
				QuitAppModalLoopForWindow(static_cast<WindowRef>(window));
			return noErr;
		}
		if (GetEventKind(event) == kEventWindowGetMinimumSize)
		{
			Point const minimum = {200, 300};
			SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof minimum, &minimum);
			return noErr;
		}
		UInt32 attributes = 0;
		GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr, &attributes);
		events.push_back(Code(GetEventClass(event)) + " " + std::to_string(GetEventKind(event)) +
						 ((attributes & kWindowBoundsChangeUserResize) ? " user" : ""));
		return noErr;
	}

	std::vector<std::string> actions;
	// Logs the part code and the control's value at the moment of the call, as "part@value", for
	// comparison after the input is done.
	void Action(ControlRef control, ControlPartCode part)
	{
		actions.push_back(std::to_string(part) + "@" + std::to_string(GetControlValue(control)));
	}

	class QtWindowing : public ::testing::Test
	{
	protected:
		// Runs once before the suite. The 0 passed to setenv keeps a QT_QPA_PLATFORM that is
		// already set, so the tests can also run on a real display. The backend is installed
		// before any window exists, and the artefacts folder is created for Grab.
		static void SetUpTestSuite()
		{
			setenv("QT_QPA_PLATFORM", "offscreen", 0);
			QtBackend::Install();
			std::filesystem::create_directories(WINDOWING_ARTEFACTS_DIR);
		}
		// Clears the backend that Install set, so it does not outlive this suite.
		static void TearDownTestSuite() { SetBackend(nullptr); }

		QtWindowing() { events.clear(); }
		// Disposes each window that is still open so none reaches the next test, then fails on any
		// recorded misuse and clears the description folder.
		~QtWindowing() override
		{
			for (WindowRef window : Windows())
				if (IsOpenWindow(window))
					DisposeWindow(window);
			EXPECT_TRUE(Violations().empty()) << ::testing::PrintToString(Violations());
			SetDescriptionFolder("");
		}

		// Loads window name from file in folder and installs Record on it with the window itself
		// as user data, so Record can end that window's loop. Failures are EXPECTs: the test fails
		// but the call still returns.
		WindowRef Open(char const* folder, char const* file, char const* name)
		{
			SetDescriptionFolder(folder);
			CFStringRef const fileName = CFStringCreateWithCString(nullptr, file, kCFStringEncodingUTF8);
			CFStringRef const windowName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
			IBNibRef nib = nullptr;
			WindowRef window = nullptr;
			EXPECT_EQ(noErr, CreateNibReferenceWithCFBundle(nullptr, fileName, &nib));
			EXPECT_EQ(noErr, CreateWindowFromNib(nib, windowName, &window));
			DisposeNibReference(nib);
			CFRelease(fileName);
			CFRelease(windowName);
			static EventTypeSpec const types[] = {{kEventClassCommand, kEventCommandProcess},
												  {kEventClassMouse, kEventMouseDown},
												  {kEventClassWindow, kEventWindowBoundsChanged},
												  {kEventClassWindow, kEventWindowResizeCompleted},
												  {kEventClassWindow, kEventWindowGetMinimumSize}};
			// The count 5 has to match the number of entries in types.
			InstallEventHandler(GetWindowEventTarget(window), &Record, 5, types, window, nullptr);
			return window;
		}

		// Sets the static text of control id. The data passed is the address of the CFStringRef,
		// and this function releases its own reference after the call.
		static void SetText(WindowRef window, int id, char const* text)
		{
			CFStringRef const string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
			SetControlData(FindControl(window, id), 0, kControlStaticTextCFStringTag, sizeof string, &string);
			CFRelease(string);
		}

		// Processes pending Qt events first so the widget has painted its latest state. It grabs
		// as 8-bit RGB so that pixelColor compares exactly with port colours, and saves the image
		// under name for inspection.
		static QImage Grab(WindowRef window, char const* name)
		{
			QCoreApplication::processEvents();
			QImage const image = QtBackend::GetWidget(window)->grab().toImage().convertToFormat(QImage::Format_RGB888);
			image.save(QString(WINDOWING_ARTEFACTS_DIR) + "/" + name + ".png");
			return image;
		}

		// True where the rectangle holds pixels other than the port's background.
		static bool Drawn(QImage const& image, Rect const& r)
		{
			// The ranges are half-open: the right and bottom edges lie outside the rectangle.
			for (int y = r.top; y < r.bottom; ++y)
				for (int x = r.left; x < r.right; ++x)
					if (image.pixelColor(x, y) !=
						QColor(kPortBackground.red, kPortBackground.green, kPortBackground.blue))
						return true;
			return false;
		}
	};
}

TEST_F(QtWindowing, EveryControlKindShowsWhereItsDescriptionPutsItAndTakesQtEvents)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Every Control");
	// Controls 11 and 18 get Action, so their tracking appears in actions.
	SetControlAction(FindControl(window, 11), &Action);
	SetControlAction(FindControl(window, 18), &Action);
	// The port shows through the user pane.
	for (int y = 40; y < 60; ++y)
		for (int x = 40; x < 60; ++x)
			PortPut(GetWindowPort(window), x, y, RGB8{200, 30, 30});
	ShowWindow(window);
	QWidget* const widget = QtBackend::GetWidget(window);
	ASSERT_NE(nullptr, widget);
	EXPECT_TRUE(widget->isVisible());

	// The red square painted at 40..59 must show at (50, 50), while (100, 120) is expected to be
	// plain background.
	QImage const image = Grab(window, "every-control");
	EXPECT_EQ(QColor(200, 30, 30), image.pixelColor(50, 50));
	EXPECT_EQ(QColor(kPortBackground.red, kPortBackground.green, kPortBackground.blue), image.pixelColor(100, 120));
	// Each listed control must have painted something other than the background inside its bounds.
	for (int id : {1, 2, 5, 11, 16, 152, 153, 203})
		EXPECT_TRUE(Drawn(image, FindControl(window, id)->bounds)) << "control " << id;
	// QRect takes x, y, width and height: control 1 sits at left 310 and top 260, 80 wide and 20
	// high.
	EXPECT_EQ(QRect(310, 260, 80, 20), QtBackend::GetWidget(FindControl(window, 1))->geometry());

	// A click on the check box widget must reach the control: its value becomes 1 and the Qt check
	// box shows checked.
	QTest::mouseClick(QtBackend::GetWidget(FindControl(window, 152)), Qt::LeftButton, Qt::NoModifier, QPoint(8, 9));
	EXPECT_EQ(1, GetControlValue(FindControl(window, 152)));
	EXPECT_TRUE(static_cast<QCheckBox*>(QtBackend::GetWidget(FindControl(window, 152)))->isChecked());
	QTest::mouseClick(QtBackend::GetWidget(FindControl(window, 5)), Qt::LeftButton);

	QSlider* const slider = static_cast<QSlider*>(QtBackend::GetWidget(FindControl(window, 11)));
	// The slider starts at 600. One Right key moves it to 601, and its action logs "129@601".
	EXPECT_EQ(600, slider->value());
	slider->setFocus();
	QTest::keyClick(slider, Qt::Key_Right);
	EXPECT_EQ(601, GetControlValue(FindControl(window, 11)));
	// Only the first QToolButton child of the arrows is clicked. Its action entry "20@0" shows
	// that the arrows' value stays 0.
	QToolButton* const up = QtBackend::GetWidget(FindControl(window, 18))->findChild<QToolButton*>();
	QTest::mouseClick(up, Qt::LeftButton);

	QComboBox* const popup = static_cast<QComboBox*>(QtBackend::GetWidget(FindControl(window, 203)));
	// The pop-up has three items. Down from the first selects the second, so the value, which
	// counts from 1, becomes 2.
	EXPECT_EQ(3, popup->count());
	popup->setFocus();
	QTest::keyClick(popup, Qt::Key_Down);
	EXPECT_EQ(2, GetControlValue(FindControl(window, 203)));

	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
	// The entries follow the order of the input above: check box, control 5, slider, pop-up, then
	// the mouse-down on the window. The arrows send no command, only their action, and the click
	// shows as "mous 1", the only mouse event Record is installed for.
	EXPECT_EQ((std::vector<std::string>{"AUTO", "ZIN ", "PROC", "MAKE", "mous 1"}), events);
	EXPECT_EQ((std::vector<std::string>{"129@601", "20@0"}), actions);

	// A resize by the person: each step, then its end after a pause.
	events.clear();
	// Resizing the top-level widget counts as a resize by the person. qWait gives time for the end
	// of the resize to be sent after the pause.
	widget->resize(500, 360);
	QTest::qWait(400);
	Rect bounds;
	GetWindowPortBounds(window, &bounds);
	EXPECT_EQ(500, bounds.right);
	EXPECT_EQ(360, bounds.bottom);
	ASSERT_FALSE(events.empty());
	// Only two window event kinds are logged. The first entry is the bounds change carrying the
	// user suffix, and "wind 29" is the other kind, the end of the resize.
	EXPECT_EQ("wind 27 user", events.front());
	EXPECT_EQ("wind 29", events.back());
	// Programmatic changes follow without being input.
	events.clear();
	// A SizeWindow call from the program resizes the widget and gives one bounds change, with no
	// user suffix and no end event.
	SizeWindow(window, 420, 320, true);
	QCoreApplication::processEvents();
	EXPECT_EQ(QSize(420, 320), widget->size());
	EXPECT_EQ((std::vector<std::string>{"wind 27"}), events);
	Grab(window, "every-control-resized");
}

TEST_F(QtWindowing, OnlyThePanesShowThePortAndTextsSitWhereTheirDescriptionAlignsThem)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Panes");
	// Paints the port red over 300 by 200, so any place that is not a pane must still show the
	// background.
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
			PortPut(GetWindowPort(window), x, y, RGB8{200, 30, 30});
	ShowWindow(window);
	QColor const red(200, 30, 30);
	QColor const background(kPortBackground.red, kPortBackground.green, kPortBackground.blue);
	QImage const image = Grab(window, "panes");
	EXPECT_EQ(red, image.pixelColor(20, 20));
	EXPECT_EQ(red, image.pixelColor(289, 109));
	EXPECT_EQ(background, image.pixelColor(150, 50)); // between the panes
	EXPECT_EQ(background, image.pixelColor(5, 5));
	// A pane that moves leaves no picture behind where it lay.
	ControlRef const pane = FindControl(window, 13);
	// MoveControl takes h then v. Moving pane 13 to left 160, top 60 must repaint its old place at
	// (200, 30) with background and show the port at (200, 100).
	MoveControl(pane, 160, 60);
	QImage const moved = Grab(window, "panes-moved");
	EXPECT_EQ(background, moved.pixelColor(200, 30));
	EXPECT_EQ(red, moved.pixelColor(200, 100));

	// Where each line of text starts: left, centre or right of its bounds.
	auto firstInk = [&image, window](int id) {
		Rect const& b = FindControl(window, id)->bounds;
		for (int x = b.left; x < b.right; ++x)
			for (int y = b.top; y < b.bottom; ++y)
				if (image.pixelColor(x, y).lightness() < 128)
					return x - b.left;
		return -1;
	};
	int const left = firstInk(4), centre = firstInk(5), right = firstInk(6);
	EXPECT_LE(0, left);
	// With left at 0 or more, centred text must start at 61 or later, and right-aligned text at
	// 122 or later.
	EXPECT_LT(left + 60, centre);
	EXPECT_LT(centre + 60, right);
}

TEST_F(QtWindowing, TheSharedWindowsShowTheirTextsAndEndTheirLoopsWithReturn)
{
	// Opens the shared About window from the general descriptions and fills in its texts before
	// showing it, so the grab includes them.
	WindowRef const about = Open(GENERAL_DESCRIPTIONS_DIR, "General", "About");
	SetText(about, 6, "Negative V2 - version " WENDALE_PRODUCT_VERSION);
	SetText(about, 3, "Thanks for using a Wendale product!\n\nhttps://wendale.example.com");
	ShowWindow(about);
	QImage const image = Grab(about, "about");
	EXPECT_TRUE(Drawn(image, FindControl(about, 6)->bounds));
	EXPECT_TRUE(Drawn(image, FindControl(about, 1)->bounds));
	// Rect is top, left, bottom, right: the band from y 214 to 234 and x 240 to 350 must hold no
	// paint.
	EXPECT_FALSE(Drawn(image, Rect{214, 240, 234, 350})); // between the buttons
	// The key is sent from a 50 ms timer because RunAppModalLoopForWindow blocks. Return on the
	// window widget gives OK, and Record's quit on OK ends the loop.
	QTimer::singleShot(50, [about] { QTest::keyClick(QtBackend::GetWidget(about), Qt::Key_Return); });
	RunAppModalLoopForWindow(about);
	EXPECT_EQ((std::vector<std::string>{"OK  "}), events);

	WindowRef const report = Open(GENERAL_DESCRIPTIONS_DIR, "General", "ErrorReport");
	SetText(report, 3, "An assertion failed. File: NegativeFilter.cpp Line: 12\r\nLinux, 8 GB");
	ShowWindow(report);
	QImage const reportImage = Grab(report, "error-report");
	EXPECT_TRUE(Drawn(reportImage, FindControl(report, 3)->bounds));
	EXPECT_TRUE(Drawn(reportImage, FindControl(report, 2)->bounds));
	events.clear();
	// No loop runs for this window, so qWait(200) is what lets the 50 ms timer fire. The click on
	// control 1 gives the SEND that follows DONT.
	QTimer::singleShot(50, [report] {
		QTest::keyClick(QtBackend::GetWidget(report), Qt::Key_Escape);
		QTest::mouseClick(QtBackend::GetWidget(FindControl(report, 1)), Qt::LeftButton);
	});
	// Escape presses "Don't Send", which this handler only records.
	QTest::qWait(200);
	EXPECT_EQ((std::vector<std::string>{"DONT", "SEND"}), events);
}

TEST_F(QtWindowing, TheNumberLocaleStaysC)
{
	// LC_NUMERIC must still read "C" while a QApplication exists, so numbers keep the point as
	// their decimal separator.
	EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
	EXPECT_NE(nullptr, QApplication::instance());
}

TEST(QtDisplay, WindowsNeedADisplayThatExists)
{
	// The values are copied into strings because a later setenv or unsetenv may invalidate the
	// pointers getenv returned. saved is then used only to tell set from unset.
	char const* const saved[] = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
								 std::getenv("QT_QPA_PLATFORM")};
	std::string const kept[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
	// These two are cleared first. The offscreen platform is set again only near the end, where it
	// makes a missing server acceptable.
	unsetenv("WAYLAND_DISPLAY");
	unsetenv("QT_QPA_PLATFORM");
	struct
	{
		char const* display;
		bool available;
	} const cases[] = {{nullptr, false}, {"", false}, {":98765", false}, {":98765.0", false}, {"remote:0", true}};
	for (auto const& c : cases)
	{
		if (c.display != nullptr)
			setenv("DISPLAY", c.display, 1);
		else
			unsetenv("DISPLAY");
		EXPECT_EQ(c.available, DisplayAvailable()) << (c.display ? c.display : "(unset)");
	}
	// A server listening in the abstract namespace only (no socket file) is there;
	// once it stops listening it is not, and the problem names the display.
	int const server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	std::string const name = "/tmp/.X11-unix/X98764";
	std::memcpy(address.sun_path + 1, name.data(), name.size());
	// The length covers the family field, the leading zero and the name, with no terminator. On
	// Linux that is 2 + 1 + 21 = 24.
	socklen_t const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
	ASSERT_EQ(0, ::bind(server, reinterpret_cast<sockaddr const*>(&address), length));
	ASSERT_EQ(0, ::listen(server, 1));
	// The display number 98764 matches the one in the socket name, so the check finds the
	// listening server.
	setenv("DISPLAY", ":98764", 1);
	EXPECT_TRUE(DisplayAvailable());
	::close(server);
	EXPECT_EQ("no X server answers at DISPLAY=:98764", DisplayProblem());
	// With the offscreen platform requested, no server is needed, so the display counts as
	// available again.
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	EXPECT_TRUE(DisplayAvailable());
	// Puts each variable back to its kept value, or unsets it if it was unset, so later tests see
	// the environment they started with.
	char const* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
	for (int i = 0; i < 3; ++i)
		if (saved[i] != nullptr)
			setenv(names[i], kept[i].c_str(), 1);
		else
			unsetenv(names[i]);
}

namespace
{
	// Where the platform delivers a key: to an open pop-up, else to the window;
	// within either, to its focused control.
	QWidget* KeyTarget(QWidget* window)
	{
		QWidget* const popup = QApplication::activePopupWidget();
		QWidget* const target = popup != nullptr ? popup : window;
		return target->focusWidget() != nullptr ? target->focusWidget() : target;
	}

	// Processor time used by the whole process, in seconds: for example, tv_sec 1 with tv_nsec
	// 500000000 gives 1.5.
	double ProcessorSeconds()
	{
		timespec time = {};
		clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
		return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
	}
}

// Return and Escape inside an open pop-up belong to it: the list's Return
// chooses its entry, a menu's triggers its item, Escape closes either; only
// then do they press the window's OK and Cancel.
TEST_F(QtWindowing, ReturnAndEscapeInAnOpenPopUpStayInIt)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Every Control");
	ShowWindow(window);
	QComboBox* const list = static_cast<QComboBox*>(QtBackend::GetWidget(FindControl(window, 203)));
	// For each pop-up: how to open it, and the command that Down then Return in it must send. The
	// menu's empty chosen means that Return in it sends nothing Record logs.
	struct PopUp
	{
		char const* kind;
		std::function<void()> open;
		std::string chosen; // what Down and Return in it send
	};
	// Only the list's Return pass selects an entry, one step down, so the value must end exactly
	// one higher.
	SInt32 const chosenFrom = GetControlValue(FindControl(window, 203));
	QWidget* const edit = QtBackend::GetWidget(FindControl(window, 17));
	PopUp const popUps[] = {
		{"list", [list] { QTest::mouseClick(list, Qt::LeftButton); }, "MAKE"},
		{"menu",
		 [edit] {
			 // A context-menu event at (5, 5) on the line edit, control 17, opens the menu pop-up.
			 QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
			 QApplication::sendEvent(edit, &menu);
		 },
		 ""},
	};
	// Runs from inside the modal loop started below. Each pop-up is opened twice, once closed with
	// Escape and once with Down and Return.
	auto person = [&] {
		for (PopUp const& popUp : popUps)
		{
			SCOPED_TRACE(popUp.kind);
			for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
			{
				events.clear();
				popUp.open();
				QWidget* const opened = QApplication::activePopupWidget();
				ASSERT_NE(nullptr, opened);
				if (key == Qt::Key_Return)
					QTest::keyClick(KeyTarget(QtBackend::GetWidget(window)), Qt::Key_Down);
				QTest::keyClick(KeyTarget(QtBackend::GetWidget(window)), key);
				QTest::qWait(20);
				// After either key the pop-up is closed and the window is still visible, so the
				// key did not press OK or Cancel.
				EXPECT_EQ(nullptr, QApplication::activePopupWidget());
				EXPECT_TRUE(window->visible);
				std::vector<std::string> const sent = key == Qt::Key_Return && !popUp.chosen.empty()
														  ? std::vector<std::string>{popUp.chosen}
														  : std::vector<std::string>{};
				EXPECT_EQ(sent, events);
			}
		}
		EXPECT_EQ(chosenFrom + 1, GetControlValue(FindControl(window, 203)));
	};
	// The timer fires once the loop is running. The final Return, with no pop-up open, must press
	// OK, whose command ends the loop through Record.
	QTimer::singleShot(50, [&] {
		person();
		// With no pop-up open, they press the window's buttons.
		events.clear();
		QTest::keyClick(KeyTarget(QtBackend::GetWidget(window)), Qt::Key_Return);
	});
	RunAppModalLoopForWindow(window);
	EXPECT_EQ((std::vector<std::string>{"OK  "}), events);
}

// An idle modal loop sleeps: about no processor time over five seconds in which
// nothing happens (a polling loop used a whole core).
TEST_F(QtWindowing, AnIdleModalLoopWaitsWithoutUsingTheProcessor)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Every Control");
	ShowWindow(window);
	QCoreApplication::processEvents();
	// Escape after 5 seconds is the only input. It gives Cancel, which ends the loop through
	// Record.
	QTimer::singleShot(5000, [window] { QTest::keyClick(QtBackend::GetWidget(window), Qt::Key_Escape); });
	auto const started = std::chrono::steady_clock::now();
	double const used = ProcessorSeconds();
	RunAppModalLoopForWindow(window);
	double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
	// More than 4.5 s of wall time shows the loop really waited. Less than 0.5 s of processor time
	// over that span shows it slept instead of polling.
	EXPECT_GT(seconds, 4.5);
	EXPECT_LT(ProcessorSeconds() - used, 0.5);
	EXPECT_EQ((std::vector<std::string>{"CANC"}), events);
}

namespace
{
	// Atomic because a signal handler writes it and the stop check on the loop's thread reads it.
	std::atomic<bool> stopAsked{false};

	// The SIGUSR1 handler. It sets the flag and wakes the modal loop so that the stop check is
	// consulted at once.
	extern "C" void AskToStop(int)
	{
		stopAsked = true;
		WakeModalLoop();
	}
}

// A stop signal that comes while the loop sleeps wakes it: the window closes
// as its close box closes it, long before anything else would wake the loop.
TEST_F(QtWindowing, AStopSignalWakesASleepingLoop)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Every Control");
	ShowWindow(window);
	stopAsked = false;
	// The stop check the loop consults reports the flag that AskToStop sets.
	SetStopCheck([] { return stopAsked.load(); });
	struct sigaction action = {}, previous = {};
	action.sa_handler = &AskToStop;
	sigemptyset(&action.sa_mask);
	// previous keeps the old SIGUSR1 disposition, which is restored after the loop.
	sigaction(SIGUSR1, &action, &previous);
	// A fallback after 4 s: it ends the loop and logs "still waiting", which fails the expected
	// events if the signal never woke the loop.
	QTimer::singleShot(4000, [window] {
		events.push_back("still waiting");
		QuitAppModalLoopForWindow(window);
	});
	// Sends the signal to the process 200 ms in, while the loop sleeps.
	std::thread signaller([] {
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		kill(getpid(), SIGUSR1);
	});
	RunAppModalLoopForWindow(window);
	signaller.join();
	sigaction(SIGUSR1, &previous, nullptr);
	SetStopCheck(nullptr);
	EXPECT_EQ((std::vector<std::string>{"CANC"}), events);
}

// A platform window sized below the window's limits: the window is laid out
// at its minimum and the platform window asked to take that size.
TEST_F(QtWindowing, APlatformWindowSizedPastTheLimitsIsLaidOutWithinThem)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Every Control");
	ShowWindow(window);
	QWidget* const widget = QtBackend::GetWidget(window);
	// Each size is set on the platform window directly. 100 by 100 is below the 300 by 200 minimum
	// both ways; 360 by 150 is below it in height only.
	for (QSize const size : {QSize(100, 100), QSize(360, 150), QSize(100, 100)})
	{
		SCOPED_TRACE(size.width());
		widget->windowHandle()->resize(size); // as a platform that keeps to no size hints does
		QCoreApplication::processEvents();
		Rect bounds;
		GetWindowPortBounds(window, &bounds);
		// expandedTo takes the larger value in each dimension: 100x100 becomes 300x200, and
		// 360x150 becomes 360x200.
		QSize const allowed = size.expandedTo(QSize(300, 200));
		EXPECT_EQ(allowed, QSize(bounds.right, bounds.bottom));
		EXPECT_EQ(allowed, widget->size());
	}
}
