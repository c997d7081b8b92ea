// The camera form of the filter dialog, used as a person uses it: a run of
// the focus-correction filter in the host stand-in opens its dialog over a
// document with or without EXIF camera data, and scripted steps read the
// lists and texts and choose entries in the pop-ups.
#include <clocale>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CameraDialogSession.h"
#include "CoreServices.h"
#include "EXIFBlockBuilder.h"
#include "GradientDocument.h"
#include "HostStandin.h"
#include "LinkedProduct.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XException.h"
#include "XKestraneDialog.h"
#include "XKnownCameraCollection.h"
#include "XPSPlugin.h"
#include "XParametersThatCanProvideOTFInformation.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	std::vector<std::string> const kStandardFStops = {"Select...", "1.0",  "1.2",  "1.4",  "1.7",  "2.0", "2.4",
													  "2.8",       "3.4",  "4.0",  "4.8",  "5.6",  "6.7", "8.0",
													  "9.5",       "11.0", "13.0", "16.0", "19.0", "22.0"};

	std::string const kDummyMaker = " Manufacturer...";
	std::string const kDummyModel = " Model...";

	// EXIF blocks: an f-number as a rational, and with it, when asked, the
	// focal-plane resolution of 5 micrometre pixels.
	std::vector<std::uint8_t> EXIF(std::uint32_t numerator, std::uint32_t denominator, bool pixelSize)
	{
		EXIFBlockBuilder block(false);
		block.AddText(kIFD0, 271, "Testmaker").AddText(kIFD0, 272, "Model 7");
		block.Add(kIFDExif, 33437, kTIFFRational, {numerator, denominator});
		if (pixelSize)
		{
			block.Add(kIFDExif, 41486, kTIFFRational, {2000, 1});
			block.Add(kIFDExif, 41488, kTIFFShort, {3});
		}
		return block.Build();
	}

	// A block the host hands over that holds no camera values: an image without
	// EXIF has no block at all.
	std::vector<std::uint8_t> EXIFWithoutCameraValues()
	{
		EXIFBlockBuilder block(false);
		block.AddText(kIFD0, 305, "Test Software");
		return block.Build();
	}

	// A private settings folder for each test; the camera list, when written,
	// knows Alpha's A1 (5 micrometre pixels) and Tiny (pixels too small for
	// the camera model) and Beta's B1.
	class CameraForm : public ::testing::Test, public CameraDialogSession
	{
	protected:
		CameraForm()
			: CameraDialogSession(KESTRANE_RESOURCES, "Kestrane V2"),
			  _preferences(kPreferencesFolderVariable, (_folder.GetPath() + "/config").c_str()),
			  _document(GradientDocument(320, 300, 3))
		{
			std::filesystem::create_directories(Common());
		}

		static void Forget() { ForgetCameras(); }

		std::string Common() const { return _folder.GetPath() + "/config/Wendale V2/Common"; }

		void WriteCameraList() const
		{
			std::ofstream(Common() + "/cameradetails.xml")
				<< "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
				   "<manufacturer><name>Beta</name>"
				   "<camera><model>B1</model><width>6e-6</width></camera></manufacturer>\n"
				   "<manufacturer><name>Alpha</name>"
				   "<camera><model>A1</model><width>5e-6</width></camera>"
				   "<camera><model>Tiny</model><width>0.4e-6</width></camera></manufacturer>\n";
		}

		void WriteLastCamera(std::string const& maker, std::string const& model) const
		{
			std::ofstream(Common() + "/LastCamera V2") << "0:" << maker << "\n1:" << model << "\n";
		}

		std::string LastCamera() const
		{
			std::ifstream file(Common() + "/LastCamera V2");
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		bool _hostOffersExif = true;

		// Runs the filter with its dialog; the steps act on the open dialog,
		// the last one ends it. Answers the run's result.
		short RunDialog(std::deque<Windowing::ScriptedBackend::Step> steps)
		{
			HostOptions options = TestHostOptions();
			options.offerEXIFProperty = _hostOffersExif;
			return CameraDialogSession::RunDialog(*GetLinkedProduct(KESTRANE_PROPERTIES), _document, std::move(steps),
												  options);
		}

		static std::vector<std::string> Entries(int id) { return Control(id)->menu->items; }
		static int SelectedIndex(int id) { return Control(id)->value - 1; }
		static std::string Selected(int id) { return Entries(id).at(SelectedIndex(id)); }
		static void Choose(int id, std::string const& entry)
		{
			std::vector<std::string> const entries = Entries(id);
			auto const found = std::find(entries.begin(), entries.end(), entry);
			ASSERT_NE(entries.end(), found) << entry;
			Windowing::Input::ChoosePopupItem(Control(id), static_cast<int>(found - entries.begin()));
		}
		static XParametersThatCanProvideOTFInformation& Parameters()
		{
			return dynamic_cast<XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection&>(
					   XPSPlugin::GetPlugin().GetPluginDialog())
				.GetOTFParameters();
		}
		// The result pane's pixels as drawn in the window.
		static std::vector<Windowing::RGB8> ResultPane()
		{
			Rect const bounds = Control(13)->bounds;
			std::vector<Windowing::RGB8> pixels;
			for (int y = bounds.top; y < bounds.bottom; ++y)
				for (int x = bounds.left; x < bounds.right; ++x)
					pixels.push_back(Window()->surface.At(x, y));
			return pixels;
		}

	private:
		ScopedTemporaryFolder _folder;
		ScopedEnvironmentVariable _preferences;

	protected:
		Document _document;
	};
}

