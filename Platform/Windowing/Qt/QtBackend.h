#pragma once

#include <memory>

#include "OnScreenDisplay.h"
#include "WindowingCore.h"

class QSocketNotifier;
class QWidget;

namespace Windowing
{
	// Shows the windowing state on screen with Qt Widgets. Each window is a
	// top-level widget that paints its port surface where its user panes lie,
	// with a child widget per control placed at the control's bounds (user panes
	// have none: the port shows through them). Modal loops sleep in Qt's event
	// loop until an event or a wake of the loop (WakeModalLoop) comes; alerts
	// are message boxes. A person's clicks, slider drags, arrow presses, pop-up
	// choices, typing, mouse, moves, resizes (within the window's limits), the
	// close box, and Return and Escape where no control or open pop-up takes
	// them reach the core through the input layer.
	//
	// The Qt application object is made on first use when the process has
	// none; LC_NUMERIC stays "C" after it starts. Windows can be shown where
	// DisplayAvailable() says so.
	class QtBackend : public Backend
	{
	public:
		QtBackend();
		~QtBackend() override;
		QtBackend(QtBackend const&) = delete;
		QtBackend& operator=(QtBackend const&) = delete;

		// Installs the backend of the process (made once) as the on-screen one.
		static void Install();
		// The backend of the process, made on first use.
		static QtBackend& Instance();

		bool Pump(WindowRef window) override;
		DialogItemIndex RunAlert(Alert const& alert) override;
		void WindowCreated(WindowRef window) override;
		void WindowChanged(WindowRef window) override;
		void WindowDisposed(WindowRef window) override;
		void ControlChanged(ControlRef control) override;
		void PortDamaged(WindowRef window, Rect const& area) override;
		void CursorChanged(ThemeCursor cursor) override;
		void LoopStarted(WindowRef window) override;
		void LoopQuit(WindowRef window) override;
		std::vector<Rect> Screens() const override;

		// The window's top-level widget, or null.
		static QWidget* GetWidget(WindowRef window);
		// The control's widget, or null (user panes).
		static QWidget* GetWidget(ControlRef control);

	private:
		std::unique_ptr<QSocketNotifier> _wakes; // the modal loops' wake pipe
	};
}
