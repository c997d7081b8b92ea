// The OTF parameters a parameter set hands out from the focus adjustment and
// the camera data: EXIF of the running call's document, the user's camera,
// both or neither; and the texts that tell the user what is known.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "EXIFBlockBuilder.h"
#include "PreferencesFolderFixture.h"
#include "PublishedCall.h"
#include "TestHost.h"
#include "XKnownCameraCollection.h"
#include "XParametersThatCanProvideOTFInformation.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"
#include "XStoksethParametersFromEXIF.h"

using namespace Wendale::TestSupport;

namespace
{
	// The smallest concrete parameter set: it uses the default data holder, and every clone,
	// including one built from a holder, is a plain copy of itself that ignores the holder.
	class TestParameters : public XParametersThatCanProvideOTFInformation
	{
	public:
		explicit TestParameters(float focusAdjustment) : XParametersThatCanProvideOTFInformation(focusAdjustment) {}

		boost::shared_ptr<XDataHolder> GetDataHolder() const override { return ManufacturerDefaultDataHolder(); }
		boost::shared_ptr<XSelfDescriber> GetClone() const override
		{
			return boost::shared_ptr<XSelfDescriber>(new TestParameters(*this));
		}
		boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const&) const override
		{
			return GetClone();
		}
	};

	// Runs body inside a filter call on a document with the given EXIF block, on
	// the host stand-in; without a block the host does not offer the EXIF property.
	using Block = std::optional<std::vector<std::uint8_t>>;

	// After the body, the call must have released every handle it took and reported no problems.
	// The streamed front() is evaluated only when that expectation fails, so it never reads an
	// empty list.
	void InCall(Block const& exif, std::function<void()> const& body)
	{
		using namespace Wendale::HostStandin;
		using namespace Wendale::TestSupport;
		Document document(8, 8, kWPModeRGB);
		if (exif)
			document.SetEXIF(*exif);
		HostOptions options = TestHostOptions();
		// Whether the host offers the EXIF property is tied to having a block, so an empty
		// optional gives a host without the property.
		options.offerEXIFProperty = exif.has_value();
		TestHost host(document, options);
		CallPublished(host, [&body](FilterRecord&) { body(); });
		EXPECT_EQ(0, host.LiveHandles());
		EXPECT_TRUE(host.Problems().empty()) << host.Problems().front();
	}

	// The camera list holds Alpha's A1 (5 micrometre pixels) and Tiny (0.5).
	class OTFInformation : public PreferencesFolderFixture
	{
	protected:
		// Each test gets its own preferences folder, with a list of one maker, Alpha, whose Tiny
		// model has pixels a tenth the width of A1's.
		OTFInformation()
		{
			Forget();
			std::string const common = GetPreferences() + "/Wendale V2/Common";
			std::filesystem::create_directories(common);
			WriteFile(common + "/cameradetails.xml", "<manufacturer><name>Alpha</name>"
													 "<camera><model>A1</model><width>5e-6</width></camera>"
													 "<camera><model>Tiny</model><width>0.5e-6</width></camera>"
													 "</manufacturer>");
		}
		~OTFInformation() override { Forget(); }

		static void Forget()
		{
			XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
			XKnownCameraCollection::ForgetInstance();
		}

		// No camera chosen before: each case starts as a first run.
		void ForgetTheLastCamera()
		{
			// Forgetting the instances alone would reread the file, so the file itself must go for
			// the next store to read as empty.
			std::filesystem::remove(GetPreferences() + "/Wendale V2/Common/LastCamera V2");
			Forget();
		}
	};

	std::vector<std::uint8_t> CameraBlock()
	{
		// The tests expect this block to describe Testmaker Model 7 at f/2.8, with 5e-6 pixels.
		return EXIFBlockBuilder::Camera(false).Build();
	}

	// A block without camera values (an image without EXIF has no block at all).
	std::vector<std::uint8_t> NoCameraBlock()
	{
		EXIFBlockBuilder block(false);
		// A single text entry gives a well-formed block that carries no camera values.
		block.AddText(kIFD0, 305, "Test Software");
		return block.Build();
	}
}