TEST(CameraFormFStops, ANewFStopTakesItsNumericPlaceOnce)
{
	struct
	{
		std::string added;
		std::size_t position; // where it lands
		std::size_t count; // entries afterwards
	} const cases[] = {
		{"7.1", 13, 21}, // between "6.7" and "8.0"
		{"11.0", 15, 20}, // listed already
		{"0.9", 1, 21}, // after "Select...", which reads as 0
		{"32.0", 20, 21},
	};
	for (auto const& c : cases)
	{
		std::vector<std::string> list = kStandardFStops;
		XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::AddToFStopList(list, c.added);
		ASSERT_EQ(c.count, list.size()) << c.added;
		EXPECT_EQ(c.added, list[c.position]) << c.added;
		EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), sortFunctionForString)) << c.added;
	}
}

TEST(CameraFormFStops, TextsAreNumbersInTheCLocaleWhateverTheProcessLocale)
{
	char const* const german = std::setlocale(LC_ALL, "de_DE.utf8");
	if (german == nullptr)
		GTEST_SKIP() << "no German locale";
	std::vector<std::string> list = kStandardFStops;
	XPSPluginDialogWithBeforeProxyThatAllowsCameraSelection::AddToFStopList(list, "6.9");
	bool const ordered = sortFunctionForString("6.7", "6.9") && !sortFunctionForString("6.9", "6.7");
	std::setlocale(LC_ALL, "C");
	EXPECT_EQ("6.9", list.at(13));
	EXPECT_TRUE(ordered);
}

TEST(CameraFormParameters, ADialogWithoutOTFParametersFailsAnAssertion)
{
	XKestraneDialog dialog;
	EXPECT_THROW(dialog.GetOTFParameters(), XAssertionFailedException);
}

