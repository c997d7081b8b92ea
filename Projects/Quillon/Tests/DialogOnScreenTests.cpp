// Quillon's dialog on the on-screen backend under Qt's offscreen platform, over
// the sample photograph: real widgets and real Qt events. The grabbed windows
// are kept in artefacts/ of the build folder.
#include <gtest/gtest.h>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "OnScreenDialog.h"
#include "ProductDialogRun.h"
#include "XPSPlugin.h"
#include "XQuillonDialog.h"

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
		static void SetUpTestSuite() { OnScreenDialog::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { OnScreenDialog::RemoveBackend(); }

		QuillonDialogOnScreen() : ProductDialogRun("Quillon V2", QUILLON_PROPERTIES, QUILLON_RESOURCES_DIR, false) {}

		Document const original = Wendale::HostProgram::DocumentFromImage(
			Wendale::ImageIO::ReadImageFile(OnScreenDialog::Photograph(SAMPLE_IMAGE)));
		std::function<void()> poll;
	};
}

TEST_F(QuillonDialogOnScreen, ADraggedSliderChangesTheResultPaneAndOKFiltersAsAReplayDoes)
{
	OnScreenDialog::WhenShown(
		poll, "Colour",
		OnScreenDialog::DragThenOK(
			"Colour", XQuillonDialog::kLuminanceSlider, 0.8, 0,
			[](std::size_t i) -> XPSProxy const& { return XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[i]; },
			std::string(ARTEFACTS_DIR) + "/quillon"));
	Document document = original;
	ASSERT_EQ(kWPNoError, Run(document, {}));
	EXPECT_FALSE(document.SamePixelsAs(original));
	EXPECT_TRUE(Replayed(original).SamePixelsAs(document));
}
