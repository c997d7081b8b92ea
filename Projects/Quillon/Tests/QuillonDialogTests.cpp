// Quillon's dialog as a person uses it, over the scripted windowing backend:
// the filter is linked into the test and run by the host stand-in.
#include <gtest/gtest.h>

#include "GradientDocument.h"
#include "ParameterDescriptions.h"
#include "ProductDialogRun.h"
#include "QuillonTestSupport.h"
#include "WindowLimitsExpectation.h"
#include "WindowingInput.h"
#include "XPSPixelBuffer.h"
#include "XPSPlugin.h"
#include "XQuillonDialog.h"
#include "XQuillonParamRegistry.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
namespace Input = Windowing::Input;

namespace
{
	// dynamic_cast on a reference throws std::bad_cast if the plugin's dialog is not an
	// XQuillonDialog, so a wrong dialog type fails the test at once.
	XQuillonDialog& Dialog()
	{
		return dynamic_cast<XQuillonDialog&>(XPSPlugin::GetPlugin().GetPluginDialog());
	}

	// The dialog's name is the window title. The cases below show it is "Grey" for grey modes and
	// "Colour" for colour modes, whatever the bit depth.
	WindowRef Window()
	{
		return Windowing::FindWindow(Dialog().GetDialogName());
	}

	// Gives nullptr when the window has no control with that id; the grey case relies on this. The
	// tests use 11 and 12 for the sliders, 16 and 17 for their texts, 18 and 19 for their
	// steppers, and 1 and 2 for OK and Cancel.
	ControlRef Control(int id)
	{
		return Windowing::FindControl(Window(), id);
	}

	// A pane's picture, row by row, the channels of a pixel together.
	std::vector<unsigned> Pixels(XPSProxy& pane)
	{
		// Holds the buffer locked while its raster is read.
		XPSLockedPixelBuffer const locked(pane.GetImage());
		XPSPixelMap const map = locked.GetPixelMap();
		XRasterSpace<3, unsigned char> const view = map.GetRasterSpace8();
		XMathRectInt<2, int> const box = pane.GetImage().GetBounds();
		std::vector<unsigned> pixels;
		// The left corner is inclusive and the right one exclusive; index 0 is x and index 1 is y.
		for (int y = box.GetLeft()[1]; y < box.GetRight()[1]; ++y)
			for (int x = box.GetLeft()[0]; x < box.GetRight()[0]; ++x)
				for (int k = 0; k < map.GetChannelCount(); ++k)
					pixels.push_back(view[MakeVector(x, y, k)]);
		return pixels;
	}

	class QuillonDialog : public ProductDialogRun
	{
	protected:
		QuillonDialog() : ProductDialogRun("Quillon V2", QUILLON_PROPERTIES, QUILLON_RESOURCES_DIR) {}
	};
}

TEST_F(QuillonDialog, GreyAndColourImagesGetTheirWindowsPanesAndStoredLevels)
{
	struct
	{
		int16_t mode;
		char const* settings; // empty: none stored
		char const* window;
		std::size_t panes;
		SInt32 luminance, chrominance;
		char const *luminanceText, *chrominanceText;
	} const cases[] = {
		{kWPModeGrey, "", "Grey", 2, 0, 0, "0", ""},
		{kWPModeGrey16, "0:0.2\n1:0\n", "Grey", 2, 1000, 0, "100", ""},
		{kWPModeRGB, "", "Colour", 4, 0, 0, "0", "0"},
		{kWPModeRGB16, "0:0.2\n1:1\n", "Colour", 4, 1000, 1000, "100", "100"},
	};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << c.window << " " << c.settings);
		// Starts each case with no stored levels, so one case's settings cannot reach the next.
		std::filesystem::remove_all(SettingsFolder());
		if (*c.settings != 0)
			StoreSettings(c.settings);
		// The mode decides which window opens and how many panes it has.
		Document document = GradientDocument(260, 220, c.mode);
		// The callback runs while the dialog is open. It ends with Escape, so every case is
		// cancelled and nothing is filtered.
		Run(document, {[&] {
				ASSERT_NE(nullptr, Windowing::FindWindow(c.window));
				EXPECT_EQ(c.panes, Dialog().GetProxies().size());
				EXPECT_EQ(c.luminance, Control(11)->value);
				EXPECT_EQ(c.luminanceText, Control(16)->text);
				// A grey window has two panes and no chrominance slider or stepper.
				if (c.panes == 2)
				{
					EXPECT_EQ(nullptr, Control(12));
					EXPECT_EQ(nullptr, Control(13));
				}
				else
				{
					EXPECT_EQ(c.chrominance, Control(12)->value);
					EXPECT_EQ(c.chrominanceText, Control(17)->text);
					// The side panes: the result's chrominance at mid grey in colour,
					// its luminance in grey, both at the result's level.
					std::vector<XPSProxy> const& panes = Dialog().GetProxies();
					EXPECT_EQ(kWPModeRGB, panes[2].GetImage().GetImageMode());
					EXPECT_EQ(kWPModeGrey, panes[3].GetImage().GetImageMode());
					EXPECT_EQ(panes[0].GetImageLevel(), panes[2].GetImageLevel());
					EXPECT_EQ(panes[0].GetImageLevel(), panes[3].GetImageLevel());
				}
				Input::Escape(Window());
			}});
	}
}

