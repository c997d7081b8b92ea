// The lifting transform: its read bounds, exact reconstruction where the
// forward transform finished what the inverse reads, and the bands of
// polynomials.
#include <gtest/gtest.h>

#include <cmath>

#include "FieldSupplier.h"
#include "XRasterBuffer.h"
#include "XWaveletTransform.h"

using namespace Wendale::TestSupport;

namespace
{
	// The tests share this const grey transform. The colour tests build their own XCFloatVector
	// instance.
	XWaveletTransform<2, float> const transform;

	// The read interval on axis 0 of a transform of [l, r) on axis 0 alone.
	std::pair<int, int> ReadOnAxis0(int l, int r, XTransformDirection direction)
	{
		// Mask 1 transforms axis 0 alone, so the read on axis 1 must stay [0, 1).
		XMathRectInt<2, int> const read = transform.GetReadBounds(Box(l, 0, r, 1), direction, 1);
		EXPECT_EQ(0, read.GetLeft()[1]);
		EXPECT_EQ(1, read.GetRight()[1]);
		return {read.GetLeft()[0], read.GetRight()[0]};
	}

	// A buffer over the box filled from the field.
	template <class T>
	void Fill(XRasterSpace<2, T> const& view, std::function<T(int, int)> const& field)
	{
		// FieldSupplier writes field(x, y) into each cell of the view.
		FieldSupplier<T>(field).CopyInToSpace(view);
	}
}

TEST(WaveletTransform, ReadBoundsFollowTheParityOfTheTargetEdges)
{
	// Forward reads 4 cells beyond an even left edge and 3 beyond an odd one, and 3 beyond an even
	// right edge and 4 beyond an odd one. For example, [7, 8) reads 3 each side.
	struct
	{
		int l, r;
		XTransformDirection direction;
		int readLeft, readRight;
	} const cases[] = {
		{0, 8, kForwardTransform, -4, 11},     {1, 9, kForwardTransform, -2, 13},
		{0, 8, kInverseTransform, -3, 12},     {1, 9, kInverseTransform, -3, 12},
		{0, 1, kInverseTransform, -1, 2},      {10, 11, kInverseTransform, 9, 12},
		{-3, 404, kInverseTransform, -7, 408}, {-5, 206, kForwardTransform, -8, 209},
		{7, 8, kForwardTransform, 4, 11},
	};
	for (auto const& c : cases)
	{
		std::pair<int, int> const read = ReadOnAxis0(c.l, c.r, c.direction);
		EXPECT_EQ(c.readLeft, read.first) << c.l << " " << c.r << " " << c.direction;
		EXPECT_EQ(c.readRight, read.second) << c.l << " " << c.r << " " << c.direction;
	}
	// Both axes: the product of the one-axis intervals.
	EXPECT_EQ(Box(-4, -2, 11, 13), transform.GetReadBounds(Box(0, 1, 8, 9), kForwardTransform, 3));
	EXPECT_EQ(Box(-3, 404), transform.GetReadBounds(Box(0, 400), kInverseTransform, 3));
}

TEST(WaveletTransform, InverseRestoresWhatTheForwardTransformFinished)
{
	// Odd and even sizes and starts, grey and colour.
	XMathRectInt<2, int> const targets[] = {Box(0, 8), Box(1, 9), Box(-3, 2, 14, 7), Box(5, 5, 6, 6),
											Box(-7, 0, 30, 17)};
	for (auto const& r : targets)
	{
		// The inverse over r reads inverseRead, which the forward pass must have finished. That
		// forward pass in turn reads forwardRead, so the buffer spans forwardRead.
		XMathRectInt<2, int> const inverseRead = transform.GetReadBounds(r, kInverseTransform, 3);
		XMathRectInt<2, int> const forwardRead = transform.GetReadBounds(inverseRead, kForwardTransform, 3);
		XLockedRasterBuffer<2, float> grey(forwardRead);
		Fill<float>(grey.GetSpace(), Hash);
		// DoTransform returns the bounds it read, which must equal GetReadBounds for the same
		// call.
		EXPECT_EQ(forwardRead, transform.DoTransform(grey.GetSpace(), inverseRead, kForwardTransform, true, 3));
		EXPECT_EQ(inverseRead, transform.DoTransform(grey.GetSpace(), r, kInverseTransform, true, 3));
		// XForEachRasterRow passes each row's first cell and its run length e.
		XForEachRasterRow(r, [&](XMathVector<2, int> const& cell, int e) {
			for (int i = 0; i < e; ++i)
				EXPECT_NEAR(Hash(cell[0] + i, cell[1]), grey.GetSpace()[MakeVector(cell[0] + i, cell[1])], 2e-6f);
		});

		XLockedRasterBuffer<2, XCFloatVector> colour(forwardRead);
		auto const field = [](int x, int y) { return MakeVector(Hash(x, y), Hash(y, x), Hash(x + 1, y)); };
		Fill<XCFloatVector>(colour.GetSpace(), field);
		XWaveletTransform<2, XCFloatVector> const colourTransform;
		colourTransform.DoTransform(colour.GetSpace(), inverseRead, kForwardTransform, true, 3);
		colourTransform.DoTransform(colour.GetSpace(), r, kInverseTransform, true, 3);
		XForEachRasterRow(r, [&](XMathVector<2, int> const& cell, int e) {
			for (int i = 0; i < e; ++i)
				for (int k = 0; k < 3; ++k)
					EXPECT_NEAR(field(cell[0] + i, cell[1])[k], colour.GetSpace()[MakeVector(cell[0] + i, cell[1])][k],
								2e-6f);
		});
	}
}

