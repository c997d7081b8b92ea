#pragma once

// A filter dialog on the on-screen backend under Qt's offscreen platform, as a
// person uses it: waiting for the window, grabbing it, dragging a slider.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "QtBackend.h"
#include "WindowingCore.h"
#include "XPSProxy.h"

namespace OnScreenDialog
{
	// The offscreen platform and the Qt backend, and the artefacts folder.
	inline void Install(std::string const& artefacts)
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 0);
		Windowing::QtBackend::Install();
		std::filesystem::create_directories(artefacts);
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

	// Drags the slider's handle with the mouse to a point of its groove.
	inline void DragSlider(QSlider* slider, double fraction)
	{
		int const from =
			QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), slider->value(), slider->width());
		QPoint const start(from, slider->height() / 2);
		QPoint const to(static_cast<int>(slider->width() * fraction), slider->height() / 2);
		QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
		for (int k = 1; k <= 4; ++k)
		{
			QPoint const at = start + (to - start) * k / 4;
			QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
							 Qt::NoModifier);
			QApplication::sendEvent(slider, &move);
		}
		QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
	}

	// Runs the person's part once the named window shows (polled from the
	// modal loop's events). The function must outlive the run.
	inline void WhenShown(std::function<void()>& poll, char const* window, std::function<void()> person)
	{
		poll = [&poll, window, person] {
			WindowRef const shown = Windowing::FindWindow(window);
			if (shown == nullptr || !shown->visible)
				QTimer::singleShot(20, poll);
			else
				person();
		};
		QTimer::singleShot(20, poll);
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
