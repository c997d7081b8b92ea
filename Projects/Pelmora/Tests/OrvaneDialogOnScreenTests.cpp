// Orvane's dialog on the on-screen backend under Qt's offscreen platform, over
// the sample photograph: real widgets and real Qt events. The grabbed windows
// are kept in artefacts/ of the build folder.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "OnScreenDialog.h"
#include "ProductDialogRun.h"
#include "QtBackend.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XPSPlugin.h"
#include "XPelmoraDialog.h"

using namespace Wendale::TestSupport;

using namespace Wendale::HostStandin;

// The leak checker of sanitizer builds: fontconfig keeps caches for the
// process's life, which it reports as leaks; they are not ours.
extern "C" __attribute__((visibility("default"))) char const* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}

namespace
{
	class OrvaneDialogOnScreen : public ProductDialogRun
	{
	protected:
		static void SetUpTestSuite() { Wendale::TestSupport::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { Wendale::TestSupport::RemoveBackend(); }

		OrvaneDialogOnScreen() : ProductDialogRun("Orvane V2", ORVANE_PROPERTIES, ORVANE_RESOURCES_DIR, false) {}

		Document const _original = Wendale::HostProgram::DocumentFromImage(
			Wendale::ImageIO::ReadImageFile(Wendale::TestSupport::Photograph(SAMPLE_IMAGE)));
		std::function<void()> _poll;
	};
}

TEST_F(OrvaneDialogOnScreen, ADraggedSliderChangesTheAfterPaneAndOKFiltersAsAReplayDoes)
{
	Wendale::TestSupport::WhenShown(
		_poll, "Orvane V2",
		Wendale::TestSupport::DragThenOK(
			"Orvane V2", XPelmoraDialog::kAmountSlider, 0.9, 0,
			[](std::size_t i) -> XPSProxy const& { return XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[i]; },
			std::string(ARTEFACTS_DIR) + "/orvane"));
	Document document = _original;
	ASSERT_EQ(kWPNoError, Run(document, {}));
	EXPECT_FALSE(document.SamePixelsAs(_original));
	EXPECT_TRUE(Replayed(_original).SamePixelsAs(document));
}

namespace
{
	WindowRef Window()
	{
		return Windowing::FindWindow("Orvane V2");
	}

	// While it lives, closes each message box and error report shown, as a
	// person does, and keeps what the last one said.
	class ReportCloser
	{
	public:
		ReportCloser()
		{
			QObject::connect(&_poll, &QTimer::timeout, [this] {
				if (QMessageBox* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
				{
					seen = "message: " + box->informativeText().toStdString();
					QTest::keyClick(box, Qt::Key_Return);
				}
				else if (WindowRef const report = Windowing::FindWindow("ErrorReport"))
				{
					seen = "error report: " + Windowing::FindControl(report, 3)->text;
					Windowing::Input::Close(report);
				}
			});
			_poll.start(20);
		}

		std::string seen; // empty: nothing was shown

	private:
		QTimer _poll;
	};
}

// A platform window made smaller than the dialog's minimum (as where no window
// manager keeps to the size hints): the dialog stays laid out at its minimum,
// goes on working, and stores no smaller window.
TEST_F(OrvaneDialogOnScreen, APlatformWindowShrunkPastTheMinimumKeepsTheLayout)
{
	Wendale::TestSupport::WhenShown(_poll, "Orvane V2", [] {
		QWidget* const widget = Windowing::QtBackend::GetWidget(Window());
		for (QSize const size : {QSize(300, 300), QSize(100, 100)})
		{
			widget->windowHandle()->resize(size);
			QTest::qWait(300); // the resize completes
			ASSERT_NE(nullptr, Window());
			ASSERT_TRUE(Window()->visible) << size.width();
			Rect bounds;
			GetWindowPortBounds(Window(), &bounds);
			EXPECT_EQ(QSize(480, 500), QSize(bounds.right, bounds.bottom)) << size.width();
		}
		Wendale::TestSupport::Grab(Window(), std::string(ARTEFACTS_DIR) + "/orvane-shrunk.png");
		QTest::mouseClick(Wendale::TestSupport::Widget(Window(), 1), Qt::LeftButton);
	});
	ReportCloser reports;
	Document document = _original;
	ASSERT_EQ(kWPNoError, Run(document, {})) << reports.seen;
	EXPECT_FALSE(document.SamePixelsAs(_original));
	std::ifstream stored(SettingsFile() + " WindowSize");
	int key = 0, top = 0, bottom = 0, left = 0, right = 0;
	char colon = 0;
	stored >> key >> colon >> top >> key >> colon >> bottom >> key >> colon >> left >> key >> colon >> right;
	EXPECT_EQ(480, right - left);
	EXPECT_EQ(500, bottom - top);
}

// An error while the dialog handles a person's click (the zoom's preview
// cannot read the image) ends the dialog at once, as Cancel does; the error
// is reported after it and nothing is filtered.
TEST_F(OrvaneDialogOnScreen, AnErrorWhileHandlingAClickEndsTheDialog)
{
	ReportCloser reports;
	Wendale::TestSupport::WhenShown(_poll, "Orvane V2", [this] {
		_host->FailAdvanceState(static_cast<int>(_host->Advances().size()) + 1, kWPBadParameter);
		QTest::mouseClick(Wendale::TestSupport::Widget(Window(), XPSPluginDialog::kZoomOutItem), Qt::LeftButton);
		EXPECT_FALSE(Window()->visible);
	});
	Document document = _original;
	EXPECT_EQ(1, Run(document, {}));
	EXPECT_EQ(nullptr, Window());
	EXPECT_TRUE(document.SamePixelsAs(_original));
	EXPECT_NE(std::string::npos, reports.seen.find("OSErr:-50")) << reports.seen; // the host's "bad parameter"
}
