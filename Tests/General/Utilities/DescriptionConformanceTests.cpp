// Every window description the bundles carry against the window names, control
// numbers and commands the dialogs' code binds to. Layout and captions are free;
// a bound number or command that goes missing would otherwise fail silently
// (anchoring passes over unknown numbers) or only when a person clicks.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowingCore.h"

using namespace Windowing;

namespace
{
	// One control a dialog binds: its number under the 'WNDL' signature and the control kinds the
	// dialog's code can work with.
	struct BoundControl
	{
		SInt32 id;
		std::set<OSType> kinds;
	};

	// The file is the description's file name without ".wdesc.xml"; window must match a window's
	// name in that file exactly.
	struct BoundWindow
	{
		std::string file;
		std::string window;
		std::vector<BoundControl> controls;
		std::vector<std::string> commands; // each sent by some button of the window
	};

	// Any of these kinds counts as a text, since the dialogs only set and read a text's contents.
	std::set<OSType> const kTexts = {kControlKindStaticText, kControlKindHIStaticTextBox, kControlKindEditUnicodeText};

	std::vector<BoundWindow> const& BoundWindows()
	{
		// Built once on first call; each entry pairs a description file and window with the
		// numbers and four-character commands that window's dialog code uses.
		static std::vector<BoundWindow> const windows = {
			{"General", "About", {{3, kTexts}, {6, kTexts}}, {"OK  ", "WEBL", "USEG"}},
			{"General", "ErrorReport", {{3, kTexts}}, {"PRIV", "SEND", "DONT"}},
			{"Kestrane V2",
			 "Kestrane V2",
			 {{3, {kControlKindUserPane}},
			  {13, {kControlKindUserPane}},
			  {4, kTexts},
			  {7, kTexts},
			  {11, {kControlKindSlider}},
			  {12, {kControlKindSlider}},
			  {16, kTexts},
			  {17, kTexts},
			  {18, {kControlKindLittleArrows}},
			  {19, {kControlKindLittleArrows}},
			  {152, {kControlKindCheckBox}},
			  {153, {kControlKindRadioButton}},
			  {154, {kControlKindRadioButton}},
			  {160, kTexts},
			  {200, kTexts},
			  {201, kTexts},
			  {203, {kControlKindPopupButton}},
			  {205, {kControlKindPopupButton}},
			  {206, {kControlKindPopupButton}},
			  {208, kTexts}},
			 {"OK  ", "CANC", "ZIN ", "ZOUT", "CALC"}},
		};
		return windows;
	}

	// Packs the first four characters big-endian into a four-character code, so "OK  " becomes
	// 0x4F4B2020; commands shorter than four must be padded with spaces, as in "OK  " and "ZIN ".
	OSType Code(std::string const& text)
	{
		return (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) |
			   (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16) |
			   (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) |
			   static_cast<OSType>(static_cast<unsigned char>(text[3]));
	}

	// Walks the whole shipped tree recursively, so descriptions in subfolders count too; the walk
	// order is unspecified, so callers key by name.
	std::vector<std::filesystem::path> ShippedDescriptions()
	{
		std::vector<std::filesystem::path> files;
		for (auto const& entry : std::filesystem::recursive_directory_iterator(SHIPPED_DESCRIPTIONS_ROOT))
			if (entry.path().string().size() > 11 &&
				entry.path().string().compare(entry.path().string().size() - 10, 10, ".wdesc.xml") == 0)
				files.push_back(entry.path());
		return files;
	}
}

// Loads every shipped description under its name, then checks each bound window: the window
// exists, each bound number is a control of an accepted kind, each command has a push button, and
// the Return and Escape buttons are real push buttons.
TEST(WindowDescriptions, EveryShippedDescriptionCarriesWhatTheDialogsBind)
{
	std::map<std::string, OpaqueIBNibRef> loaded;
	for (std::filesystem::path const& file : ShippedDescriptions())
	{
		// Drops the ten-character suffix, so "General.wdesc.xml" is keyed as "General".
		std::string const name = file.filename().string().substr(0, file.filename().string().size() - 10);
		std::string message;
		// loaded[name] default-constructs the entry, which LoadDescriptions then fills; a load
		// failure stops the test with the loader's message.
		ASSERT_EQ(noErr, LoadDescriptions(file.string(), loaded[name], message)) << message;
	}
	// Guards the tree root: if no General description is found, the root is wrong, and every later
	// check would be meaningless.
	ASSERT_TRUE(loaded.count("General"));
	for (BoundWindow const& bound : BoundWindows())
	{
		ASSERT_TRUE(loaded.count(bound.file)) << bound.file;
		std::vector<WindowDescription> const& windows = loaded[bound.file].windows;
		auto const window = std::find_if(windows.begin(), windows.end(),
										 [&bound](WindowDescription const& w) { return w.name == bound.window; });
		ASSERT_NE(windows.end(), window) << bound.file << ": " << bound.window;
		// Only controls that carry an ID with the 'WNDL' signature are matched, so a control with
		// the right number but another signature still counts as missing.
		auto control = [&window](SInt32 id) -> ControlDescription const* {
			for (ControlDescription const& c : window->controls)
				if (c.hasID && c.id.id == id && c.id.signature == MakeFourCharCode("WNDL"))
					return &c;
			return nullptr;
		};
		for (BoundControl const& c : bound.controls)
		{
			ControlDescription const* const found = control(c.id);
			ASSERT_NE(nullptr, found) << bound.window << " control " << c.id;
			// Reported only as an expectation, so every mismatched control in the window shows up
			// in one run.
			EXPECT_TRUE(c.kinds.count(found->kind)) << bound.window << " control " << c.id;
		}
		for (std::string const& command : bound.commands)
			EXPECT_TRUE(std::any_of(window->controls.begin(), window->controls.end(),
									[&command](ControlDescription const& c) {
										// A command counts only when a push button sends it;
										// another kind of control sending the same code does not
										// satisfy it.
										return c.kind == kControlKindPushButton && c.command == Code(command);
									}))
				<< bound.window << " has no button for '" << command << "'";
		// Return and Escape press buttons that exist.
		for (SInt32 key : {window->defaultButton, window->cancelButton})
			if (key != 0)
			{
				// Zero means the window names no default or cancel button; any other value must
				// resolve through the same lookup as bound controls.
				ASSERT_NE(nullptr, control(key)) << bound.window;
				EXPECT_EQ(kControlKindPushButton, control(key)->kind) << bound.window;
			}
	}
}

// The dialogs only ever write their value boxes, so no shipped window offers
// a box a person could type into and see ignored: values show as texts.
TEST(WindowDescriptions, ValuesShowInTextsThatTakeNoTyping)
{
	// Each file is loaded into a fresh local description, so nothing carries over between files.
	for (std::filesystem::path const& file : ShippedDescriptions())
	{
		OpaqueIBNibRef loaded;
		std::string message;
		ASSERT_EQ(noErr, LoadDescriptions(file.string(), loaded, message)) << message;
		for (WindowDescription const& window : loaded.windows)
			for (ControlDescription const& control : window.controls)
				EXPECT_NE(kControlKindEditUnicodeText, control.kind) << window.name << " control " << control.id.id;
	}
}
