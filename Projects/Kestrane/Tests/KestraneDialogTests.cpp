// Kestrane's dialog as a person uses it: a run with the dialog in the host
// stand-in over the scripted windowing backend, steps reading and working the
// controls.
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraDialogSession.h"
#include "KestraneTestSupport.h"
#include "ParameterDescriptions.h"
#include "ReplayOptions.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XKestraneDialog.h"
#include "XKestraneParameters.h"
#include "XPSPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	int const kTileSide = 128;

	class KestraneDialog : public KestraneFixture, public CameraDialogSession
	{
	protected:
		KestraneDialog() : CameraDialogSession(KESTRANE_RESOURCES, "Kestrane V2") {}

		// Runs Kestrane with its dialog over the document, opened on the
		// values (a descriptor that asks for the dialog); answers the result.
		short RunDialog(Document& document, std::deque<Windowing::ScriptedBackend::Step> steps, double focus = 1.0,
						double threshold = 0.0, int autoFocus = 0)
		{
			return CameraDialogSession::RunDialog(*Kestrane(), document, std::move(steps),
												  Replay(focus, threshold, autoFocus));
		}

		// The tiles of the full-size image the run has asked the host for so
		// far. Only the automatic estimate reads them, one at a time, unless
		// the input the host last gave holds them.
		std::vector<VRect> TilesRead() const
		{
			std::vector<VRect> tiles;
			for (AdvanceRequest const& request : host->Advances())
				if (request.inputRate == kWPRateLevel0 && request.inRect.right - request.inRect.left == kTileSide &&
					request.inRect.bottom - request.inRect.top == kTileSide)
					tiles.push_back(request.inRect);
			return tiles;
		}
	};
}

// Whether automatic deblur is offered, from the image's size, the camera data
// and the stored state.
TEST_F(KestraneDialog, AutomaticDeblurIsOfferedOnLargeImagesWithCameraData)
{
	struct
	{
		char const* name;
		int width, height;
		bool camera;
		int state;
		std::string message;
		bool boxEnabled, boxChecked, modesEnabled, deblurEnabled;
		int storedState; // after OK
	} const cases[] = {
		{"no camera data", 320, 300, false, 0, XKestraneDialog::sNoTessary, false, false, false, true, 0},
		{"no camera data with state 1", 320, 300, false, 1, XKestraneDialog::sNoTessary, false, false, false, true, 0},
		{"camera data", 320, 300, true, 0, "", true, false, false, true, 0},
		{"256 x 256 with state 2", 256, 256, true, 2, "", true, true, true, false, 2},
		{"state 1", 320, 300, true, 1, "", true, true, true, false, 1},
		{"255 x 400 with state 2", 255, 400, true, 2, XKestraneDialog::sSmallImage, false, false, false, true, 0},
	};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.name);
		ForgetCameras();
		Document document = Texture(c.width, c.height, kWPModeRGB);
		if (c.camera)
			document.SetEXIF(CameraEXIF());
		else
			document.SetEXIF({});
		EXPECT_EQ(0, RunDialog(document, {[&c] {
								   EXPECT_EQ(c.message, Text(160)) << Text(201) << "/" << Text(200) << "/" << Text(208);
								   EXPECT_EQ(c.boxEnabled, Enabled(152));
								   EXPECT_EQ(c.boxChecked, Value(152) != 0);
								   for (int id : {153, 154, 223})
									   EXPECT_EQ(c.modesEnabled, Enabled(id)) << id;
								   for (int id : {11, 16, 18, 101})
									   EXPECT_EQ(c.deblurEnabled, Enabled(id)) << id;
								   EXPECT_EQ(c.state == 2, Value(154) != 0);
								   OK();
							   }},
							   1.0, 0.0, c.state));
		EXPECT_EQ(c.storedState, Recorded("keS4"));
	}
}

