// The planar float image stand-in against direct sums written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vImage.h"

namespace
{
	// A width x height plane with a padded row step, to catch row-byte mistakes.
	struct Plane
	{
		Plane(unsigned long w, unsigned long h, float v = 0.0f) : width(w), height(h), values((w + 3) * h, v) {}
		// Returns a vImage_Buffer as data, height, width and rowBytes that points into values.
		// rowBytes counts the three padding floats, so routines must step rows by rowBytes and not
		// by width. The view is only valid while the Plane lives.
		vImage_Buffer View() { return vImage_Buffer{values.data(), height, width, (width + 3) * sizeof(float)}; }
		// Index y * (width + 3) + x, so an x from width to width + 2 lands in that row's padding.
		// Callers keep x below width.
		float& At(unsigned long x, unsigned long y) { return values[y * (width + 3) + x]; }
		unsigned long width, height;
		std::vector<float> values;
	};

	Plane Ramp(unsigned long w, unsigned long h)
	{
		Plane p(w, h);
		for (unsigned long y = 0; y < h; ++y)
			for (unsigned long x = 0; x < w; ++x)
				p.At(x, y) = static_cast<float>(1 + x + 10 * y) + 0.5f * static_cast<float>((x * 7 + y * 3) % 5);
		return p;
	}

	// The kernel around (x, y), values outside taken from the nearest edge or the background.
	float DirectSum(Plane& p, long x, long y, std::vector<float> const& k, long kh, long kw, bool edge, float bg)
	{
		float sum = 0.0f;
		for (long j = 0; j < kh; ++j)
			for (long i = 0; i < kw; ++i)
			{
				// The kernel is centred by kw / 2 and kh / 2. For a width of 3 the offsets run
				// from -1 to 1.
				long sx = x + i - kw / 2, sy = y + j - kh / 2;
				long const w = static_cast<long>(p.width), h = static_cast<long>(p.height);
				bool const outside = sx < 0 || sy < 0 || sx >= w || sy >= h;
				// Both coordinates are clamped to the nearest edge; the ternary below picks bg
				// instead when the sample is outside and edge is false.
				sx = sx < 0 ? 0 : (sx >= w ? w - 1 : sx);
				sy = sy < 0 ? 0 : (sy >= h ? h - 1 : sy);
				float const v =
					outside && !edge ? bg : p.At(static_cast<unsigned long>(sx), static_cast<unsigned long>(sy));
				// The kernel is read row-major and unflipped, so vImage's convolution is expected
				// to apply it in this correlation form.
				sum += k[static_cast<std::size_t>(j * kw + i)] * v;
			}
		return sum;
	}
}

TEST(vImageTests, FillAndClip)
{
	Plane p = Ramp(5, 4);
	vImage_Buffer v = p.View();
	Plane clipped(5, 4);
	vImage_Buffer c = clipped.View();
	// The expected values put 20 as the upper bound and 5 as the lower. Ramp(5, 4) spans about 1
	// to 43, so both bounds clip.
	ASSERT_EQ(vImageClip_PlanarF(&v, &c, 20.0f, 5.0f, kvImageNoFlags), kvImageNoError);
	for (unsigned long y = 0; y < 4; ++y)
		for (unsigned long x = 0; x < 5; ++x)
			EXPECT_EQ(clipped.At(x, y), std::fmin(std::fmax(p.At(x, y), 5.0f), 20.0f));
	ASSERT_EQ(vImageOverwriteChannelsWithScalar_PlanarF(-2.0f, &v, kvImageNoFlags), kvImageNoError);
	for (unsigned long y = 0; y < 4; ++y)
		for (unsigned long x = 0; x < 5; ++x)
			EXPECT_EQ(p.At(x, y), -2.0f);
	// values[5] is row 0's first padding float, left at 0 by the constructor.
	EXPECT_EQ(p.values[5], 0.0f) << "the row padding is not written";
}

TEST(vImageTests, ConvolutionMatchesDirectSums)
{
	struct Case
	{
		std::uint32_t kh, kw;
		vImage_Flags flags;
	};
	// Each case gives kernel height, then width, and the flags; only the last case samples the
	// background of 3 outside the image.
	for (Case const c : {Case{3, 3, kvImageEdgeExtend | kvImageDoNotTile}, Case{1, 5, kvImageEdgeExtend},
						 Case{5, 3, kvImageBackgroundColorFill}})
	{
		std::vector<float> k(c.kh * c.kw);
		for (std::size_t i = 0; i < k.size(); ++i)
			k[i] = 0.1f * static_cast<float>(i + 1) * (i % 2 ? -1.0f : 1.0f);
		Plane src = Ramp(7, 6), dst(7, 6);
		vImage_Buffer s = src.View(), d = dst.View();
		ASSERT_EQ(vImageConvolve_PlanarF(&s, &d, nullptr, 0, 0, k.data(), c.kh, c.kw, 3.0f, c.flags), kvImageNoError);
		bool const edge = (c.flags & kvImageEdgeExtend) != 0;
		for (long y = 0; y < 6; ++y)
			for (long x = 0; x < 7; ++x)
				EXPECT_NEAR(dst.At(static_cast<unsigned long>(x), static_cast<unsigned long>(y)),
							DirectSum(src, x, y, k, c.kh, c.kw, edge, 3.0f), 1e-4f)
					<< c.kh << "x" << c.kw << " at " << x << "," << y;
	}
}