TEST(FocusAdjustment, ZeroIsRepairedAndTheSliderMapIsExponential)
{
	// Zero is replaced differently by the two entry points: the constructor gives 0.1 and the
	// setter gives 0.01.
	TestParameters const zero(0.0f);
	EXPECT_EQ(0.1f, zero.GetFocusAdjustment());
	zero.SetFocusAdjustment(0.0f);
	EXPECT_EQ(0.01f, zero.GetFocusAdjustment());

	TestParameters parameters(1.0f);
	struct Case
	{
		float slider, focus;
	};
	// The slider maps 0 to 0.1 and 1 to 40, with 0.5 at about 9.686 rather than the linear
	// midpoint of 20.05. Reading the mapped value back must return the slider position to within
	// 1e-5.
	for (Case const c : {Case{0.0f, 0.1f}, Case{1.0f, 40.0f}, Case{0.5f, 9.686f}})
	{
		parameters.SetFocusAdjustmentWithValueInMappedDisplayRange(c.slider);
		EXPECT_NEAR(c.focus, parameters.GetFocusAdjustment(), 1e-3) << c.slider;
		EXPECT_NEAR(c.slider, parameters.GetFocusAdjustmentMappedToDisplayRange(), 1e-5);
	}
	// The overload that takes a value maps that focus adjustment onto the slider range, so the top
	// value, 40, gives 1.
	EXPECT_NEAR(1.0f, parameters.GetFocusAdjustment(40.0f), 1e-6);
}

TEST_F(OTFInformation, TheKindAndValuesHandedOutAtEachLevel)
{
	struct Case
	{
		char const* what;
		bool exif;
		char const* model; // the user's camera; null: none chosen
		float fStop; // the user's f-number; 0: none
		bool stokseth;
		float pixelSize;
	};
	// A camera alone, an f-number alone, or pixels too small for the f-number give no Stokseth
	// parameters. An EXIF pixel size counts but an EXIF f-number does not, and when both sources
	// exist, EXIF's 5e-6 overrides Tiny's 0.5e-6.
	Case const cases[] = {
		{"neither", false, nullptr, 0, false, 0},
		{"the user's camera and f-number", false, "A1", 4.0f, true, 5e-6f},
		{"the user's camera without an f-number", false, "A1", 0, false, 0},
		{"EXIF pixel size and the user's f-number", true, nullptr, 2.0f, true, 5e-6f},
		{"EXIF wins over the user's camera", true, "Tiny", 2.0f, true, 5e-6f},
		{"EXIF f-number alone is not the user's", true, nullptr, 0, false, 0},
		{"pixels too small for the f-number", false, "Tiny", 22.0f, false, 0},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		ForgetTheLastCamera();
		InCall(c.exif ? CameraBlock() : NoCameraBlock(), [&] {
			TestParameters parameters(3.0f);
			if (c.model != nullptr)
			{
				parameters.GetUserCameraSelection().SetManufacturerIndex("Alpha", true);
				parameters.GetUserCameraSelection().SetModelIndex(c.model);
			}
			// An f-number of 0 leaves none chosen.
			parameters.GetUserCameraSelection().SetFStop(c.fStop);
			EXPECT_EQ(c.stokseth, parameters.ICanProvideStoksethParameters());
			// Each step down a level halves the focus adjustment and doubles the pixel size. At
			// level -1, a focus of 3 becomes 1.5 and 5e-6 becomes 1e-5; at level -3 they are 0.375
			// and 4e-5.
			for (int const level : {0, -1, -3})
			{
				boost::shared_ptr<XOTFParameters> const otf = parameters.GetOTFParametersAtLevel(level);
				ASSERT_EQ(c.stokseth, otf->RepresentsStoksethParams()) << level;
				EXPECT_FLOAT_EQ(3.0f * std::exp2(float(level)), otf->GetRawFocusAdjustment());
				if (!c.stokseth)
					continue;
				// The reference dynamic_cast throws on a kind mismatch, which the ASSERT above has
				// already ruled out.
				XStoksethOTFParameters const& stokseth = dynamic_cast<XStoksethOTFParameters const&>(*otf);
				EXPECT_FLOAT_EQ(c.pixelSize * std::exp2(float(-level)), stokseth.GetPixelSize());
				// The f-number is the user's, unchanged at every level, and the derived diameter
				// must be finite.
				EXPECT_EQ(c.fStop, stokseth.GetFStop());
				EXPECT_TRUE(std::isfinite(stokseth.GetOTFDiameter()));
			}
			// The level-0 shortcut must describe the same parameters as asking for level 0.
			EXPECT_TRUE(parameters.GetOTFParametersAtLevel0()->MyOTFParametersAreTheSameAs(
				*parameters.GetOTFParametersAtLevel(0)));
		});
	}
}

