// Mirelle's dialog on the on-screen backend under Qt's offscreen platform,
// over the sample photograph: real widgets and real Qt events. The grabs are
// kept in artefacts/ of the build folder.
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "MirelleTestSupport.h"
#include "OnScreenDialog.h"
#include "QtBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"
#include "XDovrelDialog.h"
#include "XKnownCameraCollection.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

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

	class MirelleDialogOnScreen : public MirelleFixture
	{
	protected:
		static void SetUpTestSuite() { Wendale::TestSupport::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { Wendale::TestSupport::RemoveBackend(); }

		MirelleDialogOnScreen()
			: _document(Wendale::HostProgram::DocumentFromImage(
				  Wendale::ImageIO::ReadImageFile(Wendale::TestSupport::Photograph(SAMPLE_IMAGE)))),
			  _original(_document)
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
			Wendale::TestSupport::WhenShown("Mirelle V2", std::move(person));
			TestHost host(_document);
			short const result = host.Run(*Mirelle());
			EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
			_recorded = host.RecordedDescriptor();
			return result;
		}

		Document _document;
		Document const _original;
		std::optional<Descriptor> _recorded;
	};
}

// A drag of the blur slider changes the result pane once let go; OK filters
// the image as a run of the recorded values without the dialog does, with
// grain under the same fixed seed.
TEST_F(MirelleDialogOnScreen, TheResultFollowsTheSliderAndOKFiltersAsAReplay)
{
	short const result = Run([] {
		QImage const opened = Grab("mirelle-dialog-opened", 13);
		Wendale::TestSupport::DragSlider(static_cast<QSlider*>(Widget(XDovrelDialog::kBlurSlider)), 0.6);
		EXPECT_GT(GetControl32BitValue(Windowing::FindControl(Window(), XDovrelDialog::kBlurSlider)), 400);
		QImage const dragged = Grab("mirelle-dialog-blurred", 13);
		EXPECT_NE(opened, dragged);
		QTest::mouseClick(Widget(1), Qt::LeftButton);
	});
	ASSERT_EQ(kWPNoError, result);
	ASSERT_TRUE(_recorded.has_value());
	EXPECT_FALSE(_document.SamePixelsAs(_original));

	Document replayed = _original;
	HostOptions options = TestHostOptions();
	options.playInfo = kWPPlayWithoutDialog;
	options.descriptor = _recorded;
	TestHost host(replayed, options);
	EXPECT_EQ(kWPNoError, host.Run(*Mirelle()));
	EXPECT_TRUE(replayed.SamePixelsAs(_document));
}

// The camera lists worked with the keyboard over a photograph without EXIF:
// Return and Escape inside an open list choose an entry and close the list;
// only Return with no list open ends the dialog, as OK does.
TEST_F(MirelleDialogOnScreen, ReturnAndEscapeInAnOpenCameraListStayInTheList)
{
	_document.SetEXIF({});
	std::string const common = _settings.GetPath() + "/Wendale V2/Common";
	std::filesystem::create_directories(common);
	std::ofstream(common + "/cameradetails.xml")
		<< "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		   "<manufacturer><name>Alpha</name><camera><model>A1</model><width>5e-6</width></camera></manufacturer>\n"
		   "<manufacturer><name>Beta</name><camera><model>B1</model><width>6e-6</width></camera></manufacturer>\n";
	XKnownCameraCollection::ForgetInstance();
	XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
	bool walked = false;
	short const result = Run([&walked] {
		auto inList = [](int id, std::vector<Qt::Key> const& keys) {
			SCOPED_TRACE(id);
			ASSERT_TRUE(Window()->visible);
			QTest::mouseClick(Widget(id), Qt::LeftButton);
			QWidget* const list = QApplication::activePopupWidget();
			ASSERT_NE(nullptr, list);
			for (Qt::Key key : keys)
				QTest::keyClick(list->focusWidget() != nullptr ? list->focusWidget() : list, key);
			EXPECT_EQ(nullptr, QApplication::activePopupWidget());
			ASSERT_TRUE(Window()->visible);
		};
		// The keyboard is the dialog's, as when a person has clicked on it.
		QWidget* const dialog = Windowing::QtBackend::GetWidget(Window());
		dialog->activateWindow();
		ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
		SInt32 const noMaker = GetControl32BitValue(Windowing::FindControl(Window(), 203));
		inList(203, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
		EXPECT_EQ(noMaker + 2, GetControl32BitValue(Windowing::FindControl(Window(), 203)));
		SInt32 const noModel = GetControl32BitValue(Windowing::FindControl(Window(), 205));
		inList(205, {Qt::Key_Down, Qt::Key_Escape});
		EXPECT_EQ(noModel, GetControl32BitValue(Windowing::FindControl(Window(), 205)));
		inList(205, {Qt::Key_Down, Qt::Key_Return});
		inList(206, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
		EXPECT_EQ("Tessary: on", Windowing::FindControl(Window(), 200)->text);
		walked = !::testing::Test::HasFailure();
		// Keys go to the control that last had the focus in the window: the f-number list.
		QWidget* const focus = Windowing::QtBackend::GetWidget(Window())->focusWidget();
		ASSERT_EQ(Widget(206), focus);
		QTest::keyClick(focus, Qt::Key_Return);
	});
	XKnownCameraCollection::ForgetInstance();
	XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
	EXPECT_TRUE(walked);
	EXPECT_EQ(kWPNoError, result);
	EXPECT_FALSE(_document.SamePixelsAs(_original));
}
