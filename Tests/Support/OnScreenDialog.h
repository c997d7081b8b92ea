// Dialog tests on the on-screen backend under Qt's offscreen platform: the
// backend for a test suite, a person's part that starts once the dialog's
// window shows, and a slider dragged with the mouse.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "QtBackend.h"
#include "WindowingCore.h"

namespace OnScreenDialog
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
}
