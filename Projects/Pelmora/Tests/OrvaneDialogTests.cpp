// Orvane's dialog as a person uses it, over the scripted windowing backend:
// the filter is linked into the test and run by the host stand-in.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "GradientDocument.h"
#include "ParameterDescriptions.h"
#include "ProductDialogRun.h"
#include "WindowLimitsExpectation.h"
#include "WindowingInput.h"
#include "XOrvaneParameters.h"
#include "XPSPlugin.h"
#include "XPelmoraDialog.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;
namespace Input = Windowing::Input;

namespace
{
	// Looks the dialog's window up by its title on every call rather than keeping it, so each
	// action sees whatever window is open at that moment.
	WindowRef Window()
	{
		return Windowing::FindWindow("Orvane V2");
	}

	// Finds a control of the open dialog by its item id; only meaningful inside actions that run
	// while the dialog is shown.
	ControlRef Control(int id)
	{
		return Windowing::FindControl(Window(), id);
	}

	// The plug-in's dialog as Pelmora's dialog; the reference dynamic_cast throws std::bad_cast if
	// the running dialog is of another type.
	XPelmoraDialog& Dialog()
	{
		return dynamic_cast<XPelmoraDialog&>(XPSPlugin::GetPlugin().GetPluginDialog());
	}

	// The parameters the dialog edits, read back to check what a slider or stepper stored in them.
	XOrvaneParameters const& Parameters()
	{
		return Dialog().GetOrvaneParameters();
	}

	class OrvaneDialog : public ProductDialogRun
	{
	protected:
		OrvaneDialog() : ProductDialogRun("Orvane V2", ORVANE_PROPERTIES, ORVANE_RESOURCES_DIR) {}
	};
}

TEST_F(OrvaneDialog, OpensWithTheStoredValuesOrTheDefaults)
{
	// Each case pairs a settings text (key 0 sigma, key 1 amount) with what the dialog must show.
	// Sigma's slider is ten times sigma and its box the whole part, so 99.5 gives 995 and "99".
	// Amount's slider is a thousand times the amount and its box the whole percent, so 0.535 gives
	// 535 and "53".
	struct
	{
		char const* settings; // empty: none stored
		SInt32 sigmaPosition;
		char const* sigmaText;
		SInt32 amountPosition;
		char const* amountText;
	} const cases[] = {
		{"", 600, "60", 300, "30"},
		{"0:99.5\n1:0.53\n2:0.5\n3:0\n", 995, "99", 530, "53"},
		{"0:0\n1:1\n2:0.5\n3:0\n", 0, "0", 1000, "100"},
		{"0:0.7\n1:0.535\n2:0.5\n3:0\n", 7, "0", 535, "53"},
	};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.settings);
		// Clears what the previous case stored, so the case with empty settings opens with the
		// defaults 60 and 0.3.
		std::filesystem::remove_all(SettingsFolder());
		if (*c.settings != 0)
			StoreSettings(c.settings);
		Document document = GradientDocument(300, 260, kWPModeRGB);
		Run(document, {[&] {
				EXPECT_EQ(c.sigmaPosition, Control(11)->value);
				EXPECT_EQ(c.sigmaText, Control(16)->text);
				EXPECT_EQ(c.amountPosition, Control(12)->value);
				EXPECT_EQ(c.amountText, Control(17)->text);
				EXPECT_EQ("100%", Control(4)->text);
				// The first preview of both panes is made on opening.
				ASSERT_EQ(2u, Dialog().GetProxies().size());
				EXPECT_EQ(0, Dialog().GetProxies()[0].GetProxyLevel());
				// Escape ends the dialog once the checks are done, so nothing is filtered or
				// stored between cases.
				Input::Escape(Window());
			}});
	}
}

TEST_F(OrvaneDialog, EverySliderPositionComesBackFromItsValue)
{
	XOrvaneParameters parameters;
	// Covers all 1001 slider positions. Position p means sigma p / 10 and amount p / 1000, and
	// both boxes show the integer quotient p / 10, so p = 995 shows 99.
	for (int p = 0; p <= 1000; ++p)
	{
		parameters.SetSigmaFromDialog(p);
		EXPECT_EQ(p, parameters.GetSigmaForDialog()) << p;
		EXPECT_EQ(p / 10, parameters.GetSigmaForBox()) << p;
		parameters.SetAmount(static_cast<float>(p) / 1000.0f);
		EXPECT_EQ(p, parameters.GetAmountPositionForSlider()) << p;
		EXPECT_EQ(p / 10, parameters.GetAmountForDialog()) << p;
	}
}