TEST_F(OTFInformation, EachCallReadsItsOwnDocumentsEXIF)
{
	// Builds a block naming the given maker and model, with the rational 8/1 that the expected
	// text shows as f/# 8.0; every block built here is expected to give a pixel size of 6.4e-6.
	auto camera = [](char const* maker, char const* model) {
		EXIFBlockBuilder block(true);
		block.AddText(kIFD0, 271, maker).AddText(kIFD0, 272, model);
		block.Add(kIFDExif, 33437, kTIFFRational, {8, 1});
		block.Add(kIFDExif, 41486, kTIFFRational, {64, 10});
		block.Add(kIFDExif, 41488, kTIFFShort, {5});
		return block.Build();
	};
	// Cutting the block in half damages it, and a damaged block must read as no suggestion.
	std::vector<std::uint8_t> damaged = CameraBlock();
	damaged.resize(damaged.size() / 2);

	struct Case
	{
		char const* what;
		std::vector<std::uint8_t> exif;
		char const* camera;
		float pixelSize; // 0: none
	};
	// Nothing is cleared between cases, so the last case checks that the first block's camera is
	// read again after other documents' blocks and after none at all. The maker's name is dropped
	// regardless of case, keeping the model's own spelling (Nikon D750), but only as a whole word:
	// Sonya keeps Sony in front.
	Case const cases[] = {
		{"the camera", CameraBlock(), "(EXIF suggests Testmaker Model 7    f/#: 2.8)", 5e-6f},
		{"another camera", camera("Othermaker", "X"), "(EXIF suggests Othermaker X    f/#: 8.0)", 6.4e-6f},
		// A model named with its maker's name names the maker once.
		{"a model named with its maker", camera("Canon", "Canon PowerShot SX60 HS"),
		 "(EXIF suggests Canon PowerShot SX60 HS    f/#: 8.0)", 6.4e-6f},
		{"the maker in capitals", camera("NIKON", "Nikon D750"), "(EXIF suggests Nikon D750    f/#: 8.0)", 6.4e-6f},
		{"a model that only starts like its maker", camera("Sony", "Sonya 1"),
		 "(EXIF suggests Sony Sonya 1    f/#: 8.0)", 6.4e-6f},
		{"a damaged block", damaged, "(No camera suggestion from EXIF)", 0},
		{"no block", {}, "(No camera suggestion from EXIF)", 0},
		{"the camera again", CameraBlock(), "(EXIF suggests Testmaker Model 7    f/#: 2.8)", 5e-6f},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		InCall(c.exif, [&] {
			TestParameters const parameters(1.0f);
			EXPECT_EQ(c.camera, parameters.GetStringRepresentingCamera());
			// A block gives the pixel size and the f-number together or neither, so one expected
			// value decides both checks.
			EXPECT_EQ(c.pixelSize != 0, parameters.IsExifHasPixelSize());
			EXPECT_EQ(c.pixelSize != 0, parameters.IsExifHasFStop());
			if (c.pixelSize != 0)
			{
				EXPECT_FLOAT_EQ(c.pixelSize, parameters.GetPixelSize());
			}
		});
	}
	// Outside a call there is no document.
	EXPECT_FALSE(XParametersThatCanProvideOTFInformation::GetPixelSizeAndFStopFromEXIF());
}

