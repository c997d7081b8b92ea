#include <gtest/gtest.h>

#include "FakeFilterRecord.h"
#include "XPSAdvanceState.h"
#include "XPSException.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSOutputImageLock.h"
#include "XPSSelectionLock.h"

namespace
{
	XMathRect<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRect<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	bool SameRect(VRect const& r, int left, int top, int right, int bottom)
	{
		return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
	}

	class RequestTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			host.SetImage(1000, 800, kWPModeRGB, 3);
			host.Publish();
		}
		FakeFilterRecord host;
	};
}

TEST(RectConversions, HostRectanglesAndBoxes)
{
	Rect r;
	r.top = 10;
	r.left = 20;
	r.bottom = 30;
	r.right = 50;
	EXPECT_EQ(Box(20, 10, 50, 30), MakeMathRectFromPSRect(r));
	EXPECT_TRUE(SameRect(MakePSVRectFromMathRect(Box(20, 10, 50, 30)), 20, 10, 50, 30));
	EXPECT_EQ(4464, MakePSRectFromMathRect(Box(0, 0, 70000, 10)).right);
}

TEST_F(RequestTest, RatesOfLevels)
{
	XPSHelperForIOLock helper(&host.record.maskRect, nullptr, host.record.maskRate);
	struct
	{
		int level;
		WPSamplingRate rate;
	} const cases[] = {{0, 65536u}, {-3, 524288u}, {-15, 2147483648u}};
	for (auto const& c : cases)
	{
		helper.SetRateSlotFromLevel(c.level);
		EXPECT_EQ(c.rate, host.record.maskRate);
		EXPECT_EQ(c.level, helper.GetLevelFromRateSlot());
		EXPECT_TRUE(helper.HasRateThatMatchesLevel(c.level));
	}
	EXPECT_THROW(helper.SetRateSlotFromLevel(1), XAssertionFailedException);
	EXPECT_THROW(helper.SetRateSlotFromLevel(-16), XAssertionFailedException);
	for (WPSamplingRate bad : {98304u, 32768u})
	{
		helper.SetRateSlot(bad);
		EXPECT_THROW(helper.GetLevelFromRateSlot(), XAssertionFailedException) << bad;
	}
}

TEST_F(RequestTest, OutputLockAsksForTheRequestCutToTheSelectionOnce)
{
	host.SetFilterRect(100, 100, 300, 400);
	XPSPixelMap first;
	{
		XPSOutputImageLock lock(Box(0, 0, 512, 512));
		first = lock.GetImagePixelMap();
	}
	ASSERT_EQ(1u, FakeFilterRecord::requests.size());
	EXPECT_TRUE(SameRect(FakeFilterRecord::requests[0].outRect, 100, 100, 300, 400));
	EXPECT_EQ(0, host.record.outLoPlane);
	EXPECT_EQ(2, host.record.outHiPlane);
	{
		XPSOutputImageLock lock(Box(150, 150, 250, 250));
		EXPECT_EQ(first.GetBounds(), lock.GetImagePixelMap().GetBounds());
	}
	EXPECT_EQ(1u, FakeFilterRecord::requests.size());
}

TEST_F(RequestTest, OutputMapSkipsExtraPlanesWhenTheHostLeavesStepsUnset)
{
	host.record.planes = 4;
	host.record.outRowBytes = 4000;
	XPSOutputImageLock lock(Box(0, 0, 10, 10));
	XPSPixelMap map = lock.GetImagePixelMap();
	EXPECT_EQ(4, map.columnBytes);
	EXPECT_EQ(1, map.planeBytes);
	EXPECT_EQ(3, map.GetChannelCount());
}

TEST_F(RequestTest, SelectionLockAsksAtTheLevelsRate)
{
	host.SetFilterRect(10, 10, 91, 91);
	{
		XPSSelectionLock lock(Box(0, 0, 100, 100), -1);
		EXPECT_EQ(Box(5, 5, 45, 45), lock.GetSelectionBounds());
		XRasterSpace<2, unsigned char const> mask = lock.GetSelectionRasterSpace();
		EXPECT_EQ(255, mask[MakeVector<int>(7, 9)]);
	}
	ASSERT_EQ(1u, FakeFilterRecord::requests.size());
	EXPECT_TRUE(SameRect(FakeFilterRecord::requests[0].maskRect, 5, 5, 45, 45));
	EXPECT_EQ(131072u, FakeFilterRecord::requests[0].maskRate);
	EXPECT_THROW(XPSSelectionLock(Box(0, 0, 1, 1), 1), XAssertionFailedException);
}

TEST_F(RequestTest, AdvanceStateFailuresLeaveNoLockInPlace)
{
	FakeFilterRecord::advanceStatus = kWPUserCancelled;
	try
	{
		XPSOutputImageLock lock(Box(0, 0, 10, 10));
		FAIL();
	}
	catch (XPSException const& e)
	{
		EXPECT_EQ(XPSException::kUserCancel, e.GetErrorCode());
	}
	FakeFilterRecord::advanceStatus = kWPOutOfMemory;
	try
	{
		XPSOutputImageLock lock(Box(0, 0, 20, 20));
		FAIL();
	}
	catch (XOSErrException const& e)
	{
		EXPECT_EQ(kWPOutOfMemory, e.GetCode());
		EXPECT_TRUE(e.IsABugIfItReachesTopLevelHandler());
	}
	FakeFilterRecord::advanceStatus = kWPNoError;
	EXPECT_NO_THROW(XPSOutputImageLock(Box(0, 0, 30, 30)));
	{
		XPSOutputImageLock lock(Box(0, 0, 40, 40));
		EXPECT_THROW(XPSOutputImageLock(Box(0, 0, 50, 50)), XAssertionFailedException);
	}
}

TEST_F(RequestTest, NestedSynchronisersAdvanceOnceAtTheOuterEnd)
{
	{
		XPSAdvanceStateSynchroniser outer;
		{
			XPSAdvanceStateSynchroniser inner;
		}
		EXPECT_TRUE(FakeFilterRecord::requests.empty());
	}
	EXPECT_EQ(1u, FakeFilterRecord::requests.size());

	try
	{
		XPSAdvanceStateSynchroniser unwinding;
		throw 42;
	}
	catch (int)
	{
	}
	EXPECT_EQ(1u, FakeFilterRecord::requests.size());
}

TEST(BigDocument, ThirtyTwoBitCoordinatesAreUsedWhenOffered)
{
	FakeFilterRecord big;
	big.UseBigDocument();
	big.SetImage(100000, 50, kWPModeGrey, 1);
	big.record.outRect.right = 7;
	big.Publish();
	EXPECT_TRUE(XPSFilterRecordLock::Using32BitCoordinates());
	EXPECT_EQ(1, big.record.bigDocumentData->pluginUsing32BitCoordinates);
	int width = 0, height = 0;
	GetWholeImageSize(width, height);
	EXPECT_EQ(100000, width);
	{
		XPSOutputImageLock lock(Box(0, 0, 90000, 10));
	}
	EXPECT_TRUE(SameRect(big.record.bigDocumentData->outRect, 0, 0, 90000, 10));
	EXPECT_EQ(7, big.record.outRect.right);
}
