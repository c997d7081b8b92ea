/*
 * Reads window descriptions from an XML file with TinyXML into an OpaqueIBNibRef. LoadDescriptions
 * checks the document and its root, then ReadWindow and ReadControl turn each element into a
 * description and validate it as they go. A validation failure throws DescriptionError through
 * Fail. LoadDescriptions catches it and turns it into the message and errDescriptionNotFound. The
 * nib's windows are replaced only when the whole file reads.
 */
#include <algorithm>
#include <cstdlib>
#include <set>
#include <tinyxml.h>

#include "WindowingState.h"

// Window descriptions: XML files of our own format.
//
// <descriptions>
//   <window name="About" title="About" left="200" top="120" width="440" height="300"
//           resizable="0" default="1" cancel="2">
//     <control id="1" kind="push" l="340" t="260" r="420" b="280" title="OK" command="OK  "/>
//     <control kind="popb" ...><item>First</item><item>Second</item></control>
//   </window>
// </descriptions>
//
// Window: name (required, unique), title, content origin (global) and size,
// resizable, the control numbers Return (default) and Escape (cancel) press.
// Control: id (optional; numbers are unique in a window), sig (default
// "WNDL"), kind (push chbx rdio slid larr popb stxt stbx eutx upan grpb sepa),
// l t r b in content coordinates (right and bottom exclusive, not empty),
// title, text, command (exactly four characters), min max value, autotoggle,
// visible, enabled, bold, align (left, centre or right; texts).

namespace Windowing
{
	namespace
	{
		// Carries the validation message from Fail up to the catch in LoadDescriptions.
		struct DescriptionError
		{
			std::string message;
		};

		[[noreturn]] void Fail(std::string const& message)
		{
			throw DescriptionError{message};
		}

		// Packs exactly four characters into an OSType with the first character in the high byte:
		// "abcd" gives 'a'<<24 | 'b'<<16 | 'c'<<8 | 'd'. Each char goes through unsigned char
		// first, so a byte above 127 does not sign-extend into the higher bytes.
		OSType FourCharacters(std::string const& text, char const* what)
		{
			if (text.size() != 4)
				Fail(std::string(what) + " \"" + text + "\" is not four characters");
			return (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) |
				   (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16) |
				   (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) |
				   static_cast<OSType>(static_cast<unsigned char>(text[3]));
		}

		// An absent attribute gives the fallback; a present but empty one gives the empty string.
		std::string Text(TiXmlElement const& element, char const* name, std::string const& otherwise = "")
		{
			char const* const value = element.Attribute(name);
			return value != nullptr ? value : otherwise;
		}

		// Accepts only a whole decimal number in the SInt16 range: "12" gives 12, while "", "12px"
		// and "40000" fail. strtol skips leading spaces, so " 12" passes. An absent attribute
		// returns the fallback without any range check.
		int Number(TiXmlElement const& element, char const* name, int otherwise)
		{
			char const* const value = element.Attribute(name);
			if (value == nullptr)
				return otherwise;
			char* end = nullptr;
			long const number = std::strtol(value, &end, 10);
			if (end == value || *end != '\0' || number < -32768 || number > 32767)
				Fail(std::string("attribute ") + name + "=\"" + value + "\" is not a 16-bit number");
			return static_cast<int>(number);
		}

		// Flags are numbers, and any nonzero value is true: "2" reads as true, and "yes" fails in
		// Number.
		bool Flag(TiXmlElement const& element, char const* name, bool otherwise)
		{
			return Number(element, name, otherwise ? 1 : 0) != 0;
		}

		// The twelve kinds a description may name; ReadControl rejects any other four characters.
		bool KnownKind(OSType kind)
		{
			static OSType const kinds[] = {
				kControlKindPushButton, kControlKindCheckBox,        kControlKindRadioButton,
				kControlKindSlider,     kControlKindLittleArrows,    kControlKindPopupButton,
				kControlKindStaticText, kControlKindHIStaticTextBox, kControlKindEditUnicodeText,
				kControlKindUserPane,   kControlKindGroupBox,        kControlKindSeparator};
			return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
		}

