#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Carbon.h"

// The objects behind the toolbox's references. The core (WindowingCore.cpp)
// owns them and holds every rule; backends and tests read them, and change
// them only through the toolbox calls and the input layer (WindowingInput.h).

namespace Windowing
{
	// One control of a window description, as written in the file.
	struct ControlDescription
	{
		bool hasID = false;
		ControlID id = {MakeFourCharCode("WNDL"), 0};
		OSType kind = kControlKindStaticText;
		Rect bounds = {0, 0, 0, 0};
		std::string title;
		std::string text;
		UInt32 command = 0;
		SInt32 minimum = 0;
		SInt32 maximum = 0;
		SInt32 value = 0;
		bool autoToggle = false;
		bool visible = true;
		bool enabled = true;
		bool bold = false; // texts: shown in the bold face
		enum class Alignment { Left, Centre, Right };
		Alignment alignment = Alignment::Left; // texts: where a line sits in the bounds
		std::vector<std::string> items; // pop-up entries
	};

	struct WindowDescription
	{
		std::string name;
		std::string title;
		Rect content = {0, 0, 0, 0}; // global
		bool resizable = false;
		SInt32 defaultButton = 0; // the control numbers Return and Escape press
		SInt32 cancelButton = 0;
		std::vector<ControlDescription> controls;
	};

	// A standard alert as it was asked for, and the button that ended it.
	struct Alert
	{
		AlertType type = kAlertNoteAlert;
		std::string title; // the main text
		std::string message; // the explanation
		std::string defaultText;
		std::string cancelText; // empty: no cancel button
		DialogItemIndex defaultButton = kAlertStdAlertOKButton;
		DialogItemIndex cancelButton = 0;
		DialogItemIndex hit = 0;
	};

	struct RGB8
	{
		UInt8 red = 0;
		UInt8 green = 0;
		UInt8 blue = 0;
		bool operator==(RGB8 const& other) const
		{
			return red == other.red && green == other.green && blue == other.blue;
		}
	};

	// The colour of port area that nothing has drawn on.
	constexpr RGB8 kPortBackground = {236, 236, 236};

	// A window's content pixels, row by row.
	struct PortImage
	{
		int width = 0;
		int height = 0;
		std::vector<RGB8> pixels;
		RGB8 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
	};
}

struct OpaqueMenuRef
{
	std::vector<std::string> items;
};

struct OpaqueControlRef
{
	WindowRef window = nullptr;
	Windowing::ControlDescription description; // kind, id, command, flags
	Rect bounds = {0, 0, 0, 0}; // local
	std::string title;
	std::string text;
	SInt32 value = 0;
	SInt32 minimum = 0;
	SInt32 maximum = 0;
	bool active = true;
	bool visible = true;
	std::unique_ptr<OpaqueMenuRef> menu;
	ControlActionUPP action = nullptr;
	int drawCount = 0;
	void* backendData = nullptr;
};

struct OpaqueEventHandlerRef
{
	WindowRef window = nullptr;
	EventHandlerUPP procedure = nullptr;
	std::vector<EventTypeSpec> types;
	void* userData = nullptr;
	bool removed = false;
};

struct OpaqueWindowPtr
{
	std::string name;
	std::string title;
	Rect content = {0, 0, 0, 0}; // global
	bool resizable = false;
	bool visible = false;
	bool disposed = false;
	SInt32 defaultButton = 0;
	SInt32 cancelButton = 0;
	ControlRef focus = nullptr;
	std::vector<std::unique_ptr<OpaqueControlRef>> controls;
	std::vector<OpaqueEventHandlerRef*> handlers; // in installation order
	Windowing::PortImage surface;
	std::vector<Rect> invalidations;
	int controlsDrawn = 0; // DrawControls calls
	void* backendData = nullptr;
};

struct OpaqueEventRef
{
	UInt32 eventClass = 0;
	UInt32 eventKind = 0;
	struct Parameter
	{
		EventParamType type;
		std::vector<UInt8> bytes;
	};
	std::map<EventParamName, Parameter> parameters;
};

struct OpaqueDialogPtr
{
	Windowing::Alert alert;
};

struct OpaqueIBNibRef
{
	std::string name;
	std::vector<Windowing::WindowDescription> windows;
};
