#pragma once

// Filter dialogs on the on-screen backend under Qt's offscreen platform, as a
// person uses them: the backend for a test suite, the person's part started once
// the dialog's window shows, grabs of the window, a slider dragged with the mouse.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "QtBackend.h"
#include "WindowingCore.h"
#include "XPSProxy.h"

namespace Wendale::TestSupport
{
	// The on-screen backend (offscreen unless the environment names a
	// platform); grabs go to the artefacts folder.
	inline void InstallBackend(std::string const& artefacts)
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 0);
		Windowing::QtBackend::Install();
		std::filesystem::create_directories(artefacts);
	}

	inline void RemoveBackend()
	{
		Windowing::SetBackend(nullptr);
	}

	// The photograph a dialog opens over: the one WENDALE_DIALOG_PHOTOGRAPH names
	// (scripts/dialog-screenshots.sh sets it), else the test's own.
	inline std::string Photograph(std::string const& otherwise)
	{
		char const* const chosen = std::getenv("WENDALE_DIALOG_PHOTOGRAPH");
		return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : otherwise;
	}

	// Calls person from the event loop once the window of that name shows.
	inline void WhenShown(std::string const& window, std::function<void()> person)
	{
		QTimer::singleShot(20, [window, person] {
			WindowRef const shown = Windowing::FindWindow(window);
			if (shown == nullptr || !shown->visible)
				WhenShown(window, person);
			else
				person();
		});
	}

	inline QWidget* Widget(WindowRef window, int id)
	{
		return Windowing::QtBackend::GetWidget(Windowing::FindControl(window, id));
	}

	// The window as shown, also saved as a PNG.
	inline QImage Grab(WindowRef window, std::string const& path)
	{
		QCoreApplication::processEvents();
		QImage const image =
			Windowing::QtBackend::GetWidget(window)->grab().toImage().convertToFormat(QImage::Format_RGB888);
		image.save(QString::fromStdString(path));
		return image;
	}

	inline QImage PaneIn(QImage const& window, XPSProxy const& pane)
	{
		XPSProxy::XBounds const b = pane.GetBoundsInClient();
		return window.copy(b.GetLeft()[0], b.GetLeft()[1], b.GetExtents()[0], b.GetExtents()[1]);
	}

	// Drags the slider's handle with the mouse from its place to a point of its groove.
	inline void DragSlider(QSlider* slider, double fraction)
	{
		auto at = [slider](double f) {
			return QPoint(std::clamp(static_cast<int>(slider->width() * f), 4, slider->width() - 4),
						  slider->height() / 2);
		};
		QPoint const from = at(double(slider->value() - slider->minimum()) / (slider->maximum() - slider->minimum()));
		QPoint const to = at(fraction);
		QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
		for (int k = 1; k <= 4; ++k)
		{
			QPoint const point = from + (to - from) * k / 4;
			QMouseEvent move(QEvent::MouseMove, point, slider->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
							 Qt::NoModifier);
			QApplication::sendEvent(slider, &move);
		}
		QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
	}

	// The same for callers that keep the poll themselves (it must outlive the run).
	inline void WhenShown(std::function<void()>& poll, char const* window, std::function<void()> person)
	{
		poll = [window, person] { WhenShown(std::string(window), person); };
		poll();
	}

	// The person's part of a run: grabs the window, drags the slider to the
	// fraction of its groove, expects the slider past the fraction's position
	// less 10% and the pane (the dialog's pane vector index) to show another
	// picture, then presses OK. The grabs are saved as <prefix>-opened.png and
	// <prefix>-dragged.png.
	inline std::function<void()> DragThenOK(char const* window, int slider, double fraction, std::size_t pane,
											std::function<XPSProxy const&(std::size_t)> panes,
											std::string const& prefix)
	{
		return [=] {
			WindowRef const shown = Windowing::FindWindow(window);
			QImage const opened = PaneIn(Grab(shown, prefix + "-opened.png"), panes(pane));
			DragSlider(static_cast<QSlider*>(Widget(shown, slider)), fraction);
			EXPECT_GT(GetControl32BitValue(Windowing::FindControl(shown, slider)),
					  static_cast<SInt32>((fraction - 0.1) * 1000));
			EXPECT_NE(opened, PaneIn(Grab(shown, prefix + "-dragged.png"), panes(pane)));
			QTest::mouseClick(Widget(shown, 1), Qt::LeftButton);
		};
	}
}