// What the form shows on opening, from the EXIF values, the last-used camera
// and the camera list.
TEST_F(CameraForm, OpensFromEXIFFromTheLastCameraOrWithNeither)
{
	struct Case
	{
		char const* name;
		std::optional<std::vector<std::uint8_t>> exif;
		bool cameraList;
		bool lastCamera; // Alpha's A1
		std::vector<std::string> makers, models;
		std::string maker, model;
		bool camerasEnabled;
		std::size_t fStopCount;
		std::string fStop;
		bool fStopEnabled;
		std::string onOff, state, camera;
	};
	std::vector<std::string> const allMakers = {kDummyMaker, "Alpha", "Beta"};
	std::vector<std::string> const alphaModels = {kDummyModel, "A1", "Tiny"};
	// clang-format off
	std::vector<Case> const cases = {
		{"no list, no EXIF property", std::nullopt, false, false,
		 {kDummyMaker}, {kDummyModel}, kDummyMaker, kDummyModel, true,
		 20, "Select...", false,
		 "Tessary: off", "This host application does not provide access to the information Tessary requires.",
		 "(No camera suggestion from EXIF)"},
		{"an image without EXIF", std::vector<std::uint8_t>{}, true, false,
		 allMakers, {kDummyModel}, kDummyMaker, kDummyModel, true,
		 20, "Select...", false,
		 "Tessary: off", "Please enter camera Make, Model and the f/# used:",
		 "(No camera suggestion from EXIF)"},
		{"an empty EXIF block", EXIFWithoutCameraValues(), true, false,
		 allMakers, {kDummyModel}, kDummyMaker, kDummyModel, true,
		 20, "Select...", false,
		 "Tessary: off", "Please enter camera Make, Model and the f/# used:",
		 "(No camera suggestion from EXIF)"},
		{"EXIF pixel size and f/5.6", EXIF(56, 10, true), true, false,
		 {"From EXIF", "From EXIF"}, {"From EXIF", "From EXIF"}, "From EXIF", "From EXIF", false,
		 20, "5.6", true,
		 "Tessary: on", "Please change f/# if necessary",
		 "(EXIF suggests Testmaker Model 7    f/#: 5.6)"},
		{"EXIF f/7.1 alone", EXIF(71, 10, false), true, false,
		 allMakers, {kDummyModel}, kDummyMaker, kDummyModel, true,
		 21, "7.1", false,
		 "Tessary: off", "Please enter camera Make, Model",
		 "(EXIF suggests Testmaker Model 7    f/#: 7.1)"},
		{"EXIF f/11 and the last camera", EXIF(11, 1, false), true, true,
		 allMakers, alphaModels, "Alpha", "A1", true,
		 20, "11.0", true,
		 "Tessary: on", "Please change camera and f/# if necessary",
		 "(EXIF suggests Testmaker Model 7    f/#: 11.0)"},
		{"the last camera without EXIF values", EXIFWithoutCameraValues(), true, true,
		 allMakers, alphaModels, "Alpha", "A1", true,
		 20, "Select...", true,
		 "Tessary: off", "Please enter the f/#",
		 "(No camera suggestion from EXIF)"},
	};
	// clang-format on
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::filesystem::remove(Common() + "/cameradetails.xml");
		std::filesystem::remove(Common() + "/LastCamera V2");
		if (c.cameraList)
			WriteCameraList();
		if (c.lastCamera)
			WriteLastCamera("Alpha", "A1");
		Forget();
		_hostOffersExif = c.exif.has_value();
		_document.SetEXIF(c.exif.value_or(std::vector<std::uint8_t>{}));
		EXPECT_EQ(-128, RunDialog({[&c] {
			EXPECT_EQ(c.makers, Entries(203));
			EXPECT_EQ(c.models, Entries(205));
			EXPECT_EQ(c.maker, Selected(203));
			EXPECT_EQ(c.model, Selected(205));
			EXPECT_EQ(c.camerasEnabled, Enabled(203));
			EXPECT_EQ(c.camerasEnabled, Enabled(205));
			EXPECT_EQ(c.fStopCount, Entries(206).size());
			EXPECT_EQ(c.fStop, Selected(206));
			EXPECT_EQ(c.fStopEnabled, Enabled(206));
			EXPECT_EQ(c.onOff, Text(200));
			EXPECT_EQ(c.state, Text(201));
			EXPECT_EQ(c.camera, Text(208));
			Cancel();
		}}));
	}
}

