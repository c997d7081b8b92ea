/*
 * Prints each modal window's visible texts and each alert to standard error, and answers them
 * without a person. A window's first Pump prints it and closes it through Input. _presented
 * remembers the window, so a later turn of the same loop just quits that loop; WindowDisposed
 * forgets it.
 */
#include "StandardErrorBackend.h"

#include <iostream>

#include "WindowingInput.h"

namespace Windowing
{
	bool StandardErrorBackend::Pump(WindowRef window)
	{
		// A second turn means that Close did not end the loop.
		if (!_presented.insert(window).second)
		{
			QuitAppModalLoopForWindow(window);
			return true;
		}
		std::string texts;
		for (auto const& control : window->controls)
		{
			OSType const kind = control->description.kind;
			bool const isText = kind == kControlKindStaticText || kind == kControlKindHIStaticTextBox ||
								kind == kControlKindEditUnicodeText;
			if (isText && control->visible && !control->text.empty())
				texts += (texts.empty() ? "" : "\n\n") + control->text;
		}
		std::cerr << texts << std::endl;
		Input::Close(window);
		return true;
	}

	DialogItemIndex StandardErrorBackend::RunAlert(Alert const& alert)
	{
		if (NoticesQuiet() && alert.type != kAlertStopAlert && alert.cancelButton == 0)
			return alert.defaultButton;
		if (!alert.title.empty())
			std::cerr << alert.title << ": ";
		std::cerr << alert.message << std::endl;
		return alert.cancelButton != 0 ? alert.cancelButton : alert.defaultButton;
	}

	void StandardErrorBackend::WindowDisposed(WindowRef window)
	{
		_presented.erase(window);
	}
}
