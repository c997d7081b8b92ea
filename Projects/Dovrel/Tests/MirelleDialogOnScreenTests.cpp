// Mirelle's dialog on the on-screen backend under Qt's offscreen platform,
// over the sample photograph: real widgets and real Qt events. The grabs are
// kept in artefacts/ of the build folder.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "MirelleTestSupport.h"
#include "QtBackend.h"
#include "WindowingCore.h"
#include "XDovrelDialog.h"

using namespace Wendale::HostStandin;
using namespace MirelleTest;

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
		return Windowing::FindWindow("Mirelle V2");
	}

	QWidget* Widget(int id)
	{
		return Windowing::QtBackend::GetWidget(Windowing::FindControl(Window(), id));
	}

	// The window as drawn, and the part of it inside a control.
	QImage Grab(char const* name, int id)
	{
		QCoreApplication::processEvents();
		QImage const image =
			Windowing::QtBackend::GetWidget(Window())->grab().toImage().convertToFormat(QImage::Format_RGB888);
		image.save(QString(ARTEFACTS_DIR) + "/" + name + ".png");
		Rect const bounds = Windowing::FindControl(Window(), id)->bounds;
		return image.copy(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
	}

	// Drags the slider's handle with the mouse from its place to a point of its groove.
	void DragSlider(QSlider* slider, double fraction)
	{
		double const at = double(slider->value() - slider->minimum()) / (slider->maximum() - slider->minimum());
		QPoint const from(static_cast<int>(slider->width() * at), slider->height() / 2);
		QPoint const to(static_cast<int>(slider->width() * fraction), slider->height() / 2);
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

	class MirelleDialogOnScreen : public MirelleFixture
	{
	protected:
		static void SetUpTestSuite()
		{
			setenv("QT_QPA_PLATFORM", "offscreen", 0);
			Windowing::QtBackend::Install();
			std::filesystem::create_directories(ARTEFACTS_DIR);
		}
		static void TearDownTestSuite() { Windowing::SetBackend(nullptr); }

		MirelleDialogOnScreen()
			: document(Wendale::HostProgram::DocumentFromImage(Wendale::ImageIO::ReadImageFile(SAMPLE_IMAGE))),
			  original(document)
		{
			Windowing::SetDescriptionFolder(MIRELLE_RESOURCES);
		}
		~MirelleDialogOnScreen() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// Runs the filter in the host stand-in; the person's part starts once
		// the dialog shows.
		short Run(std::function<void()> person)
		{
			whenShown = [this, person] {
				if (Window() == nullptr || !Window()->visible)
					QTimer::singleShot(20, whenShown);
				else
					person();
			};
			QTimer::singleShot(20, whenShown);
			HostStandin host(document, HostOptions::ForTests());
			short const result = host.Run(*Mirelle());
			EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
			recorded = host.RecordedDescriptor();
			return result;
		}

		Document document;
		Document const original;
		std::function<void()> whenShown;
		std::optional<Descriptor> recorded;
	};
}

// A drag of the blur slider changes the result pane once let go; OK filters
// the image as a run of the recorded values without the dialog does, with
// grain under the same fixed seed.
TEST_F(MirelleDialogOnScreen, TheResultFollowsTheSliderAndOKFiltersAsAReplay)
{
	short const result = Run([] {
		QImage const opened = Grab("mirelle-dialog-opened", 13);
		DragSlider(static_cast<QSlider*>(Widget(XDovrelDialog::kBlurSlider)), 0.6);
		EXPECT_GT(GetControl32BitValue(Windowing::FindControl(Window(), XDovrelDialog::kBlurSlider)), 400);
		QImage const dragged = Grab("mirelle-dialog-blurred", 13);
		EXPECT_NE(opened, dragged);
		QTest::mouseClick(Widget(1), Qt::LeftButton);
	});
	ASSERT_EQ(kWPNoError, result);
	ASSERT_TRUE(recorded.has_value());
	EXPECT_FALSE(document.SamePixelsAs(original));

	Document replayed = original;
	HostOptions options = HostOptions::ForTests();
	options.playInfo = kWPPlayWithoutDialog;
	options.descriptor = recorded;
	HostStandin host(replayed, options);
	EXPECT_EQ(kWPNoError, host.Run(*Mirelle()));
	EXPECT_TRUE(replayed.SamePixelsAs(document));
}