// Sliders, steppers and boxes: values from the stored settings, the stepper's
// limits, and the camera form turning automatic deblur on.
TEST_F(KestraneDialog, ControlsEditTheParameters)
{
	Document document = Texture(320, 300, kWPModeRGB);
	document.SetEXIF({});
	EXPECT_EQ(0, RunDialog(document,
						   {
							   [] {
								   // Focus 3 and threshold 0.25 (slider 500).
								   EXPECT_EQ("3.0", Text(16));
								   EXPECT_EQ("50", Text(17));
								   EXPECT_EQ(500, Value(12));
								   Windowing::Input::PressArrow(Control(19), kControlUpButtonPart);
								   EXPECT_EQ(510, Value(12));
								   EXPECT_EQ("51", Text(17));
							   },
							   [] {
								   SetControlValue(Control(11), 995);
								   Windowing::Input::PressArrow(Control(18), kControlUpButtonPart);
								   EXPECT_EQ(995, Value(11));
								   Windowing::Input::PressArrow(Control(18), kControlDownButtonPart, 2);
								   EXPECT_EQ(975, Value(11));
								   EXPECT_EQ("37.5", Text(16));
								   Windowing::Input::TrackSlider(Control(11), {600});
								   EXPECT_EQ("13.3", Text(16));
							   },
							   [] {
								   EXPECT_EQ(XKestraneDialog::sNoTessary, Text(160));
								   OK();
							   },
						   },
						   3.0, 0.25));
	EXPECT_NEAR(0.1 + 39.9 * (std::pow(10.0, 0.6) - 1.0) / 9.0, Recorded("keS0"), 1e-3);
	EXPECT_GT(Recorded("keS1"), 0.25);
	EXPECT_EQ(0, Recorded("keS4"));
}

// Turning automatic deblur on with the preview-area mode takes the deblur
// controls away and stores state 1; Calculate measures the previewed area.
TEST_F(KestraneDialog, AutomaticDeblurFromThePreviewArea)
{
	Document document = BlurredByMirelle(Texture(400, 320, kWPModeGrey), 4.0);
	document.SetEXIF(CameraEXIF());
	EXPECT_EQ(0, RunDialog(document,
						   {
							   [] {
								   Windowing::Input::Click(Control(152));
								   for (int id : {11, 16, 18, 101})
									   EXPECT_FALSE(Enabled(id)) << id;
								   EXPECT_TRUE(Enabled(223));
								   EXPECT_NE(0, Value(153));
								   Windowing::Input::Click(Control(223));
								   EXPECT_EQ("", Text(160));
								   EXPECT_NE(0, Value(11));
							   },
							   [] { OK(); },
						   },
						   0.1));
	EXPECT_EQ(1, Recorded("keS4"));
	EXPECT_GT(Recorded("keS0"), 0.1);
}

// An image with nothing to measure gives no estimate: the message says so and
// the deblur amount stays as it was, in either mode.
TEST_F(KestraneDialog, CalculateWithoutAnEstimateLeavesTheAmountAlone)
{
	for (int state : {1, 2})
	{
		SCOPED_TRACE(state);
		Document document(320, 300, kWPModeGrey);
		document.SetEXIF(CameraEXIF());
		EXPECT_EQ(0, RunDialog(document, {[] {
								   SInt32 const before = Value(11);
								   Windowing::Input::Click(Control(223));
								   EXPECT_EQ(XKestraneDialog::sNoEstimate, Text(160));
								   EXPECT_EQ(before, Value(11));
								   OK();
							   }},
							   2.0, 0.0, state));
		EXPECT_NEAR(2.0, Recorded("keS0"), 1e-6);
	}
}