TEST_F(OTFInformation, TheStateTextSaysWhatIsStillNeeded)
{
	struct Case
	{
		char const* what;
		bool offersProperty;
		bool exif;
		char const* model;
		float fStop;
		char const* text;
	};
	// A host without the property is reported even when a camera and an f-number are chosen;
	// too-small pixels come next. Otherwise the text names whichever of camera and f/# is still
	// missing, and with EXIF pixels the camera is no longer asked for.
	Case const cases[] = {
		{"a host without the property", false, false, "A1", 4.0f,
		 "This host application does not provide access to the information Tessary requires."},
		{"pixels too small", true, false, "Tiny", 22.0f,
		 "The camera's pixels are too small for Tessary at this f/#: the simple blur model is used."},
		{"nothing known", true, false, nullptr, 0, "Please enter camera Make, Model and the f/# used:"},
		{"an f-number only", true, false, nullptr, 4.0f, "Please enter camera Make, Model"},
		{"a camera only", true, false, "A1", 0, "Please enter the f/#"},
		{"EXIF and an f-number", true, true, nullptr, 4.0f, "Please change f/# if necessary"},
		{"the user's camera and an f-number", true, false, "A1", 4.0f, "Please change camera and f/# if necessary"},
	};
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		ForgetTheLastCamera();
		// Without the property, no block is offered at all; with it, the block either carries
		// camera values or does not.
		InCall(c.offersProperty ? Block(c.exif ? CameraBlock() : NoCameraBlock()) : std::nullopt, [&] {
			TestParameters parameters(1.0f);
			if (c.model != nullptr)
			{
				parameters.GetUserCameraSelection().SetManufacturerIndex("Alpha", true);
				parameters.GetUserCameraSelection().SetModelIndex(c.model);
			}
			parameters.GetUserCameraSelection().SetFStop(c.fStop);
			EXPECT_EQ(c.text, parameters.GetStringDescribingStateRegardingEXIF(false));
		});
	}
}

TEST_F(OTFInformation, AnEXIFCameraGivesTheParameterSetASelectionAndCopiesTheirOwn)
{
	InCall(CameraBlock(), [] {
		// The clone must get its own camera selection and focus adjustment: its f-number of 8 and
		// focus of 5 leave the original at 4 and 2.
		TestParameters parameters(2.0f);
		parameters.GetUserCameraSelection().SetFStop(4.0f);
		boost::shared_ptr<XParametersThatCanProvideOTFInformation> const clone =
			parameters.GetCloneThatCanProvideOTFInfo();
		ASSERT_TRUE(clone);
		clone->GetUserCameraSelection().SetFStop(8.0f);
		clone->SetFocusAdjustment(5.0f);
		EXPECT_EQ(4.0f, parameters.GetFStopFromSelection());
		EXPECT_EQ(8.0f, clone->GetFStopFromSelection());
		EXPECT_EQ(2.0f, parameters.GetFocusAdjustment());
		// The block's own f-number, 2.8, is reported separately from the selection's 4.
		ASSERT_TRUE(parameters.GetFStopFromExif());
		EXPECT_FLOAT_EQ(2.8f, *parameters.GetFStopFromExif());
	});
}

TEST_F(OTFInformation, TheEXIFStatusSaysWhetherTheCameraCanBeModelled)
{
	// A block with a maker and an f-number, but none of the other values the full camera block
	// carries.
	EXIFBlockBuilder fNumberOnly(false);
	fNumberOnly.AddText(kIFD0, 271, "Testmaker").Add(kIFDExif, 33437, kTIFFRational, {4, 1});
	struct Case
	{
		std::vector<std::uint8_t> exif;
		bool offersProperty;
		char const* text;
	};
	// The status text follows from what is available: everything needed, only enough to prompt for
	// a camera choice, nothing usable, or a host that offers no property.
	Case const cases[] = {
		{CameraBlock(), true, "Tessary is modelling the camera."},
		{fNumberOnly.Build(), true, "Please select the camera used from the list below."},
		{NoCameraBlock(), true, "Insufficient data is present for Tessary to be used for this image."},
		{{}, false, "This host application cannot support Tessary. Please see documentation."},
	};
	for (Case const& c : cases)
	{
		InCall(c.offersProperty ? Block(c.exif) : std::nullopt, [&] {
			// The reader comes from the parameter class and is used directly, outside any
			// parameter set.
			XStoksethParametersFromEXIF const values(
				XParametersThatCanProvideOTFInformation::ManufacturerDataReaderForEXIF());
			EXPECT_EQ(c.text, values.GetEXIFStatusString());
		});
	}
}
