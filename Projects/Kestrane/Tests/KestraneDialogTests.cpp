// Kestrane's dialog as a person uses it: a run with the dialog in the host
// stand-in over the scripted windowing backend, steps reading and working the
// controls.
#include <cmath>
#include <deque>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "EXIFBlockBuilder.h"
#include "KestraneDialogSession.h"
#include "KestraneTestSupport.h"
#include "ScriptedBackend.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XKestraneDialog.h"
#include "XKnownCameraCollection.h"
#include "XPSPlugin.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

using namespace Wendale::HostStandin;
using namespace KestraneTest;

namespace
{
	// EXIF with f/5.6 and 5 micrometre pixels: the camera model is on.
	std::vector<std::uint8_t> CameraEXIF()
	{
		EXIFBlockBuilder block(false);
		block.AddText(kIFD0, 271, "Testmaker").AddText(kIFD0, 272, "Model 7");
		block.Add(kIFDExif, 33437, kTIFFRational, {56, 10});
		block.Add(kIFDExif, 41486, kTIFFRational, {2000, 1});
		block.Add(kIFDExif, 41488, kTIFFShort, {3});
		return block.Build();
	}

	class KestraneDialog : public KestraneFixture, public KestraneDialogSession
	{
	protected:
		KestraneDialog() : KestraneDialogSession(KESTRANE_RESOURCES) {}

		static void Forget() { ForgetCameras(); }

		// Runs Kestrane with its dialog over the document, opened on the
		// values (a descriptor that asks for the dialog); answers the result.
		short RunDialog(Document& document, std::deque<Windowing::ScriptedBackend::Step> steps, double focus = 1.0,
						double threshold = 0.0, int autoFocus = 0)
		{
			backend.Script(std::move(steps));
			HostOptions options = Replay(focus, threshold, autoFocus);
			options.playInfo = kWPPlayWithDialog;
			HostStandin host(document, options);
			short const result = host.Run(*Kestrane());
			EXPECT_EQ(0u, backend.StepsLeft());
			EXPECT_TRUE(host.Problems().empty()) << ::testing::PrintToString(host.Problems());
			recorded = host.RecordedDescriptor();
			return result;
		}

		double Recorded(char const* key) const
		{
			Descriptor::Value const* const value = recorded ? recorded->Find(MakeKey(key)) : nullptr;
			if (value == nullptr)
				return -1.0;
			return std::holds_alternative<double>(*value) ? std::get<double>(*value) : std::get<int32_t>(*value);
		}

		static SInt32 Value(int id) { return Control(id)->value; }

		std::optional<Descriptor> recorded;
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
		{"camera data", 320, 300, true, 0, "", true, false, false, true, 0},
		{"256 x 256 with state 2", 256, 256, true, 2, "", true, true, true, false, 2},
		{"state 1", 320, 300, true, 1, "", true, true, true, false, 1},
		{"255 x 400 with state 2", 255, 400, true, 2, XKestraneDialog::sSmallImage, false, true, false, true, 0},
	};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(c.name);
		Forget();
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