TEST_F(QuillonDialog, EveryPositionComesBackFromItsLevel)
{
	Document document = GradientDocument(64, 64, kWPModeRGB);
	Run(document, {[] {
			XQuillonDialog& dialog = Dialog();
			// All 1001 positions must come back unchanged after passing through the stored level.
			for (int p = 0; p <= 1000; ++p)
			{
				dialog.SetLuminance(p);
				dialog.SetChrominance(p);
				EXPECT_EQ(p, dialog.GetLuminance()) << p;
				EXPECT_EQ(p, dialog.GetChrominance()) << p;
			}
			Input::Escape(Window());
		}});
}

TEST_F(QuillonDialog, SlidersShowAtOnceAndComputeWhenLetGoSteppersComputeAtOnce)
{
	Document document = GradientDocument(300, 240, kWPModeRGB);
	Run(document, {[&] {
			// A drag that is not yet released updates the text and the level at once but does not
			// compute. The text is the position / 10, so 700 shows "70".
			EXPECT_FALSE(Computes([] { Input::TrackSlider(Control(11), {300, 700}, false); }));
			EXPECT_EQ("70", Control(16)->text);
			EXPECT_EQ(700, Dialog().GetLuminance());
			// Letting go of the slider starts the computation.
			EXPECT_TRUE(Computes([] { Input::TrackSlider(Control(11), {}, true); }));
			struct
			{
				int stepper, slider, text;
				ControlPartCode part;
				SInt32 from, to;
				char const* shown;
			} const clicks[] = {
				{18, 11, 16, 20, 995, 995, "99"}, // refused, yet recomputed
				{18, 11, 16, 20, 990, 1000, "100"}, {18, 11, 16, 21, 5, 5, "0"},       {19, 12, 17, 20, 250, 260, "26"},
				{19, 12, 17, 21, 250, 240, "24"},   {19, 12, 17, 129, 250, 250, "25"}, // not an arrow: ignored
			};
			for (auto const& k : clicks)
			{
				SCOPED_TRACE(::testing::Message() << k.stepper << " from " << k.from);
				Input::TrackSlider(Control(k.slider), {k.from});
				bool const computed = Computes([&] { Input::PressArrow(Control(k.stepper), k.part); });
				EXPECT_EQ(k.to, Control(k.slider)->value);
				EXPECT_EQ(k.shown, Control(k.text)->text);
				// Only the two arrow parts trigger a computation.
				EXPECT_EQ(k.part != 129, computed);
			}
			// The last row left chrominance at 250, because its part-129 click was ignored.
			EXPECT_EQ(250, Dialog().GetChrominance());
			Input::Escape(Window());
		}});
}

TEST_F(QuillonDialog, OKFiltersAsAReplayAndCancelWritesOnlyTheWindowRectangle)
{
	Document const original = Wendale::TestSupport::NoisyDocument(300, 260, kWPModeRGB, 0.05);
	Document document = original;
	ASSERT_EQ(kWPNoError, Run(document, {[] {
								  Input::TrackSlider(Control(11), {600});
								  // Three up-arrow presses on the chrominance stepper before OK.
								  Input::PressArrow(Control(19), 20, 3);
								  Input::Click(Control(1));
							  }}));
	EXPECT_FALSE(document.SamePixelsAs(original));
	// Saving the window size happens on both OK and Cancel, as the cancelled run below also shows.
	EXPECT_TRUE(WindowSizeSaved());
	ASSERT_TRUE(_host->RecordedDescriptor().has_value());
	// The descriptor recorded by OK, when replayed without the dialog, must give exactly the
	// pixels the dialog produced.
	EXPECT_TRUE(Replayed(original).SamePixelsAs(document));

	// Removed first, so the check below that no settings file exists reflects only the cancelled
	// run.
	std::filesystem::remove_all(SettingsFolder());
	Document cancelled = original;
	EXPECT_EQ(kWPUserCancelled, Run(cancelled, {[] {
										Input::TrackSlider(Control(12), {900});
										Input::Click(Control(2));
									}}));
	EXPECT_TRUE(cancelled.SamePixelsAs(original));
	EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
	EXPECT_TRUE(WindowSizeSaved());
}

