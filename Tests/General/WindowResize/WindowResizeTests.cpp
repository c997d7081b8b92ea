/*
 * Tests how a window's controls are repositioned when it is resized, what size limits it reports,
 * how a saved rectangle reopens it, and how that rectangle is written to and read from a settings
 * file. Each test gets a fresh window loaded from the test descriptions, a scripted backend and a
 * temporary folder that the preferences environment variable points at, so every file the store
 * writes lands there. The fixture's destructor disposes of the window and fails the test if the
 * backend recorded any violations.
 */
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "MNIBLoader.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "XPhotoshopPluginsSetWindowSize.h"
#include "XPhotoshopPluginsStorageForWindowSize.h"

using namespace Wendale::TestSupport;

using namespace Windowing;

namespace
{
	class WindowResize : public ::testing::Test
	{
	protected:
		// The preferences variable is set from the temporary folder's path, so that folder must
		// already exist when this runs.
		WindowResize() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str())
		{
			SetDescriptionFolder(ANCHOR_TEST_DESCRIPTIONS);
			MNIBLoader const loader(nullptr, "AnchorWindows");
			_window = loader.GetWindow("Panes");
		}
		~WindowResize() override
		{
			DisposeWindow(_window);
			// Checked after disposing, so the check also covers the disposal itself.
			EXPECT_TRUE(Violations().empty()) << ::testing::PrintToString(Violations());
			SetDescriptionFolder("");
		}

		// Returns a control's rectangle as left, top, right, bottom for easy comparison.
		std::vector<int> Bounds(int id) const
		{
			Rect const& r = FindControl(_window, id)->bounds;
			return {r.left, r.top, r.right, r.bottom};
		}
		std::vector<int> Content() const
		{
			Rect r;
			GetWindowBounds(_window, kWindowGlobalPortRgn, &r);
			return {r.left, r.top, r.right, r.bottom};
		}
		// Reads the whole settings file as text, so the tests can compare its exact format.
		std::string FileText() const
		{
			std::ifstream file(FilePath());
			std::stringstream text;
			text << file.rdbuf();
			return text.str();
		}
		std::string FilePath() const
		{
			return _settings.GetPath() + "/Wendale V2/Testfilter V2/Testfilter V2 WindowSize";
		}

		ScriptedBackend _backend;
		ScopedTemporaryFolder _settings;
		// Declared after _settings because member initialisation follows declaration order and
		// this member's constructor reads _settings' path.
		ScopedEnvironmentVariable _preferences;
		// Tests may replace or clear this, and the destructor disposes of whatever it holds at
		// that point.
		WindowRef _window = nullptr;
	};

	typedef XPhotoshopPluginsStorageForWindowSize Store;
}

// The window is described at 480x500, so growing it to 580x560 adds 100 to the width and 60 to the
// height; each expected rectangle below is the described one moved by all or half of that growth.
TEST_F(WindowResize, ControlsFollowTheirFlagsAndPanesRestoreExactly)
{
	XPhotoshopPluginsSetWindowSize size(_window, 480, 500, 1000, 800);
	size.AddControl(3, 0xC003);
	size.AddControl(13, 0xE003);
	size.AddControl(20, 0);
	size.AddControl(FindControl(_window, 1), 8);
	// An unknown id is accepted without error or effect.
	size.AddControl(77, 8); // no such control: silently not anchored

	SizeWindow(_window, 580, 560, true);
	size.OnSize();
	EXPECT_EQ((std::vector<int>{10, 10, 285, 360}), Bounds(3)); // widened by half the growth
	EXPECT_EQ((std::vector<int>{295, 10, 570, 360}), Bounds(13)); // left by 50, right by 100
	EXPECT_EQ((std::vector<int>{250, 350, 330, 370}), Bounds(20)); // centred: +50, +30
	EXPECT_EQ((std::vector<int>{440, 520, 520, 540}), Bounds(1)); // +50, +60

	// Going back to the described size must give the original bounds exactly, with no rounding
	// drift left over.
	SizeWindow(_window, 480, 500, true);
	size.OnSize();
	EXPECT_EQ((std::vector<int>{10, 10, 235, 300}), Bounds(3));
	EXPECT_EQ((std::vector<int>{245, 10, 470, 300}), Bounds(13));
	EXPECT_EQ((std::vector<int>{200, 320, 280, 340}), Bounds(20));
	EXPECT_EQ((std::vector<int>{390, 460, 470, 480}), Bounds(1));

	// Odd widths: 481 to 580 moves by 290 − 240 = 50.
	SizeWindow(_window, 481, 500, true);
	// Offsets come from the total growth from the described width, not from each step: halving
	// step by step would give 0 and then 49, but the control moves by 50.
	size.OnSize();
	Rect const before = FindControl(_window, 20)->bounds;
	SizeWindow(_window, 580, 500, true);
	size.OnSize();
	EXPECT_EQ(before.left + 50, FindControl(_window, 20)->bounds.left);
}

