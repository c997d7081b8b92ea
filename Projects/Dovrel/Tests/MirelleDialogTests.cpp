// Mirelle's dialog as a person uses it: a run with the dialog in the host
// stand-in over the scripted windowing backend, steps reading and working the
// controls, and replays of what OK recorded.
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraDialogSession.h"
#include "MirelleTestSupport.h"
#include "ParameterDescriptions.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowLimitsExpectation.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XDovrelDialog.h"
#include "XKestraneParameters.h"
#include "XPSPixelBuffer.h"
#include "XPSPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	// Squares and stripes: a blur changes most pixels.
	Document Checks(int width, int height, int16_t mode)
	{
		Document document(width, height, mode);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
				{
					double const v = 0.2 + 0.4 * (((x / 7) + (y / 7)) % 2) + 0.1 * k + 0.2 * ((x / 19) % 2);
					document.Set(x, y, k, unsigned(v * document.FullScale()));
				}
		return document;
	}

	// The samples of the result pane's current image.
	std::vector<unsigned char> ResultSamples()
	{
		XPSProxy& pane = XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[0];
		XPSPixelBufferLock lock(pane.GetImage());
		XPSPixelMap const map = lock.GetPixelMap();
		XPSPixelMap::XBounds const box = map.GetBounds();
		std::size_t const row = std::size_t(box.GetExtents()[0]) * XPSPixelMap::GetBytesPerPixelCount(map.imageMode);
		std::vector<unsigned char> samples(row * std::size_t(box.GetExtents()[1]));
		for (int y = 0; y < box.GetExtents()[1]; ++y)
			std::memcpy(samples.data() + row * std::size_t(y),
						static_cast<unsigned char const*>(map.baseAddress) + std::ptrdiff_t(y) * map.rowBytes, row);
		return samples;
	}

	class MirelleDialog : public MirelleFixture, public CameraDialogSession
	{
	protected:
		MirelleDialog() : CameraDialogSession(MIRELLE_RESOURCES, "Mirelle V2") {}

		// Runs Mirelle with its dialog over the document, opened on the stored
		// focus and grain (none: the defaults); answers the result.
		short RunDialog(Document& document, std::deque<Windowing::ScriptedBackend::Step> steps,
						std::optional<std::pair<double, double>> stored = std::nullopt)
		{
			return CameraDialogSession::RunDialog(*Mirelle(), document, std::move(steps),
												  stored ? Replay(stored->first, stored->second) : TestHostOptions());
		}
	};
}

// Sliders and boxes open on the defaults or the stored values; OK without a
// change stores them again.
TEST_F(MirelleDialog, OpensOnTheStoredValues)
{
	struct
	{
		char const* name;
		std::optional<std::pair<double, double>> stored;
		SInt32 blurSlider;
		std::string blurBox;
		SInt32 grainSlider;
		std::string grainBox;
		double focus, grain;
	} const cases[] = {
		{"defaults", std::nullopt, 80, "1.0", 184, "1.8", 1.0, 0.0204},
		{"largest", std::make_pair(40.0, 1.0 / 9), 1000, "40.0", 1000, "10.0", 40.0, 1.0 / 9},
		{"smallest", std::make_pair(0.1, 0.0), 0, "0.1", 0, "0.0", 0.1, 0.0},
	};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.name);
		Document document = Checks(64, 48, kWPModeRGB);
		EXPECT_EQ(0, RunDialog(document, {[&c] {
								   EXPECT_EQ(c.blurSlider, Value(XDovrelDialog::kBlurSlider));
								   EXPECT_EQ(c.blurBox, Text(XDovrelDialog::kBlurEditBox));
								   EXPECT_EQ(c.grainSlider, Value(XDovrelDialog::kGrainSlider));
								   EXPECT_EQ(c.grainBox, Text(XDovrelDialog::kGrainEditBox));
								   OK();
							   }},
							   c.stored));
		EXPECT_NEAR(c.focus, Recorded("doV0"), 1e-6);
		EXPECT_NEAR(c.grain, Recorded("doV2"), 1e-6);
	}
}

