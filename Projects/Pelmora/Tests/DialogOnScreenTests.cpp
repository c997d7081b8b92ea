// Orvane's dialog on the on-screen backend under Qt's offscreen platform, over
// the sample photograph: real widgets and real Qt events. The grabbed windows
// are kept in artefacts/ of the build folder.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "DocumentImages.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "LinkedProduct.h"
#include "QtBackend.h"
#include "ReplayOptions.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "WindowingCore.h"
#include "XPSPlugin.h"
#include "XPelmoraDialog.h"

using namespace Wendale::HostStandin;

// The leak checker of sanitizer builds: fontconfig keeps caches for the
// process's life, which it reports as leaks; they are not ours.
extern "C" __attribute__((visibility("default"))) char const* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}

namespace
{
	WindowRef Window()
	{
		return Windowing::FindWindow("Orvane V2");
	}

	QWidget* Widget(int id)
	{
		return Windowing::QtBackend::GetWidget(Windowing::FindControl(Window(), id));
	}

	XPSProxy const& AfterPane()
	{
		return dynamic_cast<XPelmoraDialog&>(XPSPlugin::GetPlugin().GetPluginDialog()).GetProxies()[0];
	}

	QImage Grab(char const* name)
	{
		QCoreApplication::processEvents();
		QImage const image =
			Windowing::QtBackend::GetWidget(Window())->grab().toImage().convertToFormat(QImage::Format_RGB888);
		image.save(QString(ARTEFACTS_DIR) + "/" + name + ".png");
		return image;
	}

	QImage PaneIn(QImage const& window, XPSProxy const& pane)
	{
		XPSProxy::XBounds const b = pane.GetBoundsInClient();
		return window.copy(b.GetLeft()[0], b.GetLeft()[1], b.GetExtents()[0], b.GetExtents()[1]);
	}

	// Drags the slider's handle with the mouse to a point of its groove.
	void DragSlider(QSlider* slider, double fraction)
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

	class OrvaneDialogOnScreen : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			setenv("QT_QPA_PLATFORM", "offscreen", 0);
			Windowing::QtBackend::Install();
			std::filesystem::create_directories(ARTEFACTS_DIR);
		}
		static void TearDownTestSuite() { Windowing::SetBackend(nullptr); }

		OrvaneDialogOnScreen()
			: preferences("WENDALE_PREFERENCES_DIR", settings.GetPath().c_str()),
			  document(Wendale::HostProgram::DocumentFromImage(Wendale::ImageIO::ReadImageFile(SAMPLE_IMAGE))),
			  original(document)
		{
			Windowing::SetDescriptionFolder(ORVANE_RESOURCES_DIR);
		}
		~OrvaneDialogOnScreen() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// The person's part starts once the dialog shows.
		void WhenShown(std::function<void()> person)
		{
			whenShown = [this, person] {
				if (Window() == nullptr || !Window()->visible)
					QTimer::singleShot(20, whenShown);
				else
					person();
			};
			QTimer::singleShot(20, whenShown);
		}

		ScopedTemporaryFolder settings;
		ScopedEnvironmentVariable preferences;
		Document document;
		Document const original;
		std::function<void()> whenShown;
	};
}

TEST_F(OrvaneDialogOnScreen, ADraggedSliderChangesTheAfterPaneAndOKFiltersAsAReplayDoes)
{
	WhenShown([&] {
		QImage const opened = PaneIn(Grab("orvane-dialog-opened"), AfterPane());
		DragSlider(static_cast<QSlider*>(Widget(XPelmoraDialog::kAmountSlider)), 0.9);
		EXPECT_GT(GetControl32BitValue(Windowing::FindControl(Window(), XPelmoraDialog::kAmountSlider)), 700);
		QImage const dragged = PaneIn(Grab("orvane-dialog-amount"), AfterPane());
		EXPECT_NE(opened, dragged);
		QTest::mouseClick(Widget(1), Qt::LeftButton);
	});
	Descriptor recorded;
	{
		HostStandin host(document, HostOptions::ForTests());
		ASSERT_EQ(kWPNoError, host.Run(*GetLinkedProduct(ORVANE_PROPERTIES)));
		EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
		ASSERT_TRUE(host.RecordedDescriptor().has_value());
		recorded = *host.RecordedDescriptor();
	}

	Document replayed = original;
	HostStandin replay(replayed, ReplayOptions(recorded));
	ASSERT_EQ(kWPNoError, replay.Run(*GetLinkedProduct(ORVANE_PROPERTIES)));
	EXPECT_FALSE(document.SamePixelsAs(original));
	EXPECT_TRUE(replayed.SamePixelsAs(document));
}
