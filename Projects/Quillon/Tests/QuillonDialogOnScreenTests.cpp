// Quillon's dialog on the on-screen backend under Qt's offscreen platform, over
// the sample photograph: real widgets and real Qt events. The grabbed windows
// are kept in artefacts/ of the build folder.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "OnScreenDialog.h"
#include "ProductDialogRun.h"
#include "XPSPlugin.h"
#include "XQuillonDialog.h"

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
	class QuillonDialogOnScreen : public ProductDialogRun
	{
	protected:
		static void SetUpTestSuite() { Wendale::TestSupport::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { Wendale::TestSupport::RemoveBackend(); }

		QuillonDialogOnScreen() : ProductDialogRun("Quillon V2", QUILLON_PROPERTIES, QUILLON_RESOURCES_DIR, false) {}

		Document const _original = Wendale::HostProgram::DocumentFromImage(
			Wendale::ImageIO::ReadImageFile(Wendale::TestSupport::Photograph(SAMPLE_IMAGE)));
		std::function<void()> _poll;
	};
}

// Each window of the dialog, over the photograph in colour and in grey: a
// drag of the luminance slider changes the result pane, and OK filters as a
// replay of the recorded values does.
TEST_F(QuillonDialogOnScreen, ADraggedSliderChangesTheResultPaneAndOKFiltersAsAReplayDoes)
{
	Document grey(_original.Width(), _original.Height(), kWPModeGrey);
	for (int y = 0; y < _original.Height(); ++y)
		for (int x = 0; x < _original.Width(); ++x)
			grey.Set(x, y, 0,
					 (_original.Get(x, y, 0) * 3 + _original.Get(x, y, 1) * 5 + _original.Get(x, y, 2) * 2) / 10);
	struct
	{
		char const* window;
		Document const& image;
		char const* grabs;
	} const cases[] = {{"Colour", _original, "/quillon"}, {"Grey", grey, "/quillon-grey"}};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.window);
		std::filesystem::remove_all(SettingsFolder());
		Wendale::TestSupport::WhenShown(_poll, c.window,
										Wendale::TestSupport::DragThenOK(
											c.window, XQuillonDialog::kLuminanceSlider, 0.8, 0,
											[](std::size_t i) -> XPSProxy const& {
												return XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[i];
											},
											std::string(ARTEFACTS_DIR) + c.grabs));
		Document document = c.image;
		ASSERT_EQ(kWPNoError, Run(document, {}));
		EXPECT_FALSE(document.SamePixelsAs(c.image));
		EXPECT_TRUE(Replayed(c.image).SamePixelsAs(document));
	}
}
