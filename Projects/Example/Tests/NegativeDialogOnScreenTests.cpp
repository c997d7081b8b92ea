// The example filter's dialog on the on-screen backend under Qt's offscreen
// platform, over the sample photograph: real widgets and real Qt events. The
// panes are compared in the window's grabbed image; the grabs are kept in
// artefacts/ of the build folder.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "DocumentImages.h"
#include "FilterHostProgram.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "LinkedProduct.h"
#include "NegativeDialogTestSupport.h"
#include "OnScreenDialog.h"
#include "ProgramError.h"
#include "QtBackend.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "TestHost.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

// The leak checker of sanitizer builds: fontconfig keeps caches for the
// process's life, which it reports as leaks; they are not ours.
extern "C" __attribute__((visibility("default"))) char const* __lsan_default_suppressions()
{
	// Each line of the returned text is one suppression pattern, so leaks whose stack passes
	// through the fontconfig library are not reported.
	return "leak:libfontconfig.so\n";
}

namespace
{
	QImage Grab(char const* name)
	{
		// Pending paint and layout events are handled first, so the grab shows the dialog after
		// the last input rather than before it.
		QCoreApplication::processEvents();
		// Converting to 8-bit RGB means pixelColor below always reads plain 0..255 red, green and
		// blue, whatever format the widget renders in.
		QImage const image =
			Windowing::QtBackend::GetWidget(Window())->grab().toImage().convertToFormat(QImage::Format_RGB888);
		// Every grab is saved under its name in the artefacts folder, so it can be inspected after
		// the run.
		image.save(QString(ARTEFACTS_DIR) + "/" + name + ".png");
		return image;
	}

	void ExpectGrabbedPaneShows(QImage const& image, Document const& document, XPSProxy const& pane,
								std::function<unsigned(unsigned)> const& f, char const* what)
	{
		// The shared pixel check gets a reader over the grabbed image instead of a window port, so
		// the same comparison serves the scripted tests and these.
		ExpectPaneShowsIn(
			document, pane, f,
			[&image](int x, int y) {
				// For an RGB888 image each QColor channel is already 0..255, so the narrowing
				// casts lose nothing.
				QColor const c = image.pixelColor(x, y);
				Windowing::RGB8 pixel;
				pixel.red = static_cast<UInt8>(c.red());
				pixel.green = static_cast<UInt8>(c.green());
				pixel.blue = static_cast<UInt8>(c.blue());
				return pixel;
			},
			what);
	}

	QWidget* Widget(int id)
	{
		return Windowing::QtBackend::GetWidget(Control(id));
	}

