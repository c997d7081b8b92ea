// The focus-correction parameters: their store layout, the values made safe
// when read from a settings file or a script, the slider maps, and where the
// pixel size and f-number come from in a dialog run and in automation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EXIFBlockBuilder.h"
#include "HostStandin.h"
#include "LinkedPlugin.h"
#include "PreferencesFolderFixture.h"
#include "TestHost.h"
#include "XDataHolderException.h"
#include "XKestraneParameters.h"
#include "XPSFilterRecordLock.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

using namespace Wendale::TestSupport;

namespace
{
	enum ExifContent { kNoEXIF, kFullEXIF, kFStopOnly, kPixelSizeOnly };

	// The standard camera: f/2.8 and 5 micrometre pixels.
	std::vector<std::uint8_t> Block(ExifContent kind)
	{
		if (kind == kNoEXIF)
			return {};
		if (kind == kFullEXIF)
			return EXIFBlockBuilder::Camera(false).Build();
		// Builds a partial block by hand: standard TIFF make and model tags (271, 272), then
		// either the f-number tag 33437 as 28/10, which is f/2.8, or focal-plane resolution tag
		// 41486 at 2000 per unit with unit tag 41488 = 3 (centimetres), so one pixel is 1 cm /
		// 2000 = 5e-6 m.
		EXIFBlockBuilder block(false);
		block.AddText(kIFD0, 271, "Testmaker").AddText(kIFD0, 272, "Model 7");
		if (kind == kFStopOnly)
			block.Add(kIFDExif, 33437, kTIFFRational, {28, 10});
		else
			block.Add(kIFDExif, 41486, kTIFFRational, {2000, 1}).Add(kIFDExif, 41488, kTIFFShort, {3});
		return block.Build();
	}

	// Runs body inside a filter call on a document with the EXIF block.
	void InCallWithEXIF(std::vector<std::uint8_t> const& exif, std::function<void()> const& body)
	{
		Wendale::HostStandin::Document document(8, 8, kWPModeGrey);
		// An empty block leaves the document with no EXIF at all, which is the kNoEXIF case.
		if (!exif.empty())
			document.SetEXIF(exif);
		Wendale::TestSupport::TestHost host(document);
		short const result = Wendale::TestSupport::CallStart(host, [&](FilterRecord& record) -> short {
			// body runs while this lock holds the start call's record, so anything body reads from
			// the document, such as the EXIF block, comes from this call.
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			body();
			return 0;
		});
		EXPECT_EQ(0, result);
	}

	// Keys 0 to 4 are set in store order: focus, threshold, grain, pixel size, and the
	// automatic-focus state as a signed integer.
	boost::shared_ptr<XDataHolder> Holder(float focus, float threshold, float grain, float pixelSize, int state)
	{
		boost::shared_ptr<XDataHolder> holder = ManufacturerDefaultDataHolder();
		holder->SetFloat(0, focus);
		holder->SetFloat(1, threshold);
		holder->SetFloat(2, grain);
		holder->SetFloat(3, pixelSize);
		holder->SetSInt32(4, state);
		return holder;
	}

	class KestraneParameters : public PreferencesFolderFixture
	{
	protected:
		// The last-used camera storage is forgotten on both entry and exit, so a camera seen in
		// one test cannot feed pixel sizes or f-numbers into the next.
		KestraneParameters() { XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance(); }
		~KestraneParameters() override { XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance(); }
	};

	float const kNaN = std::numeric_limits<float>::quiet_NaN();
	float const kInfinity = std::numeric_limits<float>::infinity();
}

TEST_F(KestraneParameters, TheDefaultStoreLayout)
{
	boost::shared_ptr<XDataHolder> const holder = XKestraneParameters().GetDataHolder();
	struct Case
	{
		int key;
		XTypeCode type;
		double value;
	} const cases[] = {{0, kTypeCodeFloat, 1.0},
					   {1, kTypeCodeFloat, 0.0},
					   {2, kTypeCodeFloat, 0.0204f},
					   {3, kTypeCodeFloat, 0.0},
					   {4, kTypeCodeSInt32, 0}};
	boost::shared_ptr<XDataHolderSchema> const schema = holder->GetSchema();
	boost::shared_ptr<XSchemaIterator> const keys = schema->GetIterator();
	// The schema iterator must yield exactly these keys in this order with these types; the check
	// after the loop rejects any extra key.
	for (Case const& c : cases)
	{
		ASSERT_TRUE(keys->HasPairsLeft()) << c.key;
		EXPECT_EQ(c.key, keys->GetKey());
		EXPECT_EQ(c.type, keys->GetTypeCode()) << c.key;
		if (c.type == kTypeCodeFloat)
		{
			// The expected value is a double, so it is narrowed back to float first; 0.0204f goes
			// through double without loss and compares exactly.
			EXPECT_EQ(float(c.value), holder->GetFloat(c.key)) << c.key;
		}
		else
		{
			EXPECT_EQ(int(c.value), holder->GetSInt32(c.key));
		}
		keys->MoveToNextPair();
	}
	EXPECT_FALSE(keys->HasPairsLeft());
}