// Limits below the window's described 480x500 are raised to it, and a maximum below the minimum is
// raised to the minimum, giving 600x500 for both.
TEST_F(WindowResize, LimitsRiseToTheDescribedSizeAndTheMinimumWins)
{
	long minimumWidth, minimumHeight, maximumWidth, maximumHeight;
	XPhotoshopPluginsSetWindowSize(_window, 450, 450, 1000, 800)
		.GetMinMaxWindowSize(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
	EXPECT_EQ((std::vector<long>{480, 500, 1000, 800}),
			  (std::vector<long>{minimumWidth, minimumHeight, maximumWidth, maximumHeight}));
	XPhotoshopPluginsSetWindowSize(_window, 600, 450, 550, 400)
		.GetMinMaxWindowSize(minimumWidth, minimumHeight, maximumWidth, maximumHeight);
	EXPECT_EQ((std::vector<long>{600, 500, 600, 500}),
			  (std::vector<long>{minimumWidth, minimumHeight, maximumWidth, maximumHeight}));
}

TEST_F(WindowResize, TheStoredRectangleReopensTheWindowWithinItsLimits)
{
	// Fields are in StoreRectangle's order (top, bottom, left, right), while content is in
	// Content()'s order.
	struct Case
	{
		char const* what;
		int top, bottom, left, right;
		std::vector<int> content; // left, top, right, bottom
	} const cases[] = {
		{"as stored", 120, 720, 200, 900, {200, 120, 900, 720}},
		{"above the screen", -20, 580, 200, 900, {200, 0, 900, 600}},
		{"too narrow", 100, 600, 200, 500, {200, 100, 680, 600}},
		{"too wide and tall", 100, 1100, 0, 1200, {0, 100, 1000, 900}},
		{"off every screen", 100, 700, 5000, 5600, {100, 50, 700, 650}},
	};
	for (Case const& c : cases)
	{
		// Each case starts from the described place, size and control layout, so what one case did
		// cannot affect the next.
		MoveWindow(_window, 100, 50, true);
		SizeWindow(_window, 480, 500, true);
		MoveControl(FindControl(_window, 13), 245, 10);
		SizeControl(FindControl(_window, 13), 225, 290);
		XPhotoshopPluginsSetWindowSize size(_window, 480, 500, 1000, 800);
		size.AddControl(13, 0xE003);
		// The store is a shared instance, so this stored rectangle is what SetWindowStartSize
		// reads.
		Store::GetInstance()->StoreRectangle(c.top, c.bottom, c.left, c.right);
		EXPECT_TRUE(size.SetWindowStartSize());
		EXPECT_EQ(c.content, Content()) << c.what;
		// The controls are laid out for the new size.
		EXPECT_EQ(c.content[2] - c.content[0] - 10, FindControl(_window, 13)->bounds.right) << c.what;
	}
	// Nothing stored: the window keeps its described place and size.
	MoveWindow(_window, 100, 50, true);
	SizeWindow(_window, 480, 500, true);
	Store::GetInstance()->StoreRectangle(0, 0, 0, 0);
	XPhotoshopPluginsSetWindowSize(_window, 480, 500, 1000, 800).SetWindowStartSize();
	EXPECT_EQ((std::vector<int>{100, 50, 580, 550}), Content());
}

// SaveWindowSize returns 0 and writes one key:value line per edge, in the order top, bottom, left,
// right: a 700x600 window at 200,120 gives 120, 720, 200 and 900.
TEST_F(WindowResize, TheFileHoldsOneRectangleWrittenAtOnce)
{
	MoveWindow(_window, 200, 120, true);
	SizeWindow(_window, 700, 600, true);
	XPhotoshopPluginsSetWindowSize size(_window, 480, 500, 1000, 800);
	EXPECT_EQ(0, size.SaveWindowSize());
	EXPECT_EQ("0:120\n1:720\n2:200\n3:900\n", FileText());

	// Manufacture builds a new store from the file, so these values prove the file reads back.
	boost::shared_ptr<Store> const reread = Store::Manufacture();
	EXPECT_EQ(120, reread->GetStoredValueFor(Store::kTop));
	EXPECT_EQ(900, reread->GetStoredValueFor(Store::kRight));
}

// A value that is not a number, text with no key lines, and a file holding only one key all read
// as zeros for every edge, and the next save replaces the whole file.
TEST_F(WindowResize, ADamagedFileReadsAsAbsentAndIsOverwritten)
{
	char const* const damaged[] = {"0:120\n1:seven\n2:200\n3:900\n", "garbage\x01\x02", "0:120\n"};
	for (char const* text : damaged)
	{
		{
			// Storing a rectangle first creates the settings folders, so the damaged text can then
			// be written over the file.
			XPhotoshopPluginsStorageForWindowSize::Manufacture()->StoreRectangle(1, 2, 3, 4); // makes the folders
			std::ofstream(FilePath(), std::ios::trunc) << text;
		}
		boost::shared_ptr<Store> const store = Store::Manufacture();
		for (Store::XWindowSizeIdentifier key : {Store::kTop, Store::kBottom, Store::kLeft, Store::kRight})
			EXPECT_EQ(0, store->GetStoredValueFor(key)) << text;
		store->StoreRectangle(10, 20, 30, 40);
		EXPECT_EQ("0:10\n1:20\n2:30\n3:40\n", FileText());
	}
}

// A file named like the settings folder stops the directory from being created; the save still
// returns 0 and does not throw.
TEST_F(WindowResize, AFailedSaveIsIgnored)
{
	// The product's settings folder cannot be made: a file is in the way.
	mkdir((_settings.GetPath() + "/Wendale V2").c_str(), 0755);
	std::ofstream(_settings.GetPath() + "/Wendale V2/Testfilter V2") << "in the way";
	XPhotoshopPluginsSetWindowSize size(_window, 480, 500, 1000, 800);
	EXPECT_NO_THROW(EXPECT_EQ(0, size.SaveWindowSize()));
	// A window that is gone saves nothing.
	XPhotoshopPluginsSetWindowSize closed(_window, 480, 500, 1000, 800);
	// After disposing, SaveWindowSize on the closed window must still return 0 and cause no
	// backend violations.
	DisposeWindow(_window);
	EXPECT_EQ(0, closed.SaveWindowSize());
	EXPECT_TRUE(Violations().empty());
	_window = nullptr;
	// A new window is loaded so the fixture's destructor has a live window to dispose of.
	MNIBLoader const loader(nullptr, "AnchorWindows");
	_window = loader.GetWindow("Panes");
}
