/*
 * Tests XTilingHelper's mapping between cell boxes and tile indices, the symmetric-extension tiler
 * that mirrors an image across its edges, and XExponentialParameterMap's slider mapping. MirrorsOf
 * collects the boxes that ApplyFunctionToAllMirrorsOfOriginTile reports. Pad runs the same
 * function over raster views and copies the image into each part, so the padded samples show what
 * the parts mean.
 */
#include <vector>

#include <gtest/gtest.h>

#include "TestBoxes.h"
#include "XException.h"
#include "XExponentialParameterMap.h"
#include "XRasterFunctions.h"
#include "XTilingHelper.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRectInt<2, int> C2;
	typedef XMathRectInt<1, int> C1;

	C1 Span(int l, int r)
	{
		return C1(MakeVector(l), MakeVector(r));
	}

	TEST(Tiling, TilesUnderCellsInRasterOrder)
	{
		// The tile is [0, 4) on each axis, and the spacing defaults to the tile width. Cells x in
		// [2, 9) touch tiles 0 to 2, and y in [2, 5) touch tiles 0 to 1.
		XTilingHelper<2> const tiler(Box(0, 0, 4, 4));
		C2 const tiles = tiler.GetTilesUnderCells(Box(2, 2, 9, 5));
		EXPECT_EQ(tiles, Box(0, 0, 3, 2));
		EXPECT_EQ(tiles.GetCellFromRasterIndex(2), MakeVector(2, 0));
		EXPECT_EQ(tiles.GetCellFromRasterIndex(3), MakeVector(0, 1));
		// Cells -3 and -2 belong to tile -1, which covers [-4, 0).
		EXPECT_EQ(tiler.GetTilesUnderCells(Box(-3, 0, -1, 1)), Box(-1, 0, 0, 1));
		EXPECT_EQ(tiler.GetCellsUnderTile(MakeVector(-1, 2)), Box(-4, 8, 0, 12));
		// A zero spacing on axis 1 is rejected.
		EXPECT_THROW(XTilingHelper<2>(Box(0, 0, 4, 4), MakeVector(4, 0)), XAssertionFailedException);
	}

	TEST(Tiling, OverlapsGapsAndEmptyBoxes)
	{
		// Tiles 6 wide placed every 4 overlap: cell 5 lies in both tile 0, [0, 6), and tile 1, [4,
		// 10).
		XTilingHelper<1> const overlapping(Span(0, 6), MakeVector(4));
		EXPECT_EQ(overlapping.GetTilesUnderCells(Span(5, 6)), Span(0, 2));
		// Tiles 2 wide placed every 4 leave cells 2 and 3 in a gap.
		XTilingHelper<1> const gapped(Span(0, 2), MakeVector(4));
		EXPECT_TRUE(gapped.GetTilesUnderCells(Span(2, 4)).IsEmpty());
		XTilingHelper<1> const abutting(MakeVector(4));
		// An empty span at 5 still yields the tile that holds cell 5.
		EXPECT_EQ(abutting.GetTilesUnderCells(Span(5, 5)), Span(1, 2));
	}

	std::vector<C2> MirrorsOf(C2 const& image, C2 const& area)
	{
		std::vector<C2> parts;
		ApplyFunctionToAllMirrorsOfOriginTile([&](C2 const& part) { parts.push_back(part); },
											  XTilingHelper<2>::GetSymmetryTilerForInputRect(image), area);
		return parts;
	}

	TEST(SymmetricExtension, PartsMapBackIntoTheImage)
	{
		XTilingHelper<2> const tiler = XTilingHelper<2>::GetSymmetryTilerForInputRect(Box(0, 0, 5, 5));
		// For a 5-wide image the origin tile and the spacing are both 4, one less than the image
		// width.
		EXPECT_EQ(tiler.GetOriginTile(), Box(0, 0, 4, 4));
		EXPECT_EQ(tiler.GetSpacing(), MakeVector(4, 4));
		std::vector<C2> const parts = MirrorsOf(Box(0, 0, 5, 5), Box(-2, 0, 7, 4));
		ASSERT_EQ(parts.size(), 3u);
		// Area x -2 and -1 mirror to 2 and 1, x 0 to 3 map directly, and x 4 to 6 mirror to 4, 3,
		// 2. This gives the three parts in order.
		EXPECT_EQ(parts[0], Box(1, 0, 3, 4));
		EXPECT_EQ(parts[1], Box(0, 0, 4, 4));
		EXPECT_EQ(parts[2], Box(2, 0, 5, 4));
		EXPECT_THROW(XTilingHelper<2>::GetSymmetryTilerForInputRect(Box(3, 3, 3, 5)), XAssertionFailedException);
	}

	// Pads an image into a larger area by symmetric extension, with raster views
	// as the area: each part is filled from the image placed at the origin.
	std::vector<int> Pad(std::vector<int> const& image, C2 const& imageBox, C2 const& area)
	{
		std::vector<int> padded(area.GetCount(), -1);
		std::vector<int> source = image;
		XRasterSpace<2, int> const imageAtOrigin =
			XRasterSpace<2, int>(imageBox, source.data()).GetMoveLeftCornerToOrigin();
		XRasterSpace<2, int> const target(area, padded.data());
		ApplyFunctionToAllMirrorsOfOriginTile([&](XRasterSpace<2, int> const& part) { Copy(imageAtOrigin, part); },
											  XTilingHelper<2>::GetSymmetryTilerForInputRect(imageBox), target);
		return padded;
	}

	TEST(SymmetricExtension, PadsWholeSampleSymmetrically)
	{
		// Row 0 1 2 3 4 at x = 10 .. 14, padded to x = 6 .. 19.
		std::vector<int> const image = {0, 1, 2, 3, 4};
		std::vector<int> const padded = Pad(image, Box(10, 0, 15, 1), Box(6, 0, 20, 1));
		// The image is mirrored about x = 10 and x = 14 without repeating the edge sample: x = 6
		// reads x = 14, and x = 15 reads x = 13.
		std::vector<int> const expected = {4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1};
		EXPECT_EQ(padded, expected);
	}

	TEST(SymmetricExtension, SingleCellAxesReplicate)
	{
		// A one-pixel-wide image, five high, padded on every side.
		std::vector<int> const column = {0, 1, 2, 3, 4};
		std::vector<int> const padded = Pad(column, Box(0, 0, 1, 5), Box(-2, -1, 3, 6));
		for (int y = -1; y < 6; ++y)
			for (int x = -2; x < 3; ++x)
			{
				// A one-wide axis repeats its only cell. y mirrors about 0 and 4, so y = -1 reads
				// 1 and y = 5 reads 3.
				int const mirroredY = y < 0 ? -y : (y > 4 ? 8 - y : y);
				EXPECT_EQ(padded[(y + 1) * 5 + (x + 2)], mirroredY) << x << "," << y;
			}

		// A single pixel fills everything.
		std::vector<int> const dot = Pad({7}, Box(3, 3, 4, 4), Box(0, 0, 6, 6));
		EXPECT_EQ(dot, std::vector<int>(36, 7));
		std::vector<C2> const parts = MirrorsOf(Box(3, 3, 4, 4), Box(0, 0, 2, 1));
		for (C2 const& part : parts)
			EXPECT_EQ(part, Box(0, 0, 1, 1));
	}

	TEST(SliderMap, ExponentialValuesAndInverse)
	{
		// Both maps here agree with p0 + (p1 - p0)(base^s - 1)/(base - 1). For example, (2 - 1)/3
		// x 0.75 = 0.25.
		XExponentialParameterMap const quarter(4.0f, 0.0f, 0.75f);
		EXPECT_FLOAT_EQ(quarter.GetParamFromSlider(0.5f), 0.25f);
		EXPECT_FLOAT_EQ(quarter.GetSliderFromParam(0.25f), 0.5f);

		XExponentialParameterMap const decade(10.0f, 0.1f, 1.0f);
		EXPECT_FLOAT_EQ(decade.GetParamFromSlider(0.0f), 0.1f);
		EXPECT_FLOAT_EQ(decade.GetParamFromSlider(1.0f), 1.0f);
		EXPECT_NEAR(decade.GetParamFromSlider(0.5f), 0.316228f, 1e-5f);
		EXPECT_FLOAT_EQ(decade.GetSliderFromParam(0.1f), 0.0f);
		EXPECT_FLOAT_EQ(decade.GetSliderFromParam(1.0f), 1.0f);
		// A value beyond p1 gives a slider position beyond 1; it is not clamped.
		EXPECT_GT(decade.GetSliderFromParam(2.0f), 1.0f);
		EXPECT_THROW(XExponentialParameterMap(1.0f, 0.0f, 1.0f), XAssertionFailedException);
	}

	TEST(SliderMap, EndPositionsGiveTheEndValuesExactly)
	{
		struct
		{
			float base, p0, p1;
		} const maps[] = {
			{10.0f, 0.1f, 1.0f}, {10.0f, 0.1f, 40.0f}, {4.0f, 0.0f, 0.75f}, {3.0f, 0.0f, 0.2f}, {3.0f, 0.0f, 1.0f}};
		for (auto const& m : maps)
		{
			SCOPED_TRACE(::testing::Message() << m.base << " " << m.p0 << " " << m.p1);
			XExponentialParameterMap const map(m.base, m.p0, m.p1);
			// Exact equality is required: the end positions must not pick up rounding.
			EXPECT_EQ(m.p0, map.GetParamFromSlider(0.0f));
			EXPECT_EQ(m.p1, map.GetParamFromSlider(1.0f));
			EXPECT_EQ(0.0f, map.GetSliderFromParam(m.p0));
			EXPECT_EQ(1.0f, map.GetSliderFromParam(m.p1));
		}
	}
} // namespace