TEST_F(KestraneParameters, StoredValuesAreMadeSafe)
{
	struct Case
	{
		char const* what;
		float focus, threshold, grain, pixelSize;
		int state;
		float wantFocus, wantThreshold, wantGrain, wantPixelSize;
		int wantState;
	} const cases[] = {
		{"in range", 3.5f, 0.3f, 0.05f, 6e-6f, 1, 3.5f, 0.3f, 0.05f, 6e-6f, 1},
		{"not finite", kNaN, kInfinity, -kInfinity, kNaN, 0, 1.0f, 0.0f, 0.0204f, 0.0f, 0},
		{"too strong and negative", 500.0f, -1.0f, -0.5f, 1.0f, 7, 40.0f, 0.0f, 0.0f, 0.0f, 2},
		{"too weak", 0.0f, 0.0f, 0.0f, 0.0f, -3, 0.1f, 0.0f, 0.0f, 0.0f, 2},
		{"no camera has such pixels", 1.0f, 0.0f, 0.0f, 1e-3f, 2, 1.0f, 0.0f, 0.0f, 0.0f, 2},
	};
	// The cases show the clamps: focus is held to 0.1..40 (500 gives 40, 0 gives 0.1), a negative
	// threshold or grain becomes 0, a pixel size of 1 or 1e-3 m becomes 0, a state outside 0..2
	// becomes 2, and any non-finite value falls back to its default.
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		boost::shared_ptr<XSelfDescriber> const made = XKestraneParameters().ManufactureFromHolderSelf(
			*Holder(c.focus, c.threshold, c.grain, c.pixelSize, c.state));
		XKestraneParameters const& p = dynamic_cast<XKestraneParameters const&>(*made);
		EXPECT_FALSE(p.GetIsAutomation());
		p.SetIsAutomation(true); // key 3 is read back from the recorded value
		boost::shared_ptr<XDataHolder> const stored = p.GetDataHolder();
		EXPECT_EQ(c.wantFocus, stored->GetFloat(0));
		EXPECT_EQ(c.wantThreshold, stored->GetFloat(1));
		EXPECT_EQ(c.wantGrain, stored->GetFloat(2));
		EXPECT_EQ(c.wantPixelSize, stored->GetFloat(3));
		EXPECT_EQ(c.wantState, stored->GetSInt32(4));
		EXPECT_EQ(c.wantState != 0, p.GetIsAutoFocusSet());
	}
}

TEST_F(KestraneParameters, AHolderWithoutAKeyOrOfAnotherTypeFails)
{
	boost::shared_ptr<XDataHolder> missing = Holder(1, 0, 0, 0, 0);
	missing->EraseKey(4);
	// A missing state key, or grain stored as an integer, makes construction throw rather than
	// fall back to defaults.
	EXPECT_THROW(XKestraneParameters{*missing}, XDataHolderException);
	boost::shared_ptr<XDataHolder> wrong = Holder(1, 0, 0, 0, 0);
	wrong->SetSInt32(2, 1);
	EXPECT_THROW(XKestraneParameters{*wrong}, XDataHolderException);
}

TEST_F(KestraneParameters, SliderMapsAndGrainUnits)
{
	XKestraneParameters p;
	// The normalised grain is 9 times the stored variance and the user value is 90 times it: the
	// default 0.0204 gives 0.1836 and 1.836. Setting 0.9 stores 0.9 / 9 = 0.1, shown to the user
	// as 9.
	EXPECT_NEAR(0.1836f, p.GetGaussianVarianceNormalised(), 1e-6);
	EXPECT_NEAR(1.836f, p.GetGaussianVarianceForUser(), 1e-5);
	p.SetGaussianVariance(0.9f);
	EXPECT_NEAR(0.1f, p.GetGaussianVariance(), 1e-7);
	EXPECT_NEAR(9.0f, p.GetGaussianVarianceForUser(), 1e-5);

	struct Case
	{
		float slider, threshold;
	} const cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.75f}};
	for (Case const& c : cases)
	{
		p.SetThresholdWithValueInMappedDisplayRange(c.slider);
		EXPECT_NEAR(c.threshold, p.GetThresholdVariable(), 1e-6) << c.slider;
		EXPECT_NEAR(c.slider, p.GetThresholdMappedToDisplayRange(), 1e-6) << c.slider;
	}
}

