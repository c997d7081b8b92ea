#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Carbon.h"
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
	std::vector<std::string> events;

	std::string Code(UInt32 code)
	{
		return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
						   static_cast<char>(code)};
	}

	OSStatus Record(EventHandlerCallRef, EventRef event, void* window)
	{
		if (GetEventClass(event) == kEventClassCommand)
		{
			HICommand command = {};
			GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
							  &command);
			events.push_back(Code(command.commandID));
			if (command.commandID == MakeFourCharCode("OK  "))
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
	void Action(ControlRef control, ControlPartCode part)
	{
		actions.push_back(std::to_string(part) + "@" + std::to_string(GetControlValue(control)));
	}

	class QtWindowing : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			setenv("QT_QPA_PLATFORM", "offscreen", 0);
			QtBackend::Install();
			std::filesystem::create_directories(WINDOWING_ARTEFACTS_DIR);
		}
		static void TearDownTestSuite() { SetBackend(nullptr); }

		QtWindowing() { events.clear(); }
		~QtWindowing() override
		{
			for (WindowRef window : Windows())
				if (IsOpenWindow(window))
					DisposeWindow(window);
			EXPECT_TRUE(Violations().empty()) << ::testing::PrintToString(Violations());
			SetDescriptionFolder("");
		}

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
			InstallEventHandler(GetWindowEventTarget(window), &Record, 5, types, window, nullptr);
			return window;
		}

		static void SetText(WindowRef window, int id, char const* text)
		{
			CFStringRef const string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
			SetControlData(FindControl(window, id), 0, kControlStaticTextCFStringTag, sizeof string, &string);
			CFRelease(string);
		}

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

	QImage const image = Grab(window, "every-control");
	EXPECT_EQ(QColor(200, 30, 30), image.pixelColor(50, 50));
	EXPECT_EQ(QColor(kPortBackground.red, kPortBackground.green, kPortBackground.blue), image.pixelColor(100, 120));
	for (int id : {1, 2, 5, 11, 16, 152, 153, 203})
		EXPECT_TRUE(Drawn(image, FindControl(window, id)->bounds)) << "control " << id;
	EXPECT_EQ(QRect(310, 260, 80, 20), QtBackend::GetWidget(FindControl(window, 1))->geometry());

	QTest::mouseClick(QtBackend::GetWidget(FindControl(window, 152)), Qt::LeftButton, Qt::NoModifier, QPoint(8, 9));
	EXPECT_EQ(1, GetControlValue(FindControl(window, 152)));
	EXPECT_TRUE(static_cast<QCheckBox*>(QtBackend::GetWidget(FindControl(window, 152)))->isChecked());
	QTest::mouseClick(QtBackend::GetWidget(FindControl(window, 5)), Qt::LeftButton);

	QSlider* const slider = static_cast<QSlider*>(QtBackend::GetWidget(FindControl(window, 11)));
	EXPECT_EQ(600, slider->value());
	slider->setFocus();
	QTest::keyClick(slider, Qt::Key_Right);
	EXPECT_EQ(601, GetControlValue(FindControl(window, 11)));
	QToolButton* const up = QtBackend::GetWidget(FindControl(window, 18))->findChild<QToolButton*>();
	QTest::mouseClick(up, Qt::LeftButton);

	QComboBox* const popup = static_cast<QComboBox*>(QtBackend::GetWidget(FindControl(window, 203)));
	EXPECT_EQ(3, popup->count());
	popup->setFocus();
	QTest::keyClick(popup, Qt::Key_Down);
	EXPECT_EQ(2, GetControlValue(FindControl(window, 203)));

	QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
	EXPECT_EQ((std::vector<std::string>{"AUTO", "ZIN ", "PROC", "MAKE", "mous 1"}), events);
	EXPECT_EQ((std::vector<std::string>{"129@601", "20@0"}), actions);

	// A resize by the person: each step, then its end after a pause.
	events.clear();
	widget->resize(500, 360);
	QTest::qWait(400);
	Rect bounds;
	GetWindowPortBounds(window, &bounds);
	EXPECT_EQ(500, bounds.right);
	EXPECT_EQ(360, bounds.bottom);
	ASSERT_FALSE(events.empty());
	EXPECT_EQ("wind 27 user", events.front());
	EXPECT_EQ("wind 29", events.back());
	// Programmatic changes follow without being input.
	events.clear();
	SizeWindow(window, 420, 320, true);
	QCoreApplication::processEvents();
	EXPECT_EQ(QSize(420, 320), widget->size());
	EXPECT_EQ((std::vector<std::string>{"wind 27"}), events);
	Grab(window, "every-control-resized");
}

TEST_F(QtWindowing, OnlyThePanesShowThePortAndTextsSitWhereTheirDescriptionAlignsThem)
{
	WindowRef const window = Open(WINDOWING_TEST_DESCRIPTIONS, "TestWindows", "Panes");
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
	EXPECT_LT(left + 60, centre);
	EXPECT_LT(centre + 60, right);
}

TEST_F(QtWindowing, TheSharedWindowsShowTheirTextsAndEndTheirLoopsWithReturn)
{
	WindowRef const about = Open(GENERAL_DESCRIPTIONS_DIR, "General", "About");
	SetText(about, 6, "Negative V2 - version 2.1.0.009");
	SetText(about, 3, "Thanks for using a Wendale product!\n\nhttps://wendale.example.com");
	ShowWindow(about);
	QImage const image = Grab(about, "about");
	EXPECT_TRUE(Drawn(image, FindControl(about, 6)->bounds));
	EXPECT_TRUE(Drawn(image, FindControl(about, 1)->bounds));
	EXPECT_FALSE(Drawn(image, Rect{214, 240, 234, 350})); // between the buttons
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
	EXPECT_STREQ("C", std::setlocale(LC_NUMERIC, nullptr));
	EXPECT_NE(nullptr, QApplication::instance());
}

TEST(QtDisplay, WindowsNeedADisplayThatExists)
{
	char const* const saved[] = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
								 std::getenv("QT_QPA_PLATFORM")};
	std::string const kept[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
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
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	EXPECT_TRUE(DisplayAvailable());
	char const* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
	for (int i = 0; i < 3; ++i)
		if (saved[i] != nullptr)
			setenv(names[i], kept[i].c_str(), 1);
		else
			unsetenv(names[i]);
}