TEST(vImageTests, RefusedArguments)
{
	Plane src = Ramp(4, 4), dst(4, 4), small(3, 4);
	vImage_Buffer s = src.View(), d = dst.View(), m = small.View();
	float const k[6] = {1, 1, 1, 1, 1, 1};
	// A kernel 2 high is refused for its even size.
	EXPECT_EQ(vImageConvolve_PlanarF(&s, &d, nullptr, 0, 0, k, 2, 3, 0.0f, kvImageEdgeExtend),
			  kvImageInvalidKernelSize);
	// Here the kernel is 3 high and 2 wide, and the even width is refused.
	EXPECT_EQ(vImageRichardsonLucyDeConvolve_PlanarF(&s, &d, nullptr, 0, 0, k, nullptr, 3, 2, 0, 0, 0.0f, 5,
													 kvImageEdgeExtend),
			  kvImageInvalidKernelSize);
	// A destination 3 wide against a 4-wide source is refused.
	EXPECT_EQ(vImageClip_PlanarF(&s, &m, 1.0f, 0.0f, kvImageNoFlags), kvImageBufferSizeMismatch);
	// An X offset of 1 with a destination as wide as the source runs the region past the input.
	EXPECT_EQ(vImageConvolve_PlanarF(&s, &d, nullptr, 1, 0, k, 1, 1, 0.0f, kvImageEdgeExtend),
			  kvImageRoiLargerThanInputBuffer);
}

// One step by hand: u1 = g * (k~ (x) (g / (k (x) g))), with k~ the mirrored kernel.
TEST(vImageTests, RichardsonLucyStepAndRestoration)
{
	// k is asymmetric, so using it in place of its mirror would change the result.
	std::vector<float> const k = {0.1f, 0.6f, 0.3f};
	std::vector<float> const mirrored = {0.3f, 0.6f, 0.1f};
	Plane g = Ramp(6, 3), out(6, 3);
	vImage_Buffer s = g.View(), d = out.View();
	ASSERT_EQ(vImageRichardsonLucyDeConvolve_PlanarF(&s, &d, nullptr, 0, 0, k.data(), nullptr, 1, 3, 0, 0, 0.0f, 1,
													 kvImageEdgeExtend | kvImageDoNotTile),
			  kvImageNoError);
	Plane ratio(6, 3);
	// ratio = g / (k (x) g) with edges extended. Ramp values and k taps are positive, so no
	// denominator is zero.
	for (long y = 0; y < 3; ++y)
		for (long x = 0; x < 6; ++x)
			ratio.At(static_cast<unsigned long>(x), static_cast<unsigned long>(y)) =
				g.At(static_cast<unsigned long>(x), static_cast<unsigned long>(y)) /
				DirectSum(g, x, y, k, 1, 3, true, 0.0f);
	// With one iteration and g as the first estimate, the output is g times the mirrored kernel
	// applied to ratio.
	for (long y = 0; y < 3; ++y)
		for (long x = 0; x < 6; ++x)
			EXPECT_NEAR(out.At(static_cast<unsigned long>(x), static_cast<unsigned long>(y)),
						g.At(static_cast<unsigned long>(x), static_cast<unsigned long>(y)) *
							DirectSum(ratio, x, y, mirrored, 1, 3, true, 0.0f),
						1e-4f);

	// A bar blurred by a box comes back sharper after 20 iterations.
	Plane sharp(16, 1, 1.0f), blurred(16, 1), restored(16, 1);
	for (unsigned long x = 6; x < 10; ++x)
		sharp.At(x, 0) = 9.0f;
	std::vector<float> const box = {1.0f / 3, 1.0f / 3, 1.0f / 3};
	vImage_Buffer sv = sharp.View(), bv = blurred.View(), rv = restored.View();
	ASSERT_EQ(vImageConvolve_PlanarF(&sv, &bv, nullptr, 0, 0, box.data(), 1, 3, 0.0f, kvImageEdgeExtend), 0);
	ASSERT_EQ(vImageRichardsonLucyDeConvolve_PlanarF(&bv, &rv, nullptr, 0, 0, box.data(), nullptr, 1, 3, 0, 0, 0.0f, 20,
													 kvImageEdgeExtend),
			  0);
	double before = 0.0, after = 0.0;
	for (unsigned long x = 0; x < 16; ++x)
	{
		before += std::fabs(blurred.At(x, 0) - sharp.At(x, 0));
		after += std::fabs(restored.At(x, 0) - sharp.At(x, 0));
	}
	// Restoration must at least halve the summed absolute error against the sharp bar.
	EXPECT_LT(after, 0.5 * before);
}
