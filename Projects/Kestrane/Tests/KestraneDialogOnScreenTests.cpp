// Kestrane's dialog on the on-screen backend under Qt's offscreen platform,
// over the rocket photograph, through the host program's file jobs: real
// widgets and real Qt events, real files in and out. The grabbed windows are
// kept in artefacts/ of the build folder.
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "ActionFile.h"
#include "FilterRun.h"
#include "FixedSeedTest.h"
#include "LinkedProduct.h"
#include "OnScreenDialog.h"
#include "ScopedTemporaryFolder.h"
#include "WindowingCore.h"
#include "XKestraneDialog.h"
#include "XPSPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
using namespace Wendale::HostProgram;

// The leak checker of sanitizer builds: fontconfig keeps caches for the
// process's life, which it reports as leaks; they are not ours.
extern "C" __attribute__((visibility("default"))) char const* __lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n";
}

namespace
{
	char const* const kWindow = "Kestrane V2";
	int const kDeblurSlider = 11;

	std::string Bytes(std::string const& path)
	{
		std::ifstream file(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	}

	class KestraneDialogOnScreen : public FixedSeedTest
	{
	protected:
		static void SetUpTestSuite() { Wendale::TestSupport::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { Wendale::TestSupport::RemoveBackend(); }

		KestraneDialogOnScreen() { Windowing::SetDescriptionFolder(KESTRANE_RESOURCES); }
		~KestraneDialogOnScreen() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		// A job on the photograph writing <name>.png (and, with the dialog, the
		// action it recorded to <name>.action).
		FilterJob Job(std::string const& name) const
		{
			FilterJob job;
			job.inputPath = Wendale::TestSupport::Photograph(SAMPLE_IMAGE);
			job.outputPath = Path(name + ".png");
			return job;
		}
		std::string Path(std::string const& name) const { return _folder.GetPath() + "/" + name; }

		ScopedTemporaryFolder _folder;
		std::shared_ptr<PluginBundle> const _kestrane = GetLinkedProduct(KESTRANE_PROPERTIES);
		std::function<void()> _poll;
	};
}

// A drag of the deblur slider changes the result pane; OK writes the file a
// job of the recorded parameters without the dialog writes, byte for byte
// (automatic deblur is off).
TEST_F(KestraneDialogOnScreen, ADraggedSliderChangesTheResultPaneAndOKWritesWhatARunWithoutTheDialogWrites)
{
	Wendale::TestSupport::WhenShown(
		_poll, kWindow,
		Wendale::TestSupport::DragThenOK(
			kWindow, kDeblurSlider, 0.5, XKestraneDialog::kResultPane,
			[](std::size_t i) -> XPSProxy const& { return XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[i]; },
			std::string(ARTEFACTS_DIR) + "/kestrane"));
	FilterJob dialog = Job("dialog");
	dialog.showDialog = true;
	dialog.recordPath = Path("dialog.action");
	RunFilterJob(*_kestrane, dialog);

	Descriptor const recorded = ReadActionFile(_kestrane->Properties(), *dialog.recordPath);
	Descriptor::Value const* const focus = recorded.Find(MakeKey("keS0"));
	Descriptor::Value const* const automatic = recorded.Find(MakeKey("keS4"));
	ASSERT_TRUE(focus != nullptr && automatic != nullptr);
	EXPECT_GT(std::get<double>(*focus), 2.0);
	EXPECT_EQ(0, std::get<int32_t>(*automatic));

	FilterJob replay = Job("replay");
	replay.parameters = recorded;
	RunFilterJob(*_kestrane, replay);
	std::string const written = Bytes(dialog.outputPath);
	EXPECT_FALSE(written.empty());
	EXPECT_TRUE(written == Bytes(replay.outputPath));
}