// A step on one axis runs its two kernels with their rows interleaved; the
// values are those of the kernels run one after the other over their whole
// targets, bit for bit, on both axes, both ways, at odd and even edges.
TEST(WaveletTransform, OneAxisStepEqualsItsKernelsRunInTurn)
{
	typedef XCubicKernel<2, float, false> Predict;
	typedef XCubicKernel<2, float, true> Unpredict;
	typedef X2TapKernel<2, float, -1, 4, true> Update;
	typedef X2TapKernel<2, float, -1, 4, false> Unupdate;
	XMathRectInt<2, int> const targets[] = {Box(0, 8), Box(1, 9), Box(-3, 2, 14, 7), Box(-7, -5, 30, 17)};
	for (auto const& r : targets)
		for (unsigned int axis = 0; axis < 2; ++axis)
			for (XTransformDirection direction : {kForwardTransform, kInverseTransform})
			{
				// This axis's bit alone, in the mask form that GetReadBounds and GetSplit take.
				unsigned int const mask = 1u << axis;
				XMathRectInt<2, int> const read = transform.GetReadBounds(r, direction, mask);
				XLockedRasterBuffer<2, float> stepped(read), inTurn(read);
				Fill<float>(stepped.GetSpace(), Hash);
				Fill<float>(inTurn.GetSpace(), Hash);
				transform.DoTransform1D(stepped.GetSpace(), r, direction, true, axis);

				// Splits the buffer and r into the even (first) and odd (second) cells along the
				// axis.
				auto const phases = GetSplit(inTurn.GetSpace(), mask);
				auto const target = GetSplit(r, mask);
				if (direction == kForwardTransform)
				{
					// A dry run (false) returns the odd cells the update will read. Predict then
					// writes the odd target widened to cover those cells, and the update writes
					// the even target.
					XMathRectInt<2, int> const u =
						Update::Filter(phases.second, phases.first, target.first, axis, false);
					Predict::Filter(phases.first, phases.second, GetOutersection(target.second, u), axis, true);
					Update::Filter(phases.second, phases.first, target.first, axis, true);
				}
				else
				{
					// The inverse runs in the opposite order. A dry unpredict gives the even cells
					// it reads, unupdate writes those plus the even target, then unpredict writes
					// the odd target.
					XMathRectInt<2, int> const q =
						Unpredict::Filter(phases.first, phases.second, target.second, axis, false);
					Unupdate::Filter(phases.second, phases.first, GetOutersection(target.first, q), axis, true);
					Unpredict::Filter(phases.first, phases.second, target.second, axis, true);
				}
				// The whole read box is compared bit for bit, including cells outside r.
				XForEachRasterRow(read, [&](XMathVector<2, int> const& cell, int e) {
					for (int i = 0; i < e; ++i)
					{
						XMathVector<2, int> const c = MakeVector(cell[0] + i, cell[1]);
						ASSERT_EQ(inTurn.GetSpace()[c], stepped.GetSpace()[c])
							<< c[0] << " " << c[1] << " axis " << axis;
					}
				});
			}
}

TEST(WaveletTransform, ForwardOverTheTargetAloneLeavesTheInverseUnfinishedValues)
{
	XMathRectInt<2, int> const r = Box(0, 8);
	// The buffer is as large as the two-pass test needs, so any error below comes from which cells
	// were forward-transformed, not from cells lacking storage.
	XLockedRasterBuffer<2, float> grey(
		transform.GetReadBounds(transform.GetReadBounds(r, kInverseTransform, 3), kForwardTransform, 3));
	Fill<float>(grey.GetSpace(), Hash);
	transform.DoTransform(grey.GetSpace(), r, kForwardTransform, true, 3);
	transform.DoTransform(grey.GetSpace(), r, kInverseTransform, true, 3);
	float worst = 0.0f;
	XForEachRasterRow(r, [&](XMathVector<2, int> const& cell, int e) {
		for (int i = 0; i < e; ++i)
			worst = std::max(worst,
							 std::fabs(Hash(cell[0] + i, cell[1]) - grey.GetSpace()[MakeVector(cell[0] + i, cell[1])]));
	});
	// Transforming only r leaves the cells the inverse reads outside r untransformed, and the
	// error exceeds 1e-3.
	EXPECT_GT(worst, 1e-3f);
}