// A value set from a slider position reopens the dialog at that position: the
// nearest one, never one below through float error (positions where
// truncation would lose one).
TEST_F(KestraneDialog, SlidersReopenAtThePositionTheValuesCameFrom)
{
	Document document = Texture(320, 300, kWPModeGrey);
	for (int position : {2, 3, 6, 8, 999})
	{
		SCOPED_TRACE(position);
		XKestraneParameters values;
		values.SetFocusAdjustmentWithValueInMappedDisplayRange(position / 1000.0f);
		values.SetThresholdWithValueInMappedDisplayRange(position / 1000.0f);
		EXPECT_EQ(-128, RunDialog(document, {[position] {
									  EXPECT_EQ(position, Value(11));
									  EXPECT_EQ(position, Value(12));
									  Cancel();
								  }},
								  values.GetRawFocusAdjustmentValue(), values.GetThresholdVariable()));
	}
}

// OK applies what a replay of its record applies. With automatic deblur off
// the images are the same; with it on the record keeps it on, and a replay
// estimates again, whatever deblur amount was recorded.
TEST_F(KestraneDialog, OKAppliesWhatAReplayOfItsRecordApplies)
{
	Document original = BlurredByMirelle(Texture(320, 300, kWPModeGrey), 3.0);
	original.SetEXIF(CameraEXIF());
	auto replay = [this](Descriptor const& descriptor, Document const& input) {
		Document output = input;
		TestHost host(output, ReplayOptions(descriptor));
		EXPECT_EQ(kWPNoError, host.Run(*Kestrane()));
		return output;
	};

	Document viaDialog = original;
	EXPECT_EQ(0, RunDialog(viaDialog, {[] {
							   Windowing::Input::PressArrow(Control(18), kControlUpButtonPart, 25);
							   Windowing::Input::TrackSlider(Control(12), {150});
							   OK();
						   }}));
	ASSERT_TRUE(recorded.has_value());
	EXPECT_EQ(0, Recorded("keS4"));
	EXPECT_FALSE(viaDialog.SamePixelsAs(original));
	EXPECT_TRUE(replay(*recorded, original).SamePixelsAs(viaDialog));

	Document automatic = original;
	EXPECT_EQ(0, RunDialog(automatic, {[] {
							   Windowing::Input::Click(Control(223));
							   OK();
						   }},
						   1.0, 0.0, 2));
	ASSERT_TRUE(recorded.has_value());
	EXPECT_EQ(2, Recorded("keS4"));
	Descriptor other = *recorded;
	other.Set(MakeKey("keS0"), 20.0);
	EXPECT_TRUE(replay(*recorded, original).SamePixelsAs(replay(other, original)));
}

// Calculate in the centre-weighted mode measures the image once: a second
// Calculate, even after the amount was changed by hand, puts the slider back
// on the same estimate without reading a tile. A camera command drops the
// estimate, and the next Calculate measures again.
TEST_F(KestraneDialog, CentreWeightedEstimateIsReusedUntilACameraCommand)
{
	Document document = BlurredByMirelle(Texture(640, 480, kWPModeGrey), 4.0);
	document.SetEXIF(CameraEXIF());
	EXPECT_EQ(0, RunDialog(document, {[this] {
							   ASSERT_NE(0, Value(154));
							   std::size_t const opened = TilesRead().size();
							   Windowing::Input::Click(Control(223));
							   std::size_t const measured = TilesRead().size();
							   EXPECT_GT(measured, opened);
							   SInt32 const estimate = Value(11);
							   EXPECT_GT(estimate, 0);

							   Windowing::Input::Click(Control(152));
							   Windowing::Input::PressArrow(Control(18), kControlDownButtonPart, 3);
							   EXPECT_NE(estimate, Value(11));
							   Windowing::Input::Click(Control(152));
							   Windowing::Input::Click(Control(223));
							   EXPECT_EQ(estimate, Value(11));
							   EXPECT_EQ(measured, TilesRead().size());

							   std::vector<std::string> const stops = Control(206)->menu->items;
							   ASSERT_GE(stops.size(), 3u);
							   Windowing::Input::ChoosePopupItem(Control(206), static_cast<int>(stops.size()) - 1);
							   EXPECT_EQ(measured, TilesRead().size());
							   Windowing::Input::Click(Control(223));
							   EXPECT_GT(TilesRead().size(), measured);
							   EXPECT_EQ("", Text(160));
							   OK();
						   }},
						   0.1, 0.0, 2));
	EXPECT_EQ(2, Recorded("keS4"));
}

