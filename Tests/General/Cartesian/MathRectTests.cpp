/*
 * Checks the integer and float rectangle types against worked boxes: counts, corners, centres and
 * containment; intersections, dilations, flips and quantisations that collapse to empty boxes
 * instead of reversing; sub- and up-sampling, mirrors and resampling by levels; and conversion to
 * and from host rectangle structs. Failed preconditions and unrepresentable counts must throw.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "TestBoxes.h"
#include "XException.h"
#include "XMathRect.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRect<2, int> R2;
	typedef XMathRectInt<2, int> C2;

	TEST(MathRect, QueriesOfAFourByThreeBox)
	{
		C2 const box = Box(0, 0, 4, 3);
		// The count is 4 * 3 = 12 cells.
		EXPECT_EQ(box.GetCount(), 12u);
		EXPECT_EQ(box.GetCorner(1), MakeVector(4, 0));
		EXPECT_EQ(box.GetCorner(2), MakeVector(0, 3));
		// Centre is (0 + 4) / 2 = 2 and (0 + 3) / 2 = 1.
		EXPECT_EQ(box.GetCentre(), MakeVector(2, 1));
		// Raster index 5 runs along x first: 5 = 1 + 1 * 4, so cell (1, 1).
		EXPECT_EQ(box.GetCellFromRasterIndex(5), MakeVector(1, 1));
		// The right cell is the right edge minus one on each axis.
		EXPECT_EQ(box.GetRightCell(), MakeVector(3, 2));
		// ContainsPoint is closed at both ends, the box itself half-open.
		EXPECT_TRUE(box.ContainsPoint(MakeVector(4, 3)));
		EXPECT_TRUE(box.ContainsPoint(MakeVector(4, 2)));
		EXPECT_TRUE(box.Contains(Box(4, 3, 4, 3)));
		EXPECT_FALSE(box.Contains(Box(1, 1, 5, 2)));
		EXPECT_TRUE(Box(1, 1, 1, 5).IsEmpty());
		// Both boxes are empty, yet they compare unequal because their x edges differ.
		EXPECT_NE(Box(1, 1, 1, 5), Box(2, 1, 2, 5));
		// The centre comes out as -1, not -2, so the centre of -3 and 0 is not rounded down.
		EXPECT_EQ(Box(-3, -3, 0, 0).GetCentre(), MakeVector(-1, -1));

		R2 edges = box;
		// The only edge equal to 3 is the right edge of axis 1, which this index selects.
		EXPECT_EQ(edges.GetEdge(kMathRectRightEdge + 1), 3);
		edges.SetEdge(0, -2);
		EXPECT_EQ(edges, Box(-2, 0, 4, 3));
	}

	TEST(MathRect, TransformationsNeverReverseABox)
	{
		// The boxes are disjoint; the intersection is an empty box at (5, 5), not one with its
		// right edge below its left.
		EXPECT_EQ(Box(0, 0, 2, 2) & Box(5, 5, 8, 8), Box(5, 5, 5, 5));
		EXPECT_EQ(GetOutersection(Box(0, 0, 2, 2), Box(5, 5, 8, 8)), Box(0, 0, 8, 8));
		EXPECT_EQ(Box(0, 0, 2, 2).GetDilate(1), Box(-1, -1, 3, 3));
		// Shrinking a 2-wide box by 2 on each side meets in the middle at 2 instead of crossing
		// over.
		EXPECT_EQ(Box(0, 0, 2, 2).GetDilate(-2), Box(2, 2, 2, 2));
		// Each edge moves out to a multiple of 4: -5 to -8, 1 to 0, 5 and 8 to 8.
		EXPECT_EQ(Box(-5, 1, 5, 8).GetQuantiseOut(MakeVector(4, 4)), Box(-8, 0, 8, 8));
		// Negating x would map [1, 3) to [-1, -3); the result is instead the empty box at x = -1.
		EXPECT_EQ(Box(1, 0, 3, 1) * MakeVector(-1, 1), Box(-1, 0, -1, 1));
		EXPECT_EQ(Box(1, 0, 3, 1) + MakeVector(2, 2), Box(3, 2, 5, 3));
		EXPECT_EQ(Box(1, 0, 3, 1) * 2, Box(2, 0, 6, 2));
		EXPECT_EQ(MakeRectFromCorners(MakeVector(3, 0), MakeVector(1, 2)), Box(1, 0, 3, 2));
		// The right cells are inclusive, so y spans 3 to 5 and gives [3, 6). Right cell x = 2 lies
		// below left x = 3, so x collapses at 3.
		EXPECT_EQ(MakeMathRectIntFromLeftAndRightCells(MakeVector(3, 3), MakeVector(2, 5)), Box(3, 3, 3, 6));
		EXPECT_EQ(GetProjectUp(Box(0, 1, 2, 3), 4, 6), (XMathRect<3, int>(MakeVector(0, 1, 4), MakeVector(2, 3, 6))));
		// Axis 0 moves to the end, so each corner swaps its two coordinates.
		EXPECT_EQ(Box(1, 2, 3, 4).GetRemoveElementToEnd(0), Box(2, 1, 4, 3));
		C2 const cut = Box(0, 0, 4, 4) & MakeRect(2, 1, 9, 3);
		EXPECT_EQ(cut.GetRightCell(), MakeVector(3, 2));
		// The left edge is the centre minus half the extent, rounded down: 10 - 5/2 = 8 and 10 -
		// 4/2 = 8. The right edge is the left edge plus the extent: 13 and 12.
		EXPECT_EQ(MakeRectFromCentreAndExtents(MakeVector(10, 10), MakeVector(5, 4)), Box(8, 8, 13, 12));
		EXPECT_EQ(MakeRectCentredAtOriginFromExtents(MakeVector(512, 3)), Box(-256, -1, 256, 2));
		// The point is clamped into the closed rectangle, so y = 9 goes to the right edge, 4.
		EXPECT_EQ(ConstrainPointIntoRect(MakeVector(-1.0f, 9.0f),
										 XMathRect<2, float>(MakeVector(0.0f, 0.0f), MakeVector(4.0f, 4.0f))),
				  MakeVector(0.0f, 4.0f));
	}

	TEST(MathRect, SubAndUpSampling)
	{
		C2 const box = Box(1, 0, 6, 4);
		// In rounds the left edge up and the right edge down: 1 / 2 gives 1 and 6 / 2 gives 3. Out
		// rounds the other way, so the left edge is 0 instead.
		EXPECT_EQ(box.GetSubSampleIn(2), Box(1, 0, 3, 2));
		EXPECT_EQ(box.GetSubSampleOut(2), Box(0, 0, 3, 2));
		EXPECT_EQ(box.GetSubSample(2), Box(0, 0, 3, 2));
		EXPECT_EQ(C2(Box(0, 0, 5, 5)).GetSubSampleAtArity(MakeVector(2, 2), MakeVector(1, 1)), Box(0, 0, 2, 2));
		EXPECT_TRUE(C2(Box(0, 0, 3, 3)).GetSubSampleAtArity(MakeVector(4, 4), MakeVector(3, 3)).IsEmpty());
		EXPECT_EQ(C2(Box(0, 0, 3, 3)).GetUpSample(MakeVector(2, 2), MakeVector(1, 1)), Box(1, 1, 6, 6));
		// The left edges round up here: -3 / 2 gives -1 and -1 / 2 gives 0.
		EXPECT_EQ(C2(Box(-3, -1, 2, 2)).GetSubSampleAtArity0(MakeVector(2, 2)), Box(-1, 0, 1, 1));
	}

	TEST(MathRect, SubSamplingInWithNoWholeCoarseCellGivesAnEmptyBox)
	{
		// No multiple of 4 lies in [1, 3]: an empty box at div_up(1, 4) = 1.
		C2 const in = C2(Box(1, 0, 3, 4)).GetSubSampleIn(4);
		EXPECT_EQ(in, Box(1, 0, 1, 1));
		// Columns [5, 7) of a selection viewed at level -2.
		C2 const level = GetResampleRectBy(C2(Box(5, 0, 7, 8)), -2);
		EXPECT_TRUE(level.IsEmpty());
		// x collapses at div_up(5, 4) = 2, as GetSubSampleIn does above.
		EXPECT_EQ(level.GetLeft(), MakeVector(2, 0));
	}

	TEST(MathRect, Mirrors)
	{
		C2 const box = Box(2, 0, 4, 1);
		// The first argument is a bitmask of axes. With bit 0 only, cells 2 and 3 mirror about
		// cell 5 to cells 8 and 7, giving [7, 9); y stays as it was.
		EXPECT_EQ(box.GetMirrorAboutCell(1, MakeVector(5, 0)), Box(7, 0, 9, 1));
		// Mirroring about the point 5 instead maps the edges 2 and 4 to 8 and 6, giving [6, 8).
		EXPECT_EQ(box.GetMirrorAboutPoint(1, MakeVector(5, 0)), Box(6, 0, 8, 1));
		// Mask 3 mirrors both axes about cell (2, 0). Cells 2 and 3 become 2 and 1, and y cell 0
		// maps onto itself.
		EXPECT_EQ(box.GetMirrorAboutCell(3, MakeVector(2, 0)), Box(1, 0, 3, 1));
	}

	TEST(MathRect, RoundOutAndResample)
	{
		EXPECT_EQ(GetRoundOutToExtentsOf(Box(0, 0, 3, 3), MakeVector(6, 6)), Box(-1, -1, 5, 5));
		EXPECT_EQ(GetRoundOutToExtentsOf(Box(1, 1, 4, 4), MakeVector(4, 4)), Box(0, 0, 4, 4));
		EXPECT_EQ(GetRoundOutToExtentsOf(Box(-6, -6, -3, -3), MakeVector(4, 4)), Box(-6, -6, -2, -2));
		// An extent of 2 is smaller than the 3-wide box, and that asserts.
		EXPECT_THROW(GetRoundOutToExtentsOf(Box(0, 0, 3, 3), MakeVector(2, 2)), XAssertionFailedException);
		EXPECT_EQ(GetResampleRectBy(C2(Box(0, 0, 8, 6)), -1), Box(0, 0, 4, 3));
		// Level -1 halves every edge and level 2 multiplies every edge by 4.
		EXPECT_EQ(GetResampleRectBy(C2(Box(0, 0, 8, 6)), 2), Box(0, 0, 32, 24));
		XMathRect<2, float> const f(MakeVector(1.0f, 2.0f), MakeVector(3.0f, 4.0f));
		EXPECT_EQ(GetResampleRectBy(f, -1), (XMathRect<2, float>(MakeVector(0.5f, 1.0f), MakeVector(1.5f, 2.0f))));
	}

	TEST(MathRect, FailedPreconditionsAssert)
	{
		// The left corner lies to the right of the right corner in x.
		EXPECT_THROW(MakeRectFromLeftAndRight(MakeVector(2, 0), MakeVector(1, 1)), XAssertionFailedException);
		// The new axis would have 3 as its left edge and 2 as its right edge.
		EXPECT_THROW(GetProjectUp(Box(0, 0, 1, 1), 3, 2), XAssertionFailedException);
	}

	TEST(MathRect, CountIsSixtyFourBitAndChecked)
	{
		XMathRect<3, int> const big(MakeVector(0, 0, 0), MakeVector(100000, 100000, 3));
		// 100000 * 100000 * 3 = 3e10 cells, more than 32 bits can hold.
		EXPECT_EQ(big.GetCount(), std::size_t(30000000000ull));
		XMathRect<3, int> const huge(MakeVector(0, 0, 0), MakeVector(2000000000, 2000000000, 2000000000));
		try
		{
			huge.GetCount();
			FAIL() << "no error for an unrepresentable count";
		}
		catch (XException const& e)
		{
			// The overflow is reported as an ordinary error, not flagged as a bug.
			EXPECT_FALSE(e.IsABugIfItReachesTopLevelHandler());
			EXPECT_NE(e.GetErrorString().find("too large"), std::string::npos);
		}
	}

	// The fields are listed top, left, bottom, right; the conversions map left and right to x, and
	// top and bottom to y.
	struct TestRect
	{
		std::int16_t top, left, bottom, right;
	};
	struct TestVRect
	{
		std::int32_t top, left, bottom, right;
	};

	TEST(MathRect, HostRectangleRoundTrips)
	{
		TestRect const r = {10, 20, 30, 50};
		C2 const box = MakeMathRectFromRect(r);
		EXPECT_EQ(box, Box(20, 10, 50, 30));
		TestRect const back = MakeRectFromMathRect<TestRect>(box);
		EXPECT_EQ(back.top, 10);
		EXPECT_EQ(back.left, 20);
		EXPECT_EQ(back.bottom, 30);
		EXPECT_EQ(back.right, 50);

		TestRect const negative = {-5, -7, 3, 4};
		TestVRect const wide = MakeRectFromRect<TestVRect>(negative);
		EXPECT_EQ(wide.top, -5);
		EXPECT_EQ(wide.left, -7);
		// 65537 truncated to a 16-bit field wraps to 1.
		EXPECT_EQ(MakePSRectFromMathRect<TestRect>(Box(0, 0, 65537, 2)).right, 1);
	}
} // namespace
