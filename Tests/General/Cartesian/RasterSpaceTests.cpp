/*
 * Checks how XRasterSpace views map integer cells to memory through per-axis steps and an origin
 * address, and that each derived view still reads the right samples. The NumberedRaster fixture
 * views the values 0 to 99 as a 10 x 10 grid with steps (1, 10). Each value therefore names the
 * cell it came from, so a derived view is checked simply by reading through it.
 */
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "TestBoxes.h"
#include "XRasterSpace.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRectInt<2, int> C2;
	typedef XRasterSpace<2, int> View;

	// A 10-column raster whose sample at (x, y) is 10·y + x.
	class NumberedRaster : public ::testing::Test
	{
	protected:
		// _samples is declared before _view, so it is already sized when the body takes its data()
		// pointer for the view.
		NumberedRaster() : _samples(100)
		{
			std::iota(_samples.begin(), _samples.end(), 0);
			_view = View(Box(0, 0, 10, 10), MakeVector(1, 10), _samples.data());
		}
		int At(View const& v, int x, int y) const { return v[MakeVector(x, y)]; }

		std::vector<int> _samples;
		View _view;
	};

	TEST(RasterSpace, TightViewPutsTheLeftCellAtTheAddress)
	{
		int memory[20];
		// No steps are given, so the view is packed: a 5-wide box gives steps (1, 5), and its 20
		// cells fill memory exactly.
		View const view(Box(-2, 5, 3, 9), memory);
		EXPECT_EQ(view.GetSteps(), MakeVector(1, 5));
		EXPECT_EQ(view.GetAddressOfCell(MakeVector(-2, 5)), memory);
		EXPECT_EQ(view.GetAddressOfCell(MakeVector(0, 5)), memory + 2);
		EXPECT_EQ(view.GetAddressOfCell(MakeVector(-2, 6)), memory + 5);
		// The origin (cell 0) lies 23 samples before the memory and is never touched.
		EXPECT_EQ(view.GetOffsetOfCell(MakeVector(-2, 5)), 23);
		// The addresses are compared as integers because the origin lies before the array and
		// cannot be reached by pointer arithmetic on memory.
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(view.GetAddressOfOrigin()),
				  reinterpret_cast<std::uintptr_t>(memory) - 23 * sizeof(int));
		EXPECT_EQ(&view[std::size_t(6)], memory + 5 + 1);
		EXPECT_EQ(view.GetAddressOfElement(19), memory + 19);

		View const same = MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(Box(-2, 5, 3, 9), MakeVector(1, 5), memory);
		EXPECT_EQ(same.GetAddressOfOrigin(), view.GetAddressOfOrigin());
	}

	TEST_F(NumberedRaster, SubSamplingAndPhase)
	{
		View const cut = _view.GetIntersection(Box(1, 0, 6, 4));
		View const sub = cut.GetSubSample(MakeVector(2, 2));
		// Phase 0 keeps the even cells: x in [1, 6) keeps 2 and 4, which become sub cells 1 and 2,
		// hence the bounds [1, 3).
		EXPECT_EQ(sub.GetSteps(), MakeVector(2, 20));
		EXPECT_EQ(sub.GetBounds(), Box(1, 0, 3, 2));
		EXPECT_EQ(At(sub, 1, 0), At(_view, 2, 0));

		// Phase (1, 0) makes sub cell i read x = 2i + 1, so sub cell (2, 1) reads (5, 2).
		View const phased = _view.GetIntersection(Box(0, 0, 6, 4)).GetSubSample(MakeVector(2, 2), MakeVector(1, 0));
		EXPECT_EQ(phased.GetBounds(), Box(0, 0, 3, 2));
		EXPECT_EQ(At(phased, 0, 0), At(_view, 1, 0));
		EXPECT_EQ(At(phased, 2, 1), At(_view, 5, 2));
	}

	TEST_F(NumberedRaster, MirrorsAboutACellAndAPoint)
	{
		View const row = _view.GetIntersection(Box(0, 0, 4, 1));
		// The first argument 1 selects axis 0. Mirroring about cell 0 sends x to -x, so [0, 4)
		// becomes [-3, 1).
		View const aboutCell = row.GetMirrorAboutCell(1, MakeVector(0, 0));
		EXPECT_EQ(aboutCell.GetBounds(), Box(-3, 0, 1, 1));
		EXPECT_EQ(At(aboutCell, -3, 0), 3);
		EXPECT_EQ(At(aboutCell, 0, 0), 0);

		// Mirroring about the point between cells -1 and 0 sends x to -1 - x, so cell 0 lands on
		// -1.
		View const aboutPoint = row.GetMirrorAboutPoint(1, MakeVector(0, 0));
		EXPECT_EQ(aboutPoint.GetBounds(), Box(-4, 0, 0, 1));
		EXPECT_EQ(At(aboutPoint, -1, 0), 0);
		EXPECT_EQ(At(aboutPoint, -4, 0), 3);

		// Mask 3 mirrors both axes about (2, 3): x goes to 4 - x and y to 6 - y, so (3, 4) is read
		// at (1, 2).
		View const both = _view.GetIntersection(Box(2, 3, 4, 5)).GetMirrorAboutCell(3, MakeVector(2, 3));
		EXPECT_EQ(both.GetBounds(), Box(1, 2, 3, 4));
		EXPECT_EQ(At(both, 1, 2), At(_view, 3, 4));
	}

	TEST_F(NumberedRaster, MovesAndAxisSwaps)
	{
		View const moved = _view.GetIntersection(Box(2, 3, 5, 6)).GetMoveLeftCornerToOrigin();
		EXPECT_EQ(moved.GetBounds(), Box(0, 0, 3, 3));
		EXPECT_EQ(At(moved, 0, 0), 32);
		EXPECT_EQ(At(_view.GetTranslation(MakeVector(1, 1)), 1, 1), 0);
		EXPECT_EQ(At(_view.GetMoveAPointTo(MakeVector(4, 4), MakeVector(0, 0)), 0, 0), 44);

		// Axis 0 moves to the end, so the steps and bounds swap their entries and (x, y) reads the
		// old (y, x).
		View const swapped = _view.GetIntersection(Box(0, 0, 3, 2)).GetRemoveAxisToEnd(0);
		EXPECT_EQ(swapped.GetSteps(), MakeVector(10, 1));
		EXPECT_EQ(swapped.GetBounds(), Box(0, 0, 2, 3));
		EXPECT_EQ(At(swapped, 1, 2), At(_view, 2, 1));

		EXPECT_TRUE(_view.GetIntersection(Box(20, 20, 30, 30)).GetBounds().IsEmpty());
	}

	TEST(RasterSpace, SliceOfInterleavedPixelsIsOnePlane)
	{
		unsigned char rgb[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
		XRasterSpace<3, unsigned char> const pixels(XMathRectInt<3, int>(MakeVector(0, 0, 0), MakeVector(2, 2, 3)),
													MakeVector(3, 6, 1), rgb);
		// Cell (1, 1) of the green plane lies at offset 3 + 6 + 1 = 10, which holds 11.
		XRasterSpace<2, unsigned char> const green = pixels.GetSlice(2, 1);
		EXPECT_EQ(green.GetSteps(), MakeVector(3, 6));
		EXPECT_EQ(green.GetBounds(), Box(0, 0, 2, 2));
		EXPECT_EQ(green[MakeVector(1, 1)], 11);
	}

	TEST(RasterSpace, ConstantViewAliasesEveryCell)
	{
		float value = 1.0f;
		XRasterSpace<2, float> const constant = MakeRasterSpaceFromConstant(value, C2(Box(0, 0, 5, 5)));
		// Writing through the const view changes the single float that every cell aliases.
		constant[MakeVector(3, 4)] = 2.5f;
		EXPECT_EQ(constant[MakeVector(0, 0)], 2.5f);
		EXPECT_EQ(value, 2.5f);
	}
} // namespace