TEST(WaveletTransform, PolynomialsUpToACubicHaveNoDetail)
{
	XMathRectInt<2, int> const r = Box(-2, 3, 17, 20);
	struct
	{
		char const* name;
		std::function<float(int, int)> field;
	} const cases[] = {
		{"constant", [](int, int) { return 0.375f; }},
		{"ramp along x", [](int x, int) { return 0.25f + 0.0625f * x; }},
		{"cubic along y", [](int, int y) { return 1e-3f * y * y * y / 64.0f; }},
	};
	for (auto const& c : cases)
	{
		XLockedRasterBuffer<2, float> grey(transform.GetReadBounds(r, kForwardTransform, 3));
		Fill<float>(grey.GetSpace(), c.field);
		transform.DoTransform(grey.GetSpace(), r, kForwardTransform, true, 3);
		// Bands 1 to 3 are the detail sub-samples, and all of them must vanish. Band 0, the even
		// cells, is the low band.
		for (unsigned int band = 1; band <= 3; ++band)
			ApplyInPlaceRSFunc(GetSubSampleBy2(grey.GetSpace().GetIntersection(r), 3, band),
							   [&](float& v) { EXPECT_NEAR(0.0f, v, 1e-5f) << c.name << " band " << band; });
	}
	// A ramp along x keeps its even cells.
	XLockedRasterBuffer<2, float> ramp(transform.GetReadBounds(r, kForwardTransform, 1));
	auto const field = [](int x, int) { return 0.25f + 0.0625f * x; };
	Fill<float>(ramp.GetSpace(), field);
	transform.DoTransform(ramp.GetSpace(), r, kForwardTransform, true, 1);
	XRasterSpace<2, float> const even = GetSubSampleBy2(ramp.GetSpace().GetIntersection(r), 1, 0);
	XForEachRasterRow(even.GetBounds(), [&](XMathVector<2, int> const& cell, int e) {
		for (int i = 0; i < e; ++i)
			EXPECT_FLOAT_EQ(field(2 * (cell[0] + i), 0), even[MakeVector(cell[0] + i, cell[1])]);
	});
}

TEST(WaveletTransform, KernelsFailBeforeWritingWhenTheirViewsMissCells)
{
	XLockedRasterBuffer<2, float> grey(Box(0, 8));
	Fill<float>(grey.GetSpace(), Hash);
	XRasterSpacePair<2, float> const phases = GetSplit(grey.GetSpace(), 1);
	// Records the odd cell (0, 0) before the failed call, to show nothing was written.
	float const before = phases.second[MakeVector(0, 0)];
	// The odd target [0, 4) needs even cells [-1, 6), which the view lacks.
	EXPECT_THROW((XCubicKernel<2, float, false>::Filter(phases.first, phases.second, Box(0, 0, 4, 8), 0, true)),
				 XAssertionFailedException);
	EXPECT_EQ(before, phases.second[MakeVector(0, 0)]);
	// With false the kernel writes nothing and returns the even cells it needs.
	EXPECT_EQ(Box(-1, 0, 6, 8),
			  (XCubicKernel<2, float, false>::Filter(phases.first, phases.second, Box(0, 0, 4, 8), 0, false)));
	// 12 is binary 1100, whose lowest set bit is 2. Zero has no set bit, giving -1.
	EXPECT_EQ(2, GetLowestBitPosition(12u));
	EXPECT_EQ(-1, GetLowestBitPosition(0u));
}

// Colour vectors transform exactly as their three elements would one by one.
TEST(WaveletTransform, ColourIsTransformedElementByElement)
{
	XMathRectInt<2, int> const r = Box(-5, 2, 37, 19);
	XMathRectInt<2, int> const inverseRead = transform.GetReadBounds(r, kInverseTransform, 3);
	XMathRectInt<2, int> const read = transform.GetReadBounds(inverseRead, kForwardTransform, 3);
	auto const field = [](int x, int y) { return MakeVector(Hash(x, y), Hash(y, x), Hash(x + 1, y)); };
	XLockedRasterBuffer<2, XCFloatVector> colour(read);
	Fill<XCFloatVector>(colour.GetSpace(), field);
	XWaveletTransform<2, XCFloatVector> const colourTransform;
	colourTransform.DoTransform(colour.GetSpace(), inverseRead, kForwardTransform, true, 3);
	colourTransform.DoTransform(colour.GetSpace(), r, kInverseTransform, true, 3);
	for (int k = 0; k < 3; ++k)
	{
		// Each element k, transformed alone as grey, must equal element k of the colour result
		// exactly, over the whole read box.
		XLockedRasterBuffer<2, float> grey(read);
		Fill<float>(grey.GetSpace(), [&](int x, int y) { return field(x, y)[k]; });
		transform.DoTransform(grey.GetSpace(), inverseRead, kForwardTransform, true, 3);
		transform.DoTransform(grey.GetSpace(), r, kInverseTransform, true, 3);
		XForEachRasterRow(read, [&](XMathVector<2, int> const& cell, int e) {
			for (int i = 0; i < e; ++i)
			{
				XMathVector<2, int> const c = MakeVector(cell[0] + i, cell[1]);
				ASSERT_EQ(grey.GetSpace()[c], colour.GetSpace()[c][k]) << k << " " << c[0] << " " << c[1];
			}
		});
	}
}