TEST_F(QuillonDialog, TheColourWindowsPanesShareItsSizeTwoByTwo)
{
	Document document = GradientDocument(900, 900, kWPModeRGB);
	Run(document, {[] {
			// The window limits are checked before a resize to 850 by 900, which must stay within
			// them.
			ExpectWindowLimits(Window(), 450, 500, 1000, 1000);
			Input::UserResize(Window(), 850, 900);
			std::vector<XPSProxy> const& panes = Dialog().GetProxies();
			for (std::size_t i = 1; i < 4; ++i)
				EXPECT_EQ(panes[0].GetBoundsInClient().GetExtents(), panes[i].GetBoundsInClient().GetExtents()) << i;
			// Result bottom right, input bottom left, chrominance top left, luminance top right.
			EXPECT_LT(panes[1].GetBoundsInClient().GetRight()[0], panes[0].GetBoundsInClient().GetLeft()[0] + 1);
			// Comparing with left + 1 makes these integer checks mean "at most". Here the
			// chrominance pane's bottom is no lower than the input pane's top.
			EXPECT_LT(panes[2].GetBoundsInClient().GetRight()[1], panes[1].GetBoundsInClient().GetLeft()[1] + 1);
			EXPECT_LT(panes[3].GetBoundsInClient().GetRight()[1], panes[0].GetBoundsInClient().GetLeft()[1] + 1);
			Input::Return(Window());
		}});
}

TEST_F(QuillonDialog, WithoutProcessingTheResultPaneShowsTheInput)
{
	Document document = Wendale::TestSupport::NoisyDocument(200, 180, kWPModeRGB, 0.05);
	Run(document, {[] {
			// A luminance of 800 first makes the result differ from the input, so the equality
			// after processing is turned off is a real change.
			Input::TrackSlider(Control(11), {800});
			std::vector<XPSProxy>& panes = Dialog().GetProxies();
			EXPECT_NE(Pixels(panes[0]), Pixels(panes[1]));
			Dialog().DoProxyProcessing(false);
			EXPECT_EQ(Pixels(panes[0]), Pixels(panes[1]));
			EXPECT_EQ(kWPModeGrey, panes[3].GetImage().GetImageMode());
			Input::Escape(Window());
		}});
}

TEST_F(QuillonDialog, RunningOutOfMemoryInAStepperClickEndsTheDialogForTheHostToReport)
{
	Document document = GradientDocument(200, 200, kWPModeGrey);
	Document const original = document;
	std::size_t const alerts = Windowing::Alerts().size();
	// The stepper computes at once, and every allocation after this point is refused, so the
	// computation runs out of memory.
	EXPECT_EQ(kWPOutOfMemory, Run(document, {[this] {
									  _host->RefuseAllocationsAfter(0);
									  Input::PressArrow(Control(18), 20);
								  }}));
	// The dialog itself shows no alert. It closes every window, leaves the document untouched and
	// still saves the window size, and the run returns kWPOutOfMemory for the host to report.
	EXPECT_EQ(alerts, Windowing::Alerts().size());
	EXPECT_TRUE(Windowing::Windows().empty());
	EXPECT_TRUE(document.SamePixelsAs(original));
	EXPECT_TRUE(WindowSizeSaved());
}

// What 'filterhost help' says of the dialog, against the dialog.
TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheWindow)
{
	ExpectDialogLabelsInTheWindow(QUILLON_PROPERTIES, QUILLON_RESOURCES_DIR "/Quillon V2.wdesc.xml");
}

TEST(ParameterDescriptions, TheDialogScalesAreTheProductsOwn)
{
	// Each key's dialog scale is the registry's own conversion times 100, which matches the 0–100
	// text the sliders show. Agreement is checked to within 1e-3.
	ExpectTheDialogScalesOf(QUILLON_PROPERTIES, {{"quL0",
												  [](float v) {
													  XQuillonParamRegistry registry;
													  registry.SetLuminance(v);
													  return 100.0 * registry.GetLuminanceConvertedForDialog();
												  },
												  1e-3},
												 {"quL1",
												  [](float v) {
													  XQuillonParamRegistry registry;
													  registry.SetChrominance(v);
													  return 100.0 * registry.GetChrominanceConvertedForDialog();
												  },
												  1e-3}});
}
