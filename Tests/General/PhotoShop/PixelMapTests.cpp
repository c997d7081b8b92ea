/*
 * Checks XPSPixelMap's layout and the maps derived from it. Pixels are interleaved within tightly
 * packed rows, and the mode table gives the channel count, byte size and 8-bit mode for each mode.
 * Subsampled, mirrored, repositioned and rebuilt maps all address the same memory.
 * ApplyFunctionOutsideRect visits the parts of a map that lie outside a rectangle in a fixed band
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "XException.h"
#include "XPSPixelMap.h"

namespace
{
	XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}
}

TEST(PixelMap, TightlyPackedLayoutOfABox)
{
	unsigned char memory[64];
	// The box is 4 wide and 3 high, so columnBytes is 3 and rowBytes is 4 × 3 = 12. Pixel (11,
	// 21), channel 1, sits at (21 − 20) × 12 + (11 − 10) × 3 + 1 = 16 bytes from the start.
	XPSPixelMap rgb(Box(10, 20, 14, 23), kWPModeRGB, memory);
	EXPECT_EQ(12, rgb.rowBytes);
	EXPECT_EQ(3, rgb.columnBytes);
	EXPECT_EQ(1, rgb.planeBytes);
	EXPECT_EQ(memory + 16, &rgb.GetRasterSpace8()[MakeVector<int>(11, 21, 1)]);

	XPSPixelMap rgb16(Box(10, 20, 14, 23), kWPModeRGB16, memory);
	EXPECT_EQ(24, rgb16.rowBytes);
	XRasterSpace<3, unsigned short> view = rgb16.GetRasterSpace16();
	// The steps of a 16-bit view count samples, not bytes, and the third dimension runs over the
	// three channels.
	EXPECT_EQ(MakeVector<int>(3, 12, 1), view.GetSteps());
	EXPECT_EQ(MakeVector<int>(10, 20, 0), view.GetBounds().GetLeft());
	EXPECT_EQ(MakeVector<int>(14, 23, 3), view.GetBounds().GetRight());
	// A 16-bit map refuses an 8-bit view.
	EXPECT_THROW(rgb16.GetRasterSpace8(), XAssertionFailedException);
}

TEST(PixelMap, ModeTable)
{
	EXPECT_EQ(kWPModeLab, XPSPixelMap::Get8BitVersionOfMode(kWPModeLab16));
	EXPECT_EQ(kWPModeGrey, XPSPixelMap::Get8BitVersionOfMode(kWPModeGrey));
	EXPECT_EQ(4, XPSPixelMap::GetChannelCount(kWPModeCMYK16));
	EXPECT_EQ(6, XPSPixelMap::GetBytesPerPixelCount(kWPModeRGB16));
	// These mode numbers are not in the table and fail an assertion.
	for (long mode : {2L, 7L, 14L, -1L})
		EXPECT_THROW(XPSPixelMap::GetChannelCount(mode), XAssertionFailedException) << mode;
}

TEST(PixelMap, DerivedMapsAddressTheSamePixels)
{
	std::vector<unsigned char> memory(5 * 4);
	for (size_t i = 0; i < memory.size(); ++i)
		memory[i] = static_cast<unsigned char>(i);
	XPSPixelMap grey(Box(1, 1, 6, 5), kWPModeGrey, memory.data());

	// At level -1 the box 1..6 × 1..5 becomes 1..3 × 1..3, and coarse cell (x, y) reads fine cell
	// (2x, 2y).
	XPSPixelMap half = grey.GetSubSampleToLevel(-1);
	EXPECT_EQ(Box(1, 1, 3, 3).GetLeft(), half.GetBounds().GetLeft());
	EXPECT_EQ(Box(1, 1, 3, 3).GetRight(), half.GetBounds().GetRight());
	EXPECT_EQ(grey.GetRasterSpace8()[MakeVector<int>(2, 2, 0)], half.GetRasterSpace8()[MakeVector<int>(1, 1, 0)]);
	EXPECT_THROW(grey.GetSubSampleToLevel(1), XAssertionFailedException);

	XPSPixelMap row(Box(0, 0, 4, 1), kWPModeGrey, memory.data());
	// The result reflects x about cell 0, so 0..3 becomes -3..0 and cell -3 reads source value 3.
	XPSPixelMap mirrored = row.GetMirrorAboutCell(1, MakeVector<int>(0, 0));
	EXPECT_EQ(MakeVector<int>(-3, 0), mirrored.GetBounds().GetLeft());
	EXPECT_EQ(MakeVector<int>(1, 1), mirrored.GetBounds().GetRight());
	EXPECT_EQ(3, mirrored.GetRasterSpace8()[MakeVector<int>(-3, 0, 0)]);

	// Moving by (1, 1) brings the box's corner to the origin, so (0, 0) reads the first byte.
	XPSPixelMap moved = grey.GetReposition(MakeVector<int>(1, 1));
	EXPECT_EQ(memory[0], moved.GetRasterSpace8()[MakeVector<int>(0, 0, 0)]);

	XRasterSpace<3, unsigned char> view = grey.GetRasterSpace8();
	XPSPixelMap again(view, kWPModeGrey);
	// A map rebuilt from its own view shares the base address, and a view whose channel count does
	// not fit RGB is rejected.
	EXPECT_EQ(grey.baseAddress, again.baseAddress);
	EXPECT_THROW(XPSPixelMap(view, kWPModeRGB), XAssertionFailedException);
}

TEST(PixelMap, FunctionOutsideRectVisitsTheFourBands)
{
	unsigned char memory[100];
	XPSPixelMap map(Box(0, 0, 10, 10), kWPModeGrey, memory);
	std::vector<XMathRectInt<2, int>> visited;
	auto record = [&](XPSPixelMap const& part) { visited.push_back(part.GetBounds()); };

	ApplyFunctionOutsideRect(record, map, Box(2, 3, 5, 7));
	// The bands come in a fixed order: top and bottom span the full width, and the left and right
	// bands cover only the rows between them.
	std::vector<XMathRectInt<2, int>> const expected = {Box(0, 0, 10, 3), Box(0, 7, 10, 10), Box(0, 3, 2, 7),
														Box(5, 3, 10, 7)};
	ASSERT_EQ(expected.size(), visited.size());
	for (size_t i = 0; i < expected.size(); ++i)
	{
		EXPECT_EQ(expected[i].GetLeft(), visited[i].GetLeft()) << i;
		EXPECT_EQ(expected[i].GetRight(), visited[i].GetRight()) << i;
	}

	visited.clear();
	// When the rectangle misses the map entirely, the whole map is visited as a single band.
	ApplyFunctionOutsideRect(record, map, Box(20, 20, 30, 30));
	ASSERT_EQ(1u, visited.size());
	EXPECT_EQ(MakeVector<int>(10, 10), visited[0].GetRight());

	visited.clear();
	// When the rectangle covers the whole map, all four bands are visited, and each one is empty.
	ApplyFunctionOutsideRect(record, map, Box(-1, -1, 11, 11));
	ASSERT_EQ(4u, visited.size());
	for (auto const& band : visited)
		EXPECT_TRUE(band.IsEmpty());
}
