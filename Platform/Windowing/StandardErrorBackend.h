#pragma once

#include <set>

#include "WindowingCore.h"

namespace Windowing
{
	// Shows windows and alerts as text on standard error, for runs without a
	// window: a modal window's texts (static and edit texts, in the order of its
	// description), then Escape's button where it has one, else Return's; an
	// alert as "title: message", answered with its cancel button where it has
	// one (a question reads as No), else its default button. A loop that the
	// button does not end is ended. A notice is not written while notices are
	// quiet (SetNoticesQuiet).
	class StandardErrorBackend : public Backend
	{
	public:
		bool Pump(WindowRef window) override;
		DialogItemIndex RunAlert(Alert const& alert) override;
		void WindowDisposed(WindowRef window) override;

	private:
		std::set<WindowRef> _presented;
	};
}