TEST_F(KestraneParameters, CopiesKeepTheAutomationAndHoldersDoNot)
{
	XKestraneParameters p;
	p.SetIsAutomation(true);
	EXPECT_TRUE(p.GetKestraneParametersClone()->GetIsAutomation());
	EXPECT_TRUE(dynamic_cast<XKestraneParameters const&>(*p.GetClone()).GetIsAutomation());
	// A holder carries only the five stored values and not the automation flag, so an object made
	// from a holder starts out non-automated.
	EXPECT_FALSE(
		dynamic_cast<XKestraneParameters const&>(*p.ManufactureFromHolderSelf(*p.GetDataHolder())).GetIsAutomation());
}

TEST_F(KestraneParameters, WhereThePixelSizeAndFNumberComeFrom)
{
	struct Case
	{
		char const* what;
		bool automated;
		ExifContent exif;
		float recorded; // key 3
		float userFStop; // 0: none
		bool pixelSizeExists;
		float pixelSize; // when it exists
		bool stokseth;
		float fStop; // when stokseth
	} const cases[] = {
		{"replay, full EXIF", true, kFullEXIF, 7e-6f, 4.0f, true, 5e-6f, true, 2.8f},
		{"replay, EXIF f-number and the recorded size", true, kFStopOnly, 7e-6f, 0, true, 7e-6f, true, 2.8f},
		{"replay, EXIF f-number and nothing recorded", true, kFStopOnly, 0, 0, false, 0, false, 0},
		{"replay, EXIF pixel size without f-number", true, kPixelSizeOnly, 0, 4.0f, true, 5e-6f, false, 0},
		{"replay without EXIF", true, kNoEXIF, 7e-6f, 4.0f, true, 7e-6f, false, 0},
		{"replay, recorded pixels too small for the f-number", true, kFStopOnly, 0.3e-6f, 0, true, 0.3e-6f, false, 0},
		{"dialog, EXIF size and the user's f-number", false, kPixelSizeOnly, 0, 4.0f, true, 5e-6f, true, 4.0f},
		{"dialog ignores the recorded size", false, kFStopOnly, 7e-6f, 4.0f, false, 0, false, 0},
		{"dialog without the user's f-number", false, kFullEXIF, 0, 0, true, 5e-6f, false, 0},
	};
	// In a replay, an EXIF pixel size wins over the recorded key 3, and the f-number comes only
	// from EXIF. A pixel size of 0.3e-6 m at f/2.8 yields no Stokseth parameters. In the dialog,
	// key 3 is ignored and the f-number comes only from the user.
	for (Case const& c : cases)
	{
		SCOPED_TRACE(c.what);
		InCallWithEXIF(Block(c.exif), [&c] {
			XKestraneParameters made(*Holder(2.0f, 0, 0, c.recorded, 0));
			if (c.userFStop != 0)
				made.GetUserCameraSelection().SetFStop(c.userFStop);
			made.SetIsAutomation(c.automated);
			EXPECT_EQ(c.pixelSizeExists, made.IsPixelSizeExist());
			// When no pixel size exists, key 3 reads back as 0, whatever value was recorded.
			EXPECT_EQ(c.pixelSizeExists ? c.pixelSize : 0.0f, made.GetDataHolder()->GetFloat(3));
			if (c.pixelSizeExists)
			{
				EXPECT_EQ(c.pixelSize, made.GetPixelSize());
			}
			EXPECT_EQ(c.stokseth, made.ICanProvideStoksethParameters());
			for (int level : {0, -2})
			{
				boost::shared_ptr<XOTFParameters> const otf = made.GetOTFParametersAtLevel(level);
				ASSERT_EQ(c.stokseth, otf->RepresentsStoksethParams());
				// At level L the focus is scaled by 2^L, so level -2 turns the focus of 2 into
				// 0.5.
				EXPECT_FLOAT_EQ(2.0f * std::exp2(float(level)), otf->GetRawFocusAdjustment());
				if (!c.stokseth)
					continue;
				XStoksethOTFParameters const& s = dynamic_cast<XStoksethOTFParameters const&>(*otf);
				EXPECT_FLOAT_EQ(c.fStop, s.GetFStop());
				// The pixel size scales the other way: at level -2, 5e-6 m becomes 2e-5 m.
				EXPECT_FLOAT_EQ(c.pixelSize * std::exp2(float(-level)), s.GetPixelSize());
			}
		});
	}
}
