/*
 * Runs the raster function templates over small hand-filled planes and checks every cell. Copies
 * and element-wise functions touch only the intersection of their spaces; negative and interleaved
 * steps match a cell-by-cell copy. Normalising conversions between 8-bit, 16-bit and float samples
 * are checked for exact factors, saturation and rounding. Fields laid out rotated put the origin
 * at the left cell, and clearing zeroes every channel.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "TestBoxes.h"
#include "XRasterFunctions.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XMathRectInt<2, int> C2;

	template <class T>
	class Plane
	{
	public:
		// _samples is declared before _view, so the vector exists before the view takes its data
		// pointer.
		Plane(C2 const& bounds, T fill) : _samples(bounds.GetCount(), fill), _view(bounds, _samples.data()) {}
		XRasterSpace<2, T> const& View() const { return _view; }
		T& operator()(int x, int y) { return _view[MakeVector(x, y)]; }

	private:
		std::vector<T> _samples;
		XRasterSpace<2, T> _view;
	};

	TEST(RasterFunctions, CopyTouchesOnlyTheIntersection)
	{
		Plane<float> source(Box(0, 0, 10, 10), 0.0f);
		for (int y = 0; y < 10; ++y)
			for (int x = 0; x < 10; ++x)
				source(x, y) = float(100 * y + x);
		Plane<float> destination(Box(5, 5, 20, 20), -1.0f);
		// Only the overlap [5, 10) on both axes is copied; the rest of the destination keeps -1.
		Copy(source.View(), destination.View());
		for (int y = 5; y < 20; ++y)
			for (int x = 5; x < 20; ++x)
				EXPECT_EQ(destination(x, y), (x < 10 && y < 10) ? float(100 * y + x) : -1.0f) << x << "," << y;

		Plane<float> far(Box(50, 50, 52, 52), -1.0f);
		Copy(source.View(), far.View());
		EXPECT_EQ(far(50, 50), -1.0f);
	}

	TEST(RasterFunctions, StridedAndInPlaceRows)
	{
		// A mirrored source (step -1) copied onto the same memory, in place.
		Plane<int> row(Box(0, 0, 5, 1), 0);
		for (int x = 0; x < 5; ++x)
			row(x, 0) = x;
		// Bitmask 1 mirrors axis 0 about cell 2, so the view reads cell x from 4 - x.
		XRasterSpace<2, int> const mirrored = row.View().GetMirrorAboutCell(1, MakeVector(2, 0));
		Plane<int> out(Box(0, 0, 5, 1), 0);
		Copy(mirrored, out.View());
		for (int x = 0; x < 5; ++x)
			EXPECT_EQ(out(x, 0), 4 - x);

		ApplyRSFunc(row.View(), row.View(), [](int v) { return v * 2; });
		EXPECT_EQ(row(4, 0), 8);
		ApplyInPlaceRSFunc(row.View(), [](int& v) { v += 1; });
		EXPECT_EQ(row(4, 0), 9);
		ApplyInPlaceRSFunc(out.View(), row.View(), [](int const& in, int& v) { v -= in; });
		// Cell (0, 0) went 0 to 0 to 1, then had out(0, 0) = 4 taken away, giving -3.
		EXPECT_EQ(row(0, 0), 1 - 4);
	}

	// Interleaved pixels (steps: channels, row step, 1) with padded rows: copies
	// where the cells' samples make one run and where they do not (a channel
	// subset, another channel count, an offset window) all match the cell-by-cell
	// copy and write nothing else.
	TEST(RasterFunctions, InterleavedPixelsCopyCellByCell)
	{
		typedef XMathRectInt<3, int> C3;
		struct Pixels
		{
			Pixels(int x0, int y0, int width, int height, int channels, int fill)
				: samples(std::size_t((width * channels + 5) * height), (unsigned short)fill),
				  view(C3(MakeVector(x0, y0, 0), MakeVector(x0 + width, y0 + height, channels)),
					   MakeVector(channels, width * channels + 5, 1), nullptr)
			{
				// The view was built with a null address, then pointed at the samples so that the
				// left cell (x0, y0, 0) is samples[0].
				view.SetAddressOfLeftCell(samples.data());
			}
			std::vector<unsigned short> samples;
			XRasterSpace<3, unsigned short> view;
		};
		struct
		{
			int sx, sy, sc, dx, dy, dc, lastChannel;
		} const cases[] = {
			{0, 0, 3, 0, 0, 3, 3}, // same window: whole rows as runs
			{-4, 2, 3, 1, 0, 3, 3}, // offset windows
			{0, 0, 4, 0, 0, 3, 3}, // four channels into three
			{0, 0, 3, 2, 1, 3, 2}, // only the first two channels
		};
		for (auto const& c : cases)
		{
			Pixels source(c.sx, c.sy, 9, 7, c.sc, 0);
			for (std::size_t i = 0; i < source.samples.size(); ++i)
				source.samples[i] = (unsigned short)(i * 7 + 1);
			Pixels destination(c.dx, c.dy, 8, 6, c.dc, 9999);
			XRasterSpace<3, unsigned short> const target =
				destination.view.GetIntersection(C3(MakeVector(-100, -100, 0), MakeVector(100, 100, c.lastChannel)));
			Copy(source.view, target);
			for (int y = c.dy; y < c.dy + 6; ++y)
				for (int x = c.dx; x < c.dx + 8; ++x)
					for (int k = 0; k < c.dc; ++k)
					{
						XMathVector<3, int> const cell = MakeVector(x, y, k);
						// A destination sample should change only where its cell lies inside the
						// source window and its channel is below lastChannel.
						bool const inside = source.view.GetBounds().Contains(C3(cell, cell + 1)) && k < c.lastChannel;
						EXPECT_EQ(inside ? source.view[cell] : 9999, destination.view[cell])
							<< x << " " << y << " " << k;
					}
		}
	}

	TEST(RasterFunctions, ThreeInputsAndSelection)
	{
		Plane<float> a(Box(0, 0, 2, 2), 2.0f), b(Box(0, 0, 2, 2), 4.0f), t(Box(1, 0, 3, 2), 0.25f),
			d(Box(0, 0, 3, 3), 0.0f);
		// All four spaces overlap only at x = 1, y in [0, 2), so d(1, 1) = 2 * 0.25 + 4 * 0.75 =
		// 3.5 and d(0, 0) keeps 0.
		ApplyRSFunc(a.View(), b.View(), t.View(), d.View(), alpha_blend());
		EXPECT_FLOAT_EQ(d(1, 1), 3.5f);
		EXPECT_EQ(d(0, 0), 0.0f);

		select_with_bool<unsigned char, unsigned char, unsigned short, unsigned short> const eightOrSixteen;
		// A nonzero selector takes the second value converted to 16 bits, so 255 becomes 32768;
		// zero passes the third value through.
		EXPECT_EQ(eightOrSixteen(1, 255, 7), 32768);
		EXPECT_EQ(eightOrSixteen(0, 255, 7), 7);
		select_with_bool<unsigned char, unsigned short, unsigned char, unsigned char> const sixteenOrEight;
		// 16384 is half of the 16-bit full scale 32768; half of 255 is 127.5, which becomes 127.
		EXPECT_EQ(sixteenOrEight(9, 16384, 3), 127);
		EXPECT_EQ(sixteenOrEight(0, 16384, 3), 3);
	}

	struct NormalisationCase
	{
		float in;
		float expected;
	};

	template <class S, class D>
	D CopyOne(S value)
	{
		S in = value;
		// The starting value 99 shows whether the one-cell copy wrote anything.
		D out = D(99);
		CopyWithNormalisation(MakeRasterSpaceFromConstant(in, C2(Box(0, 0, 1, 1))),
							  MakeRasterSpaceFromConstant(out, C2(Box(0, 0, 1, 1))));
		return out;
	}

	template <class D>
	D ClampOne(float value)
	{
		D out = D(99);
		CopyWithNormalisationAndClamping(MakeRasterSpaceFromConstant(value, C2(Box(0, 0, 1, 1))),
										 MakeRasterSpaceFromConstant(out, C2(Box(0, 0, 1, 1))));
		return out;
	}

	TEST(RasterFunctions, NormalisationFactorsAreBitExact)
	{
		EXPECT_EQ((CopyOne<unsigned char, float>(255)), 1.0f);
		EXPECT_EQ((CopyOne<float, unsigned short>(0.5f)), 16384);
		EXPECT_EQ((CopyOne<unsigned short, unsigned char>(32768)), 255);
		// The full scales are 255 and 32768: 128 * 32768 / 255 = 16448.25, which becomes 16448.
		EXPECT_EQ((CopyOne<unsigned char, unsigned short>(128)), 16448);
		EXPECT_EQ((CopyOne<unsigned short, float>(16384)), 0.5f);
		// 0.999 * 255 = 254.745, which becomes 254, not 255.
		EXPECT_EQ((CopyOne<float, unsigned char>(0.999f)), 254);
		EXPECT_EQ((CopyOne<unsigned char, unsigned char>(77)), 77);
		EXPECT_EQ((GetNormalisationScaling<unsigned short, unsigned char>()), 255.0f / 32768.0f);
	}

	TEST(RasterFunctions, FloatToIntegerSaturatesAndTakesNaNAsZero)
	{
		float const nan = std::numeric_limits<float>::quiet_NaN();
		float const inputs[] = {-0.2f, 1.3f, nan, 1e30f, -1e30f};
		unsigned char const eight[] = {0, 255, 0, 255, 0};
		unsigned short const sixteen[] = {0, 32768, 0, 32768, 0};
		for (int i = 0; i < 5; ++i)
		{
			EXPECT_EQ((CopyOne<float, unsigned char>(inputs[i])), eight[i]) << inputs[i];
			EXPECT_EQ((CopyOne<float, unsigned short>(inputs[i])), sixteen[i]) << inputs[i];
			EXPECT_EQ(ClampOne<unsigned char>(inputs[i]), eight[i]) << inputs[i];
			EXPECT_EQ(ClampOne<unsigned short>(inputs[i]), sixteen[i]) << inputs[i];
		}
		// 65535 is above the 16-bit full scale, so it saturates at 255.
		EXPECT_EQ((CopyOne<unsigned short, unsigned char>(65535)), 255);
		EXPECT_EQ(ClampOne<unsigned char>(0.999f), 254);
	}

	TEST(RasterFunctions, RoundingCopyRoundsHalfUp)
	{
		float in = 0.5f;
		unsigned char out = 0;
		CopyWithNormalisationAndRounding(MakeRasterSpaceFromConstant(in, C2(Box(0, 0, 1, 1))),
										 MakeRasterSpaceFromConstant(out, C2(Box(0, 0, 1, 1))));
		// 0.5 * 255 = 127.5, which rounds up to 128.
		EXPECT_EQ(out, 128);
	}

	TEST(RasterFunctions, FieldsAndRotatedLayout)
	{
		XGaussianField<2, false> const gaussian(MakeVector(1.0f, 1.0f), 2.0f, 0.0f);
		EXPECT_FLOAT_EQ(gaussian(MakeVector(0, 0)), 2.0f);
		// At (1, 1) the exponent is -1, so the peak 2 is scaled by e^-1.
		EXPECT_FLOAT_EQ(gaussian(MakeVector(1, 1)), 2.0f * std::exp(-1.0f));
		XGaussianField<2, true> const inverted(MakeVector(1.0f, 1.0f), 0.5f, 0.0f);
		EXPECT_FLOAT_EQ(inverted(MakeVector(0, 0)), 0.5f);
		EXPECT_EQ((XDistanceFromCentreSquaredField<2, float>()(MakeVector(-3, 4))), 25.0f);

		Plane<float> kernel(Box(-4, -4, 4, 4), -1.0f);
		ApplyRSFunctionalWithRotation(XDistanceFromCentreSquaredField<2, float>(), kernel.View());
		EXPECT_EQ(kernel(-4, -4), 0.0f);
		EXPECT_EQ(kernel(-3, -4), 1.0f);
		EXPECT_EQ(kernel(3, -4), 1.0f);
		EXPECT_EQ(kernel(3, 3), 2.0f);
		// Offsets wrap so that the left cell holds the origin: (3, 3) stands for (-1, -1) and
		// gives 2, while (0, 0) stands for (4, 4) and gives 16 + 16 = 32.
		EXPECT_EQ(kernel(0, 0), 32.0f);
		for (int y = -4; y < 4; ++y)
			for (int x = -4; x < 4; ++x)
				EXPECT_GE(kernel(x, y), 0.0f);
	}

	TEST(RasterFunctions, ClearZeroesEveryChannelOfEveryPixel)
	{
		std::vector<unsigned short> pixels(4 * 3 * 3, 9);
		XRasterSpace<3, unsigned short> const view(XMathRectInt<3, int>(MakeVector(0, 0, 0), MakeVector(4, 3, 3)),
												   MakeVector(3, 12, 1), pixels.data());
		Clear(view.GetIntersection(XMathRectInt<3, int>(MakeVector(0, 0, 0), MakeVector(4, 2, 3))));
		for (std::size_t i = 0; i < pixels.size(); ++i)
			EXPECT_EQ(pixels[i], i < 24 ? 0 : 9) << i;
	}
} // namespace