// Sliders set the values and boxes; steppers move ten positions and refuse to
// leave 0..1000.
TEST_F(MirelleDialog, SlidersAndSteppersEditTheParameters)
{
	Document document = Checks(64, 48, kWPModeGrey);
	EXPECT_EQ(
		0, RunDialog(document, {[] {
						 Windowing::Input::TrackSlider(Control(XDovrelDialog::kGrainSlider), {500, 1000});
						 EXPECT_EQ("10.0", Text(XDovrelDialog::kGrainEditBox));
						 Windowing::Input::PressArrow(Control(XDovrelDialog::kGrainStepper), kControlUpButtonPart);
						 EXPECT_EQ(1000, Value(XDovrelDialog::kGrainSlider));
						 Windowing::Input::PressArrow(Control(XDovrelDialog::kGrainStepper), kControlDownButtonPart, 2);
						 EXPECT_EQ(980, Value(XDovrelDialog::kGrainSlider));
						 EXPECT_EQ("9.8", Text(XDovrelDialog::kGrainEditBox));

						 SetControlValue(Control(XDovrelDialog::kBlurSlider), 5);
						 Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper), kControlDownButtonPart);
						 EXPECT_EQ(5, Value(XDovrelDialog::kBlurSlider));
						 SetControlValue(Control(XDovrelDialog::kBlurSlider), 995);
						 Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper), kControlUpButtonPart);
						 EXPECT_EQ(995, Value(XDovrelDialog::kBlurSlider));
						 Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper), kControlDownButtonPart, 3);
						 EXPECT_EQ(965, Value(XDovrelDialog::kBlurSlider));
						 EXPECT_EQ("36.6", Text(XDovrelDialog::kBlurEditBox));
						 OK();
					 }}));
	EXPECT_NEAR(0.98 / 9, Recorded("doV2"), 1e-6);
	EXPECT_NEAR(0.1 + 39.9 * (std::pow(10.0, 0.965) - 1.0) / 9.0, Recorded("doV0"), 1e-3);
}

// Dragging a slider only redraws; letting it go, a stepper click and a camera
// command compute a new preview. Other commands are not the dialog's.
TEST_F(MirelleDialog, PreviewFollowsReleasesSteppersAndTheCamera)
{
	Document document = Checks(320, 300, kWPModeRGB);
	document.SetEXIF(CameraEXIF());
	EXPECT_EQ(0, RunDialog(document, {[] {
							   std::vector<unsigned char> const opened = ResultSamples();
							   Windowing::Input::TrackSlider(Control(XDovrelDialog::kBlurSlider), {300, 400}, false);
							   EXPECT_EQ("6.8", Text(XDovrelDialog::kBlurEditBox));
							   EXPECT_EQ(opened, ResultSamples());
							   Windowing::Input::TrackSlider(Control(XDovrelDialog::kBlurSlider), {400});
							   std::vector<unsigned char> const released = ResultSamples();
							   EXPECT_NE(opened, released);

							   Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper), kControlUpButtonPart);
							   std::vector<unsigned char> const stepped = ResultSamples();
							   EXPECT_NE(released, stepped);

							   EXPECT_EQ("Tessary: on", Text(200));
							   std::vector<std::string> const stops = Control(206)->menu->items;
							   ASSERT_GE(stops.size(), 3u);
							   Windowing::Input::ChoosePopupItem(Control(206), static_cast<int>(stops.size()) - 1);
							   EXPECT_NE(stepped, ResultSamples());

							   EXPECT_EQ(eventNotHandledErr,
										 Windowing::Input::Command(Window(), MakeFourCharCode("CALC")));
							   OK();
						   }},
						   std::make_pair(1.0, 0.0)));
}

