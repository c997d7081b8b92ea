// Orvane's dialog on the on-screen backend under Qt's offscreen platform, over
// the sample photograph: real widgets and real Qt events. The grabbed windows
// are kept in artefacts/ of the build folder.
#include <gtest/gtest.h>

#include "DocumentImages.h"
#include "ImageFile.h"
#include "OnScreenDialog.h"
#include "ProductDialogRun.h"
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
	class OrvaneDialogOnScreen : public ProductDialogRun
	{
	protected:
		static void SetUpTestSuite() { OnScreenDialog::InstallBackend(ARTEFACTS_DIR); }
		static void TearDownTestSuite() { OnScreenDialog::RemoveBackend(); }

		OrvaneDialogOnScreen() : ProductDialogRun("Orvane V2", ORVANE_PROPERTIES, ORVANE_RESOURCES_DIR, false) {}

		Document const original = Wendale::HostProgram::DocumentFromImage(
			Wendale::ImageIO::ReadImageFile(OnScreenDialog::Photograph(SAMPLE_IMAGE)));
		std::function<void()> poll;
	};
}

TEST_F(OrvaneDialogOnScreen, ADraggedSliderChangesTheAfterPaneAndOKFiltersAsAReplayDoes)
{
	OnScreenDialog::WhenShown(
		poll, "Orvane V2",
		OnScreenDialog::DragThenOK(
			"Orvane V2", XPelmoraDialog::kAmountSlider, 0.9, 0,
			[](std::size_t i) -> XPSProxy const& { return XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[i]; },
			std::string(ARTEFACTS_DIR) + "/orvane"));
	Document document = original;
	ASSERT_EQ(kWPNoError, Run(document, {}));
	EXPECT_FALSE(document.SamePixelsAs(original));
	EXPECT_TRUE(Replayed(original).SamePixelsAs(document));
}