		ControlDescription ReadControl(TiXmlElement const& element)
		{
			ControlDescription control;
			// The signature is read only alongside an id, so a sig on a control without an id is
			// ignored.
			if (element.Attribute("id") != nullptr)
			{
				control.hasID = true;
				control.id.id = Number(element, "id", 0);
				control.id.signature = FourCharacters(Text(element, "sig", "WNDL"), "signature");
			}
			// An absent kind reads as the empty string, so it fails the four-character check
			// before the known-kind check.
			control.kind = FourCharacters(Text(element, "kind"), "kind");
			if (!KnownKind(control.kind))
				Fail("unknown control kind \"" + Text(element, "kind") + "\"");
			// Number already limits each value to 16 bits, so these casts keep the value
			// unchanged.
			control.bounds.left = static_cast<SInt16>(Number(element, "l", 0));
			control.bounds.top = static_cast<SInt16>(Number(element, "t", 0));
			control.bounds.right = static_cast<SInt16>(Number(element, "r", 0));
			control.bounds.bottom = static_cast<SInt16>(Number(element, "b", 0));
			// Right and bottom are exclusive: l=10 r=10 is empty and fails, while l=10 r=11 is one
			// pixel wide.
			if (control.bounds.right <= control.bounds.left || control.bounds.bottom <= control.bounds.top)
				Fail("a control of kind \"" + Text(element, "kind") + "\" has an empty rectangle");
			control.title = Text(element, "title");
			control.text = Text(element, "text");
			// Without the attribute, command keeps the default that ControlDescription gives it.
			if (element.Attribute("command") != nullptr)
				control.command = FourCharacters(Text(element, "command"), "command");
			// An empty <item/> has no text, and it becomes an empty entry so the item count still
			// matches.
			for (TiXmlElement const* item = element.FirstChildElement("item"); item != nullptr;
				 item = item->NextSiblingElement("item"))
				control.items.push_back(item->GetText() != nullptr ? item->GetText() : "");
			// Pop-up defaults count from 1. With three items they are min 1, max 3 and value 1;
			// with no items, max is 0 and value is 0. Other kinds default to 0..1 with value 0.
			// Nothing here checks the value against the range.
			bool const popup = control.kind == kControlKindPopupButton;
			control.minimum = Number(element, "min", popup ? 1 : 0);
			control.maximum = Number(element, "max", popup ? static_cast<int>(control.items.size()) : 1);
			control.value = Number(element, "value", popup && !control.items.empty() ? 1 : 0);
			control.autoToggle = Flag(element, "autotoggle", false);
			control.visible = Flag(element, "visible", true);
			control.enabled = Flag(element, "enabled", true);
			control.bold = Flag(element, "bold", false);
			// An absent align means left; any word other than left, centre and right fails.
			std::string const align = Text(element, "align", "left");
			if (align == "centre")
				control.alignment = ControlDescription::Alignment::Centre;
			else if (align == "right")
				control.alignment = ControlDescription::Alignment::Right;
			else if (align != "left")
				Fail("unknown alignment \"" + align + "\"");
			return control;
		}

		WindowDescription ReadWindow(TiXmlElement const& element)
		{
			WindowDescription window;
			window.name = Text(element, "name");
			// An empty name attribute fails just like an absent one.
			if (window.name.empty())
				Fail("a window has no name");
			// Without a title, the window's name is shown.
			window.title = Text(element, "title", window.name);
			int const left = Number(element, "left", 100);
			int const top = Number(element, "top", 100);
			int const width = Number(element, "width", 0);
			int const height = Number(element, "height", 0);
			// The origin defaults to 100,100, but width and height must be given and positive. The
			// sums keep right and bottom within SInt16: left=32000 with width=800 gives 32800 and
			// fails.
			if (width <= 0 || height <= 0 || left + width > 32767 || top + height > 32767)
				Fail("window \"" + window.name + "\" has no valid size");
			// Rect is top, left, bottom, right: left 200 with width 440 gives right 640, and top
			// 120 with height 300 gives bottom 420.
			window.content = Rect{static_cast<SInt16>(top), static_cast<SInt16>(left),
								  static_cast<SInt16>(top + height), static_cast<SInt16>(left + width)};
			window.resizable = Flag(element, "resizable", false);
			window.defaultButton = Number(element, "default", 0);
			window.cancelButton = Number(element, "cancel", 0);
			// Duplicates are judged on the signature and number together, so one number under two
			// signatures passes this check.
			std::set<std::pair<OSType, SInt32>> ids;
			for (TiXmlElement const* control = element.FirstChildElement("control"); control != nullptr;
				 control = control->NextSiblingElement("control"))
			{
				window.controls.push_back(ReadControl(*control));
				ControlDescription const& made = window.controls.back();
				// Controls without an id are not checked for duplicates.
				if (made.hasID && !ids.insert({made.id.signature, made.id.id}).second)
					Fail("window \"" + window.name + "\" has two controls numbered " + std::to_string(made.id.id));
			}
			return window;
		}
	}

	OSStatus LoadDescriptions(std::string const& path, OpaqueIBNibRef& nib, std::string& message)
	{
		TiXmlDocument document(path.c_str());
		// A missing or unreadable file and malformed XML both return errDescriptionNotFound; only
		// the message tells them apart.
		if (!document.LoadFile())
		{
			message = path + ": " +
					  (document.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE
						   ? std::string("cannot be read")
						   : std::string("not well-formed XML: ") + document.ErrorDesc());
			return errDescriptionNotFound;
		}
		TiXmlElement const* const root = document.RootElement();
		if (root == nullptr || root->ValueStr() != "descriptions")
		{
			message = path + ": the root element is not <descriptions>";
			return errDescriptionNotFound;
		}
		try
		{
			// Windows collect in a local vector, so a failure part way through leaves nib as it
			// was.
			std::vector<WindowDescription> windows;
			for (TiXmlElement const* window = root->FirstChildElement("window"); window != nullptr;
				 window = window->NextSiblingElement("window"))
			{
				windows.push_back(ReadWindow(*window));
				// Compares the newest window with each earlier one, so every pair of names is
				// checked once as the file is read.
				for (size_t i = 0; i + 1 < windows.size(); ++i)
					if (windows[i].name == windows.back().name)
						Fail("two windows are named \"" + windows.back().name + "\"");
			}
			nib.windows = std::move(windows);
			return noErr;
		}
		catch (DescriptionError const& error)
		{
			message = path + ": " + error.message;
			return errDescriptionNotFound;
		}
	}
}