// OK applies what the dialog shows, and a replay of what it recorded gives
// the same image: with grain 0, and with grain under the same fixed seed.
// Cancel leaves the image and records nothing.
TEST_F(MirelleDialog, OKAppliesWhatAReplayAppliesAndCancelNothing)
{
	for (int grainSteps : {0, 3})
	{
		SCOPED_TRACE(grainSteps);
		Document const original = Checks(96, 80, kWPModeRGB);
		Document viaDialog = original;
		EXPECT_EQ(0, RunDialog(viaDialog, {[grainSteps] {
								   Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper),
																kControlUpButtonPart, 20);
								   Windowing::Input::TrackSlider(Control(XDovrelDialog::kGrainSlider), {0});
								   Windowing::Input::PressArrow(Control(XDovrelDialog::kGrainStepper),
																kControlUpButtonPart, grainSteps);
								   OK();
							   }},
							   std::make_pair(1.0, 0.05)));
		EXPECT_NEAR(grainSteps * 10 / 9000.0, Recorded("doV2"), 1e-6);
		EXPECT_FALSE(viaDialog.SamePixelsAs(original));

		Document replayed = original;
		TestHost host(replayed, Replay(Recorded("doV0"), Recorded("doV2")));
		EXPECT_EQ(0, host.Run(*Mirelle()));
		EXPECT_TRUE(replayed.SamePixelsAs(viaDialog));
	}

	Document document = Checks(64, 48, kWPModeRGB);
	Document const original = document;
	EXPECT_EQ(kWPUserCancelled, RunDialog(document, {[] {
											  Windowing::Input::PressArrow(Control(XDovrelDialog::kBlurStepper),
																		   kControlUpButtonPart, 5);
											  Cancel();
										  }}));
	EXPECT_FALSE(recorded.has_value());
	EXPECT_TRUE(document.SamePixelsAs(original));
}

// The window keeps within 493 x 638 and 1000 x 800; a larger window gives the
// panes the room, and the result pane a new preview of its larger area.
TEST_F(MirelleDialog, ResizingGrowsThePanesWithinTheLimits)
{
	Document document = Checks(900, 700, kWPModeRGB);
	EXPECT_EQ(0, RunDialog(document, {[] {
							   ExpectWindowLimits(Window(), 493, 638, 1000, 800);
							   Rect before, result;
							   GetControlBounds(Control(13), &result);
							   std::size_t const opened = ResultSamples().size();
							   Windowing::Input::UserResize(Window(), 1200, 900, 2);
							   Rect window;
							   GetWindowPortBounds(Window(), &window);
							   EXPECT_EQ(1000, window.right - window.left);
							   EXPECT_EQ(800, window.bottom - window.top);
							   Rect grown;
							   GetControlBounds(Control(13), &grown);
							   GetControlBounds(Control(3), &before);
							   EXPECT_GT(grown.right - grown.left, result.right - result.left);
							   EXPECT_GT(grown.bottom - grown.top, result.bottom - result.top);
							   EXPECT_LT(before.right, grown.left);
							   EXPECT_GT(ResultSamples().size(), opened);
							   OK();
						   }}));
}

// Every position of both sliders survives value -> position -> value ->
// position, so a stored value reopens where it was set.
TEST(MirelleDialogPositions, EveryPositionRoundTrips)
{
	XKestraneParameters values;
	for (int position = 0; position <= 1000; ++position)
	{
		values.SetFocusAdjustmentWithValueInMappedDisplayRange(position / 1000.0f);
		values.SetGaussianVariance(position / 1000.0f);
		EXPECT_EQ(position, std::lround(values.GetFocusAdjustmentMappedToDisplayRange() * 1000.0f));
		EXPECT_EQ(position, std::lround(values.GetGaussianVarianceNormalised() * 1000.0f));
	}
}

// What 'filterhost help' says of the dialog, against the dialog.
TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheWindow)
{
	ExpectDialogLabelsInTheWindow(MIRELLE_PROPERTIES, MIRELLE_RESOURCES_DIR "/Mirelle V2.wdesc.xml");
}

TEST(ParameterDescriptions, TheDialogScalesAreTheProductsOwn)
{
	auto const with = ParametersWith<XKestraneParameters>;
	ExpectTheDialogScalesOf(
		MIRELLE_PROPERTIES,
		{// The amount box shows the amount itself.
		 {"doV0", [&](float v) { return with(XKestraneParameters::kFocusKey, v).GetRawFocusAdjustmentValue(); }, 1e-4},
		 {"doV2",
		  [&](float v) { return with(XKestraneParameters::kGaussianVarianceKey, v).GetGaussianVarianceForUser(); },
		  1e-4}});
}