TEST_F(OrvaneDialog, SlidersShowAtOnceAndComputeWhenLetGoSteppersComputeAtOnce)
{
	Document document = GradientDocument(320, 240, kWPModeGrey);
	Run(document, {[&] {
			// Held: the value and box follow, the preview waits.
			EXPECT_FALSE(Computes([] { Input::TrackSlider(Control(11), {650, 421}, false); }));
			// The last held position, 421, sets sigma to 42.1. The release below, which adds no
			// positions, is what starts the computation.
			EXPECT_EQ(42.1f, Parameters().GetSigma());
			EXPECT_EQ("42", Control(16)->text);
			EXPECT_TRUE(Computes([] { Input::TrackSlider(Control(11), {}, true); }));

			EXPECT_TRUE(Computes([] { Input::TrackSlider(Control(12), {530}); }));
			EXPECT_FLOAT_EQ(0.53f, Parameters().GetAmount());
			EXPECT_EQ("53", Control(17)->text);

			// Stepper 22 moves sigma's slider 11 and box 16, and stepper 23 moves amount's slider
			// 12 and box 17. Part 20 adds ten positions and part 21 takes ten away. A step that
			// would leave 0..1000 keeps the position, as 5 - 10 does.
			struct
			{
				int stepper, slider, box;
				ControlPartCode part;
				SInt32 from, to;
				char const* text;
			} const clicks[] = {
				{22, 11, 16, 20, 995, 995, "99"}, // 1005 would leave the range: refused, yet recomputed
				{22, 11, 16, 20, 990, 1000, "100"}, {22, 11, 16, 21, 5, 5, "0"},      {22, 11, 16, 21, 421, 411, "41"},
				{23, 12, 17, 20, 530, 540, "54"},   {23, 12, 17, 21, 300, 290, "29"}, {23, 12, 17, 21, 3, 3, "0"},
				{23, 12, 17, 129, 300, 300, "30"}, // not an arrow: ignored
			};
			for (auto const& k : clicks)
			{
				SCOPED_TRACE(::testing::Message() << k.stepper << " from " << k.from);
				Input::TrackSlider(Control(k.slider), {k.from});
				bool const computed = Computes([&] { Input::PressArrow(Control(k.stepper), k.part); });
				EXPECT_EQ(k.to, Control(k.slider)->value);
				EXPECT_EQ(k.text, Control(k.box)->text);
				// Every arrow click computes, even one whose step was refused; only the non-arrow
				// part 129 does not.
				EXPECT_EQ(k.part != 129, computed);
			}
			// The amount ends at position 300 because part 129 changed nothing. Sigma ends at 411,
			// from the earlier step down from 421.
			EXPECT_FLOAT_EQ(0.3f, Parameters().GetAmount());
			EXPECT_FLOAT_EQ(41.1f, Parameters().GetSigma());
			Input::Escape(Window());
		}});
}

TEST_F(OrvaneDialog, OKFiltersAndStoresWhatAReplayReproduces)
{
	Document document = GradientDocument(360, 280, kWPModeRGB16);
	Document const original = document;
	// Sigma's slider at 250 gives sigma 25, and three up arrows take amount from the default 300
	// to 330; hence the stored 25 and 0.33. Control 1 is OK.
	short const result = Run(document, {[] {
								 Input::TrackSlider(Control(11), {250});
								 Input::PressArrow(Control(23), 20, 3);
								 Input::Click(Control(1));
							 }});
	ASSERT_EQ(kWPNoError, result);
	EXPECT_FALSE(document.SamePixelsAs(original));
	EXPECT_EQ("0:25\n1:0.33\n2:0.5\n3:0\n", ReadSettings());
	EXPECT_TRUE(WindowSizeSaved());
	ASSERT_TRUE(_host->RecordedDescriptor().has_value());
	// A replay of the recorded descriptor on the untouched document must give the same pixels as
	// the interactive run.
	EXPECT_TRUE(Replayed(original).SamePixelsAs(document));
}