	class NegativeDialogOnScreen : public ::testing::Test
	{
	protected:
		// The backend is installed once, before the suite's first test, and removed after its
		// last.
		static void SetUpTestSuite() { Wendale::TestSupport::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { Wendale::TestSupport::RemoveBackend(); }

		// _settings is declared before _preferences, so the temporary folder exists when the
		// variable is pointed at it. _original is copied before any run alters _document.
		NegativeDialogOnScreen()
			: _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str()),
			  _document(Wendale::HostProgram::DocumentFromImage(Wendale::ImageIO::ReadImageFile(SAMPLE_IMAGE))),
			  _original(_document)
		{
			// The dialog's window description is read from the example's resource folder; the
			// destructor resets it.
			Windowing::SetDescriptionFolder(NEGATIVE_RESOURCES_DIR);
		}
		~NegativeDialogOnScreen() override
		{
			// Any windowing rule broken during the test is reported once the test is over.
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// The person's part starts once the dialog shows.
		void WhenShown(std::function<void()> person)
		{
			Wendale::TestSupport::WhenShown("Negative V2", std::move(person));
		}

		// Runs the filter in the host stand-in.
		short Run(std::function<void()> person)
		{
			// The person's steps must be registered before host.Run opens the dialog.
			WhenShown(std::move(person));
			TestHost host(_document);
			// The result is kWPNoError after OK and kWPUserCancelled after Cancel, as the tests
			// below expect.
			short const result = host.Run(*GetLinkedProduct(NEGATIVE_FILTER_PROPERTIES));
			EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
			return result;
		}

		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
		Document _document;
		Document const _original;
	};
}

TEST_F(NegativeDialogOnScreen, PanesFollowTheSliderAndTheZoomAndOKFilters)
{
	short const result = Run([&] {
		QImage const opened = Grab("negative-dialog-opened");
		ExpectGrabbedPaneShows(opened, _original, Before(), Unchanged, "before");
		ExpectGrabbedPaneShows(opened, _original, After(), Negated(1.0f), "after");

		// The drag aims at 0.3 of the track, but the position it lands on depends on the widget's
		// geometry. So the amount is read back from the control: its 0..1000 value divided by
		// 1000, which the test only requires to be below half.
		Wendale::TestSupport::DragSlider(static_cast<QSlider*>(Widget(NegativeDialog::kAmountSlider)), 0.3);
		float const amount = static_cast<float>(GetControl32BitValue(Control(NegativeDialog::kAmountSlider))) / 1000;
		EXPECT_LT(amount, 0.5f);
		QImage const dragged = Grab("negative-dialog-slider");
		ExpectGrabbedPaneShows(dragged, _original, After(), Negated(amount), "after, slider let go");

		// One zoom-in step from 100% gives 200%, where both panes must show each document pixel as
		// a 2 x 2 block.
		QTest::mouseClick(Widget(XPSPluginDialog::kZoomInItem), Qt::LeftButton);
		EXPECT_EQ("200%", Control(XPSPluginDialog::kZoomTextItem)->text);
		QImage const zoomed = Grab("negative-dialog-zoomed");
		ExpectGrabbedPaneShows(zoomed, _original, Before(), Unchanged, "before at 200%");
		ExpectGrabbedPaneShows(zoomed, _original, After(), Negated(amount), "after at 200%");
		// Item 1 is OK, which closes the dialog and lets the filter write the document.
		QTest::mouseClick(Widget(1), Qt::LeftButton);
	});
	ASSERT_EQ(kWPNoError, result);
	// The sample at (100, 100) differs only if OK applied the filter.
	EXPECT_NE(_original.Get(100, 100, 0), _document.Get(100, 100, 0));
}

TEST_F(NegativeDialogOnScreen, CancelLeavesTheImage)
{
	// Item 2 is Cancel.
	short const result = Run([] { QTest::mouseClick(Widget(2), Qt::LeftButton); });
	EXPECT_EQ(kWPUserCancelled, result);
	EXPECT_EQ(_original.Get(100, 100, 0), _document.Get(100, 100, 0));
}

// OK writes, Cancel writes nothing, and so does Ctrl-C while the dialog is open: the
// dialog closes as Cancel closes it and the program ends as interrupted.
TEST_F(NegativeDialogOnScreen, TheHostProgramWritesOnOKAndNothingOnCancelOrCtrlC)
{
	ScopedTemporaryFolder files;
	struct
	{
		int button; // 0: Ctrl-C instead
		int status;
	} const cases[] = {{1, Wendale::HostProgram::kExitSuccess},
					   {2, Wendale::HostProgram::kExitCancelled},
					   {0, Wendale::HostProgram::kExitInterrupted}};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.button);
		// The button is put into both file names, so the three cases never see each other's files.
		std::string const output = files.GetPath() + "/out" + std::to_string(c.button) + ".png";
		std::string const action = files.GetPath() + "/run" + std::to_string(c.button) + ".action";
		std::ostringstream out, err;
		Wendale::HostProgram::ProgramContext context(out, err);
		// The environment is stubbed. The plug-in path names the build's installed plug-ins,
		// XDG_DATA_HOME names a folder that does not exist so no user data is found, and every
		// other name reads as unset.
		context.environment = [](char const* name) -> char const* {
			if (std::string(name) == "WENDALE_PLUGIN_PATH")
				return INSTALLED_PLUGINS_DIR;
			return std::string(name) == "XDG_DATA_HOME" ? "/nonexistent-wendale-test-data" : nullptr;
		};
		WhenShown([&c] {
			QTest::mouseClick(Widget(NegativeDialog::kZoomOutItem), Qt::LeftButton);
			// SIGINT is raised while the dialog is open. The program must close the dialog the way
			// Cancel does and exit with kExitInterrupted.
			if (c.button == 0)
				std::raise(SIGINT);
			else
				QTest::mouseClick(Widget(c.button), Qt::LeftButton);
		});
		// --record asks for an action file. Both it and the output image must exist after OK, and
		// neither after Cancel or Ctrl-C.
		int const status = Wendale::HostProgram::RunProgram(
			{"run", "Negative V2", SAMPLE_IMAGE, output, "--dialog", "--record", action}, context);
		EXPECT_EQ(c.status, status) << err.str();
		bool const ok = c.status == Wendale::HostProgram::kExitSuccess;
		EXPECT_EQ(ok, std::ifstream(output).good());
		EXPECT_EQ(ok, std::ifstream(action).good());
		// Only Cancel's message is checked word for word.
		if (c.button == 2)
		{
			EXPECT_EQ("filterhost: cancelled in \"Negative V2\"; nothing written\n", err.str());
		}
	}
}