// A person chooses a maker, a model and f-numbers: the lists follow, every
// change of camera is remembered at once (also when the dialog is cancelled),
// and the choice reaches the parameters.
TEST_F(CameraForm, ChoosingACameraAndAnFStop)
{
	WriteCameraList();
	_document.SetEXIF(EXIFWithoutCameraValues());
	std::vector<std::string> lastCameras;
	auto remember = [this, &lastCameras] { lastCameras.push_back(LastCamera()); };
	EXPECT_EQ(-128, RunDialog({
						[&] {
							Choose(203, "Alpha");
							EXPECT_EQ((std::vector<std::string>{kDummyModel, "A1", "Tiny"}), Entries(205));
							EXPECT_EQ(kDummyModel, Selected(205));
							EXPECT_FALSE(Enabled(206));
							remember();
						},
						[&] {
							Choose(205, "A1");
							EXPECT_TRUE(Enabled(206));
							EXPECT_EQ("Tessary: off", Text(200));
							EXPECT_EQ("Please enter the f/#", Text(201));
							remember();
						},
						[&] {
							Choose(206, "4.0");
							EXPECT_EQ("Tessary: on", Text(200));
							EXPECT_EQ("Please change camera and f/# if necessary", Text(201));
							EXPECT_FLOAT_EQ(4.0f, Parameters().GetFStopFromSelection());
							EXPECT_FLOAT_EQ(5e-6f, Parameters().GetPixelSize());
						},
						[&] {
							// "Select..." empties the f-number.
							Choose(206, "Select...");
							EXPECT_EQ("Tessary: off", Text(200));
							EXPECT_FALSE(Parameters().IsFStopExistFromSelection());
							EXPECT_EQ("Please enter the f/#", Text(201));
						},
						[&] {
							// The dummy maker drops the model and is not remembered.
							Choose(203, kDummyMaker);
							EXPECT_EQ((std::vector<std::string>{kDummyModel}), Entries(205));
							EXPECT_FALSE(Enabled(206));
							EXPECT_FALSE(Parameters().IsPixelSizeExist());
							EXPECT_EQ("(No camera suggestion from EXIF)", Text(208));
							remember();
							Cancel();
						},
					}));
	EXPECT_EQ((std::vector<std::string>{"0:Alpha\n1: Model...\n", "0:Alpha\n1:A1\n", "0:Alpha\n1:A1\n"}), lastCameras);
	EXPECT_EQ("0:Alpha\n1:A1\n", LastCamera());
	EXPECT_FALSE(recorded.has_value());

	// The next dialog opens on the remembered camera; OK hands its pixel size on.
	Forget();
	EXPECT_EQ(0, RunDialog({[] {
				  EXPECT_EQ("Alpha", Selected(203));
				  EXPECT_EQ("A1", Selected(205));
				  Choose(206, "2.8");
				  OK();
			  }}));
	ASSERT_TRUE(recorded.has_value());
	Descriptor::Value const* const pixelSize = recorded->Find(MakeKey("keS3"));
	ASSERT_NE(nullptr, pixelSize);
	EXPECT_FLOAT_EQ(5e-6f, static_cast<float>(std::get<double>(*pixelSize)));
}

// The camera model is on exactly when the previews use it.
TEST_F(CameraForm, OnMeansTheDiffractionModelIsUsed)
{
	WriteCameraList();
	_document.SetEXIF(EXIF(71, 10, false));
	std::vector<Windowing::RGB8> disc;
	EXPECT_EQ(-128, RunDialog({
						[&disc] {
							// The EXIF f-number is applied from the start.
							EXPECT_FLOAT_EQ(7.1f, Parameters().GetFStopFromSelection());
							disc = ResultPane();
							Choose(203, "Alpha");
							Choose(205, "Tiny");
							// Pixels too small for the camera model at this f-number.
							EXPECT_TRUE(Parameters().IsFStopExistFromSelection());
							EXPECT_FALSE(Parameters().ICanProvideStoksethParameters());
							EXPECT_EQ("Tessary: off", Text(200));
							EXPECT_EQ(disc, ResultPane());
						},
						[&disc] {
							Choose(205, "A1");
							EXPECT_EQ("Tessary: on", Text(200));
							EXPECT_NE(disc, ResultPane());
							Choose(206, "4.0");
							EXPECT_FLOAT_EQ(4.0f, Parameters().GetFStopFromSelection());
						},
						[&disc] {
							// Without a model the list shows the EXIF f-number
							// again, and the selection takes it with it.
							Choose(203, "Beta");
							EXPECT_EQ("7.1", Selected(206));
							EXPECT_FALSE(Enabled(206));
							EXPECT_FLOAT_EQ(7.1f, Parameters().GetFStopFromSelection());
							EXPECT_EQ("Tessary: off", Text(200));
							EXPECT_EQ(disc, ResultPane());
							Choose(205, "B1");
							EXPECT_EQ("7.1", Selected(206));
							EXPECT_EQ("Tessary: on", Text(200));
							EXPECT_TRUE(Parameters().ICanProvideStoksethParameters());
							Cancel();
						},
					}));
}
