/*
 * Checks how blur parameters and the algorithm size their work, using the values the tests assert.
 * XOTFParameters and XStoksethOTFParameters are checked for the focus adjustment, pixel size and
 * diameter they report at different levels, and for how close two sets must be to count as the
 * same. XPSAlgorithm's tile size is driven through FixedDiameter, whose blur ignores focus. Blurs
 * too wide for the largest tile must raise a user-facing message. The working level for quick
 * processing must fit the grown area into the preview without losing the image's last column.
 */
#include <gtest/gtest.h>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XOTFParameters.h"
#include "XPSAlgorithm.h"

namespace
{
	XMathRectInt<2, int> Area(int w, int h)
	{
		return XMathRectInt<2, int>(MakeVector<int>(w, h));
	}

	// A blur of exactly the given diameter.
	struct FixedDiameter : XOTFParameters
	{
		// Base values of 0 and level 0 do not matter, because the override makes sizing see
		// exactly d.
		explicit FixedDiameter(float d) : XOTFParameters(0.0f, 0), diameter(d) {}
		float GetOTFDiameter() const override { return diameter; }
		float diameter;
	};
}

TEST(OTFParameters, SimpleAndDiffractionKinds)
{
	XOTFParameters const simple(10.0f, -2);
	// At level -2 the raw adjustment is a quarter of 10; diameter and maximum are reported
	// separately as 24 and 40.
	EXPECT_EQ(2.5f, simple.GetRawFocusAdjustment());
	EXPECT_EQ(24.0f, simple.GetOTFDiameter());
	EXPECT_EQ(40.0f, simple.GetMaximumFocusAdjustment());
	EXPECT_EQ(40.0f, XOTFParameters(20.0f, 0).GetOTFDiameter());

	XStoksethOTFParameters const full(10.0f, 2.8f, 5e-6f, 0);
	EXPECT_NEAR(25.984f, full.GetMaximumFocusAdjustment(), 1e-3f);
	EXPECT_NEAR(6.496f, full.GetFocusAdjustmentWithWavelengthScalingIfNecessary(), 1e-3f);
	EXPECT_EQ(30.0f, full.GetOTFDiameter());
	XStoksethOTFParameters const half(10.0f, 2.8f, 5e-6f, -1);
	// At level -1 the pixel size doubles from 5e-6 to 1e-5, and the raw adjustment halves from 10
	// to 5.
	EXPECT_FLOAT_EQ(1e-5f, half.GetPixelSize());
	EXPECT_EQ(5.0f, half.GetRawFocusAdjustment());
	EXPECT_NEAR(57.73f, half.GetMaximumFocusAdjustment(), 1e-2f);
	EXPECT_EQ(16.0f, half.GetOTFDiameter());
	EXPECT_EQ(2, full.GetFStopPower());
	// An f-number of 0.7 makes GetFStopPower fail an assertion rather than return a power.
	EXPECT_THROW(XStoksethOTFParameters(1.0f, 0.7f, 5e-6f, 0).GetFStopPower(), XAssertionFailedException);
}

TEST(OTFParameters, Sameness)
{
	// A difference of 5e-7 still counts as the same; one of 2e-6 does not.
	EXPECT_TRUE(XOTFParameters(0.5f, 0).MyOTFParametersAreTheSameAs(XOTFParameters(0.5000005f, 0)));
	EXPECT_FALSE(XOTFParameters(0.5f, 0).MyOTFParametersAreTheSameAs(XOTFParameters(0.500002f, 0)));
	XStoksethOTFParameters const a(10.0f, 2.8f, 5e-6f, 0);
	EXPECT_TRUE(a.MyOTFParametersAreTheSameAs(XStoksethOTFParameters(10.0f, 2.8f, 5e-6f, 0)));
	EXPECT_FALSE(a.MyOTFParametersAreTheSameAs(XStoksethOTFParameters(10.0f, 2.8f, 5.0000005e-6f, 0)));
	XOTFParameters const simple(a.GetFocusAdjustmentWithWavelengthScalingIfNecessary(), 0);
	// A Stokseth set and a simple set with the same focus adjustment never match, in either
	// direction.
	EXPECT_FALSE(a.MyOTFParametersAreTheSameAs(simple));
	EXPECT_FALSE(simple.MyOTFParametersAreTheSameAs(a));
}

TEST(AlgorithmSizing, TileSizeFollowsTheBlur)
{
	struct
	{
		float diameter;
		unsigned int side;
	} const cases[] = {{0, 256}, {10, 256}, {40, 512}, {100, 1024}};
	for (auto const& c : cases)
		EXPECT_EQ(c.side, XPSAlgorithm::GetTileSizeForFullProcessing(Area(1, 1), 0, FixedDiameter(c.diameter)))
			<< c.diameter;
}

TEST(AlgorithmSizing, ABlurTooWideForTheLargestTileIsAUserMessage)
{
	// Every diameter past 335 pixels, however large, must throw rather than return a tile.
	for (float diameter : {340.0f, 400.0f, 1e12f})
	{
		try
		{
			XPSAlgorithm::GetTileSizeForFullProcessing(Area(1, 1), 0, FixedDiameter(diameter));
			FAIL() << diameter;
		}
		catch (XException const& e)
		{
			// Not counted as a bug, so the exception reaches the person as a message.
			EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
			EXPECT_NE(std::string::npos, e.GetErrorString().find("335 pixels")) << e.GetErrorString();
		}
	}
	// 335 itself is the widest blur that still fits the 1024 tile.
	EXPECT_EQ(1024u, XPSAlgorithm::GetTileSizeForFullProcessing(Area(1, 1), 0, FixedDiameter(335)));
}

TEST(AlgorithmSizing, WorkingLevelFitsThePreview)
{
	// Diameter 0: no margin, so the grown area is the area itself.
	FixedDiameter const none(0.0f);
	// 1600 x 900 into 400: level -2 gives 400 x 225, which fits. Starting from level -1 the answer
	// drops by one more level, to -3.
	EXPECT_EQ(-2, XPSAlgorithm::GetWorkingLevelForQuickProcessing(Area(1600, 900), 0, none, 400));
	EXPECT_EQ(0, XPSAlgorithm::GetWorkingLevelForQuickProcessing(Area(1600, 900), 0, none, 4000));
	EXPECT_EQ(-3, XPSAlgorithm::GetWorkingLevelForQuickProcessing(Area(1600, 900), -1, none, 400));
	// A margin of 1.5 x 100 / 2 = 75 on every side: 1750 wide needs a level lower.
	EXPECT_EQ(-3, XPSAlgorithm::GetWorkingLevelForQuickProcessing(Area(1600, 900), 0, FixedDiameter(100), 400));
}

TEST(AlgorithmSizing, WorkingLevelKeepsAPixelOfTheImage)
{
	using namespace Wendale::HostStandin;
	using namespace Wendale::TestSupport;
	Document document(3, 2000, kWPModeGrey);
	TestHost host(document);
	// Runs inside a published host call, where the 3 x 2000 document is the input image whose
	// width limits the level.
	CallPublished(host, [](FilterRecord&) {
		// The tall area asks for level -3, at which the 3-pixel-wide image has no column left.
		EXPECT_EQ(-1, XPSAlgorithm::GetWorkingLevelForQuickProcessing(Area(3, 2000), 0, FixedDiameter(0), 400));
	});
}