TEST_F(OrvaneDialog, CancelWritesNothingButTheWindowRectangle)
{
	Document document = GradientDocument(300, 300, kWPModeGrey);
	Document const original = document;
	// Cancel (control 2) throws away the amount moved to 900: no settings file and no descriptor,
	// yet the window size is still kept.
	short const result = Run(document, {[] {
								 Input::TrackSlider(Control(12), {900});
								 Input::Click(Control(2));
							 }});
	EXPECT_EQ(kWPUserCancelled, result);
	EXPECT_TRUE(document.SamePixelsAs(original));
	EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
	EXPECT_TRUE(WindowSizeSaved());
	EXPECT_FALSE(_host->RecordedDescriptor().has_value());
}

TEST_F(OrvaneDialog, RunningOutOfMemoryInAStepperClickEndsTheDialogForTheHostToReport)
{
	Document document = GradientDocument(300, 300, kWPModeRGB);
	Document const original = document;
	std::size_t const alerts = Windowing::Alerts().size();
	short const result = Run(document, {[this] {
								 // With every allocation refused from here on, the down arrow's
								 // recomputation cannot get memory. The dialog then closes with
								 // kWPOutOfMemory and shows no alert of its own.
								 _host->RefuseAllocationsAfter(0);
								 Input::PressArrow(Control(22), 21);
							 }});
	EXPECT_EQ(kWPOutOfMemory, result);
	EXPECT_EQ(alerts, Windowing::Alerts().size());
	EXPECT_TRUE(Windowing::Windows().empty());
	EXPECT_TRUE(document.SamePixelsAs(original));
	EXPECT_TRUE(WindowSizeSaved());
}

TEST_F(OrvaneDialog, TheWindowKeepsWithinItsLimitsAndThePanesShareItsWidth)
{
	Document document = GradientDocument(900, 700, kWPModeRGB);
	Run(document, {[] {
			// The window may range from a 480 x 500 minimum to a 1000 x 800 maximum.
			ExpectWindowLimits(Window(), 480, 500, 1000, 800);
			Rect const okBefore = Control(1)->bounds;
			Input::UserResize(Window(), 800, 700);
			// Proxy 1 is the before pane and proxy 0 the after pane. After the resize both must
			// have the same size, and the after pane must start right of the before pane.
			XPSProxy::XBounds const before = Dialog().GetProxies()[1].GetBoundsInClient();
			XPSProxy::XBounds const after = Dialog().GetProxies()[0].GetBoundsInClient();
			EXPECT_EQ(before.GetExtents()[0], after.GetExtents()[0]);
			EXPECT_EQ(before.GetExtents()[1], after.GetExtents()[1]);
			EXPECT_GT(after.GetLeft()[0], before.GetRight()[0] - 1);
			// Going from the 480 x 500 minimum to 800 x 700, OK moves down by the full 200 of
			// extra height. It moves right by only 160, half of the 320 extra width, which the two
			// panes share.
			EXPECT_EQ(200, Control(1)->bounds.top - okBefore.top);
			EXPECT_EQ(160, Control(1)->bounds.left - okBefore.left);
			Input::Return(Window());
		}});
}

// What 'filterhost help' says of the dialog, against the dialog.
TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheWindow)
{
	// Every label named in the parameter descriptions must appear in the window's description
	// file.
	ExpectDialogLabelsInTheWindow(ORVANE_PROPERTIES, ORVANE_RESOURCES_DIR "/Orvane V2.wdesc.xml");
}

TEST(ParameterDescriptions, TheDialogScalesAreTheProductsOwn)
{
	// Each scripting key is paired with the value the dialog shows for it: peL0 with the sigma
	// box, and peL1 with the amount as a whole percent.
	ExpectTheDialogScalesOf(ORVANE_PROPERTIES, {{"peL0",
												 [](float v) {
													 XOrvaneParameters parameters;
													 parameters.SetSigma(v);
													 return parameters.GetSigmaForBox();
												 },
												 1},
												{"peL1",
												 [](float v) {
													 XOrvaneParameters parameters;
													 parameters.SetAmount(v);
													 return parameters.GetAmountForDialog();
												 },
												 1}});
}