// At zoom -2 Calculate in the preview-area mode measures the full-size tile
// centred (within a cell of that level) on what the result pane shows: the
// sharp middle of an image whose left part is blurred, the part the pane's
// own cells at level -2, taken for full-size ones, would point into; and on
// an image the pane shows whole, with black beyond its right and bottom
// edges, the picture's middle.
TEST_F(KestraneDialog, PreviewAreaEstimateAtNegativeZoomMeasuresWhatThePaneShows)
{
	struct
	{
		int width, height;
		int blurredColumns; // on the left
	} const cases[] = {{1280, 1280, 400}, {640, 480, 0}};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.width);
		Document const sharp = DeadLeavesDocument(c.width, c.height, kWPModeGrey);
		Document document = sharp;
		if (c.blurredColumns > 0)
		{
			Document const blurred = BlurredByMirelle(sharp, 6.0);
			for (int y = 0; y < document.Height(); ++y)
				for (int x = 0; x < c.blurredColumns; ++x)
					document.Set(x, y, 0, blurred.Get(x, y, 0));
		}
		document.SetEXIF(CameraEXIF());
		EXPECT_EQ(0,
				  RunDialog(document, {[this] {
								XPSProxy const& pane =
									XPSPlugin::GetPlugin().GetPluginDialog().GetProxies()[XKestraneDialog::kResultPane];
								for (int k = 0; k < 4 && pane.GetProxyLevel() > -2; ++k)
									Windowing::Input::Click(Control(6));
								for (int k = 0; k < 4 && pane.GetProxyLevel() < -2; ++k)
									Windowing::Input::Click(Control(5));
								ASSERT_EQ(-2, pane.GetProxyLevel());
								XPSProxy::XCentre const centre = pane.GetProxyCentreAtLevel0();

								std::size_t const opened = TilesRead().size();
								Windowing::Input::Click(Control(223));
								std::vector<VRect> const tiles = TilesRead();
								ASSERT_EQ(opened + 1, tiles.size());
								EXPECT_NEAR(centre[0], (tiles.back().left + tiles.back().right) / 2.0, 4.0);
								EXPECT_NEAR(centre[1], (tiles.back().top + tiles.back().bottom) / 2.0, 4.0);
								EXPECT_EQ("", Text(160));
								OK();
							}},
							0.1, 0.0, 1));
		// The sharp part gives the least amount; the blurred part reads above 4.
		if (c.blurredColumns > 0)
		{
			EXPECT_LT(Recorded("keS0"), 0.3);
		}
	}
}

// What 'filterhost help' says of the dialog, against the dialog.
TEST(ParameterDescriptions, EveryDialogLabelIsALabelOfTheWindow)
{
	ExpectDialogLabelsInTheWindow(KESTRANE_PROPERTIES, KESTRANE_RESOURCES_DIR "/Kestrane V2.wdesc.xml");
}

TEST(ParameterDescriptions, TheDialogScalesAreTheProductsOwn)
{
	auto const with = ParametersWith<XKestraneParameters>;
	ExpectTheDialogScalesOf(
		KESTRANE_PROPERTIES,
		{// The amount box shows the amount itself.
		 {"keS0", [&](float v) { return with(XKestraneParameters::kFocusKey, v).GetRawFocusAdjustmentValue(); }, 1e-4},
		 {"keS1",
		  [&](float v) {
			  return 100.0 * with(XKestraneParameters::kThresholdKey, v).GetThresholdMappedToDisplayRange();
		  },
		  1e-3}});
}
