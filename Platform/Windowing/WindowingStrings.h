#pragma once

#include <string>

#include "WindowingModel.h"

// The string forms of the toolbox calls, on UTF-8 texts: CarbonStrings.cpp
// turns the CFStrings of each module into these, so that no CFString crosses
// into the shared windowing state.

namespace Windowing
{
	OSStatus SetControlText(ControlRef control, std::string const& text);
	OSStatus GetControlText(ControlRef control, std::string& text);
	OSStatus SetControlTitle(ControlRef control, std::string const& title);
	OSStatus SetWindowTitle(WindowRef window, std::string const& title);
	// Inserts after the 1-based item (0: at the top).
	OSStatus InsertMenuItem(MenuRef menu, std::string const& text, MenuItemIndex after);
	OSStatus CopyMenuItem(MenuRef menu, MenuItemIndex item, std::string& text);
	OSStatus CreateWindowFromDescription(OpaqueIBNibRef const& nib, std::string const& name, WindowRef* window);
	OSStatus MakeAlert(Alert const& alert, DialogRef* dialog);
}
