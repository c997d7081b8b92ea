// The input locks against the real host stand-in: quantised requests served once,
// mirroring about the edge pixel outside the image, one direct lock at a time.
#include <gtest/gtest.h>

#include <functional>

#include "PublishedCall.h"
#include "TestHost.h"
#include "XPSInputImageLock.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	// Column x of the image reads x modulo 256; rows read the same.
	unsigned ColumnValue(int x, int)
	{
		// The values stay within 0..255, so they fit an 8-bit grey sample.
		return static_cast<unsigned>(x % 256);
	}

	unsigned RowValue(int, int y)
	{
		return static_cast<unsigned>(y % 256);
	}

	// Reads channel 0 of an 8-bit map, using image coordinates rather than offsets from the map's
	// corner.
	unsigned char At(XPSPixelMap const& map, int x, int y)
	{
		return map.GetRasterSpace8()[MakeVector<int>(x, y, 0)];
	}

	bool SameRect(VRect const& r, int left, int top, int right, int bottom)
	{
		return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
	}

	// Runs body inside a filter call on a grey image of the given values, with the
	// stand-in's record published as the host layer's; answers the requests made.
	std::vector<AdvanceRequest> RunOnGreyImage(int width, int height, unsigned (*value)(int, int),
											   std::function<void()> const& body)
	{
		// Each pixel is filled through value(x, y), so later tests can predict any sample from its
		// coordinates alone.
		Document document(width, height, kWPModeGrey);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				document.Set(x, y, 0, value(x, y));
		TestHost host(document);
		CallPublished(host, [&body](FilterRecord&) { body(); });
		EXPECT_TRUE(host.Problems().empty());
		// The requests are returned only after the host has been checked for problems.
		return host.Advances();
	}
}

TEST(InputLock, RequestsAreQuantisedAndReusedOnceServed)
{
	std::vector<AdvanceRequest> const requests = RunOnGreyImage(1000, 800, &ColumnValue, [] {
		XMathRectInt<2, int> first;
		{
			// At level 0 the lock asks for 120..180 × 130..190, which is widened to the 100-pixel
			// grid as 100..200 × 100..200.
			XPSInputImageLock lock(Box(120, 130, 180, 190), 0);
			first = lock.GetImagePixelMap().GetBounds();
			EXPECT_EQ(150, At(lock.GetImagePixelMap(), 150, 160));
		}
		{
			// This box fits inside the 100..200 square that was already served, so the lock reuses
			// it and makes no new host request.
			XPSInputImageLock lock(Box(110, 150, 190, 199), 0);
			EXPECT_EQ(first, lock.GetImagePixelMap().GetBounds());
		}
		{
			// Only the change to level -1 makes a new request, giving three requests in total with
			// the level -2 lock.
			XPSInputImageLock lock(Box(110, 150, 190, 199), -1);
			EXPECT_EQ(-1, lock.GetLevel());
		}
		XPSInputImageLock coarser(Box(10, 10, 20, 20), -2);
		EXPECT_EQ(-2, coarser.GetLevel());
		// At level -2 one coarse pixel covers four columns, so coarse x = 30 reads column 30 × 4 =
		// 120.
		EXPECT_EQ(120, At(coarser.GetImagePixelMap(), 30, 0));
	});
	ASSERT_EQ(3u, requests.size());
	EXPECT_TRUE(SameRect(requests[0].inRect, 100, 100, 200, 200));
	EXPECT_EQ(65536u, requests[0].inputRate);
}

TEST(InputLock, RequestsLeavingTheImageAreMirroredAboutTheEdgePixel)
{
	std::vector<AdvanceRequest> const requests = RunOnGreyImage(1050, 200, &ColumnValue, [] {
		// The lock is widened to 900..1100, but the host is asked only for 900..1050, which is
		// clipped to the 1050-column image.
		XPSInputImageLock lock(Box(990, 0, 1040, 50), 0);
		XPSPixelMap const map = lock.GetImagePixelMap();
		EXPECT_EQ(Box(900, 0, 1100, 100), map.GetBounds());
		EXPECT_EQ(1049 % 256, At(map, 1049, 10));
		// Columns past 1049 are mirrored about that edge pixel: 1050 reads 1048 and 1099 reads
		// 1049 − 50 = 999.
		EXPECT_EQ(1048 % 256, At(map, 1050, 10));
		EXPECT_EQ(999 % 256, At(map, 1099, 10));
	});
	ASSERT_EQ(1u, requests.size());
	EXPECT_TRUE(SameRect(requests[0].inRect, 900, 0, 1050, 100));
}

TEST(InputLock, MirroringBeforeTheFirstColumnAndAtCoarseLevels)
{
	RunOnGreyImage(300, 101, &RowValue, [] {
		{
			// Rows above 0 are mirrored about row 0, so row -1 reads 1 and row -100 reads 100, and
			// the map reaches -100 because it is widened to the grid.
			XPSInputImageLock lock(Box(0, -50, 50, 20), 0);
			XPSPixelMap const map = lock.GetImagePixelMap();
			EXPECT_EQ(1, At(map, 10, -1));
			EXPECT_EQ(100, At(map, 10, -100));
		}
		// At level -1 the 101 rows shrink to 50, so a box that reaches row 51 needs padding.
		EXPECT_EQ(50, XPSInputImageLockBase::GetInputImageBoundsAtLevel(-1).GetRight()[1]);
		EXPECT_TRUE(XPSInputImageLockBase::IsRectGoingToRequirePadding(Box(0, 0, 10, 51), -1));
	});
}

TEST(InputLock, OnePixelWideImagesReplicateTheirOnlyColumn)
{
	RunOnGreyImage(1, 40, &RowValue, [] {
		// With one column, mirroring about that column repeats it at every x, so row 7 reads 7
		// from x = -3 to 3.
		XPSInputImageLock lock(Box(-3, 0, 4, 10), 0);
		XPSPixelMap const map = lock.GetImagePixelMap();
		for (int x = -3; x < 4; ++x)
			EXPECT_EQ(7, At(map, x, 7)) << x;
	});
}

TEST(InputLock, OnlyOneDirectLockAtATime)
{
	RunOnGreyImage(500, 500, &ColumnValue, [] {
		{
			XPSInputImageLockUsingInputImage lock(Box(0, 0, 100, 100), 0);
			// A second direct lock while the first is alive fails an assertion, and once the first
			// is destroyed a new one succeeds.
			EXPECT_THROW(XPSInputImageLockUsingInputImage(Box(0, 0, 100, 100), 0), XAssertionFailedException);
		}
		EXPECT_NO_THROW(XPSInputImageLockUsingInputImage(Box(0, 0, 100, 100), 0));
	});
}
