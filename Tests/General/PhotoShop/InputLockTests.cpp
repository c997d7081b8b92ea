#include <gtest/gtest.h>

#include "FakeFilterRecord.h"
#include "XPSInputImageLock.h"

namespace
{
	XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	// Column x of the image reads x modulo 256; rows read the same.
	unsigned char ColumnValue(int x, int)
	{
		return static_cast<unsigned char>(x % 256);
	}

	unsigned char RowValue(int, int y)
	{
		return static_cast<unsigned char>(y % 256);
	}

	unsigned char At(XPSPixelMap const& map, int x, int y)
	{
		return map.GetRasterSpace8()[MakeVector<int>(x, y, 0)];
	}

	bool SameRect(VRect const& r, int left, int top, int right, int bottom)
	{
		return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
	}
}

TEST(InputLock, RequestsAreQuantisedAndReusedOnceServed)
{
	FakeFilterRecord host;
	host.SetGreyImage(1000, 800, &ColumnValue);
	host.Publish();
	XMathRectInt<2, int> first;
	{
		XPSInputImageLock lock(Box(120, 130, 180, 190), 0);
		first = lock.GetImagePixelMap().GetBounds();
		EXPECT_EQ(150, At(lock.GetImagePixelMap(), 150, 160));
	}
	ASSERT_EQ(1u, FakeFilterRecord::requests.size());
	EXPECT_TRUE(SameRect(FakeFilterRecord::requests[0].inRect, 100, 100, 200, 200));
	EXPECT_EQ(65536u, FakeFilterRecord::requests[0].inputRate);
	{
		XPSInputImageLock lock(Box(110, 150, 190, 199), 0);
		EXPECT_EQ(first, lock.GetImagePixelMap().GetBounds());
	}
	EXPECT_EQ(1u, FakeFilterRecord::requests.size());
	{
		XPSInputImageLock lock(Box(110, 150, 190, 199), -1);
		EXPECT_EQ(-1, lock.GetLevel());
	}
	{
		XPSInputImageLock coarser(Box(10, 10, 20, 20), -2);
		EXPECT_EQ(-2, coarser.GetLevel());
		EXPECT_EQ(120, At(coarser.GetImagePixelMap(), 30, 0));
	}
	EXPECT_EQ(3u, FakeFilterRecord::requests.size());
}

TEST(InputLock, RequestsLeavingTheImageAreMirroredAboutTheEdgePixel)
{
	FakeFilterRecord host;
	host.SetGreyImage(1050, 200, &ColumnValue);
	host.Publish();
	XPSInputImageLock lock(Box(990, 0, 1040, 50), 0);
	XPSPixelMap const map = lock.GetImagePixelMap();
	EXPECT_EQ(Box(900, 0, 1100, 100), map.GetBounds());
	ASSERT_EQ(1u, FakeFilterRecord::requests.size());
	EXPECT_TRUE(SameRect(FakeFilterRecord::requests[0].inRect, 900, 0, 1050, 100));
	EXPECT_EQ(1049 % 256, At(map, 1049, 10));
	EXPECT_EQ(1048 % 256, At(map, 1050, 10));
	EXPECT_EQ(999 % 256, At(map, 1099, 10));
}

TEST(InputLock, MirroringBeforeTheFirstColumnAndAtCoarseLevels)
{
	FakeFilterRecord host;
	host.SetGreyImage(300, 101, &RowValue);
	host.Publish();
	{
		XPSInputImageLock lock(Box(0, -50, 50, 20), 0);
		XPSPixelMap const map = lock.GetImagePixelMap();
		EXPECT_EQ(1, At(map, 10, -1));
		EXPECT_EQ(100, At(map, 10, -100));
	}
	EXPECT_EQ(50, XPSInputImageLockBase::GetInputImageBoundsAtLevel(-1).GetRight()[1]);
	EXPECT_TRUE(XPSInputImageLockBase::IsRectGoingToRequirePadding(Box(0, 0, 10, 51), -1));
}

TEST(InputLock, OnePixelWideImagesReplicateTheirOnlyColumn)
{
	FakeFilterRecord host;
	host.SetGreyImage(1, 40, &RowValue);
	host.Publish();
	XPSInputImageLock lock(Box(-3, 0, 4, 10), 0);
	XPSPixelMap const map = lock.GetImagePixelMap();
	for (int x = -3; x < 4; ++x)
		EXPECT_EQ(7, At(map, x, 7)) << x;
}

TEST(InputLock, OnlyOneDirectLockAtATime)
{
	FakeFilterRecord host;
	host.SetGreyImage(500, 500, &ColumnValue);
	host.Publish();
	{
		XPSInputImageLockUsingInputImage lock(Box(0, 0, 100, 100), 0);
		EXPECT_THROW(XPSInputImageLockUsingInputImage(Box(0, 0, 100, 100), 0), XAssertionFailedException);
	}
	EXPECT_NO_THROW(XPSInputImageLockUsingInputImage(Box(0, 0, 100, 100), 0));
}
