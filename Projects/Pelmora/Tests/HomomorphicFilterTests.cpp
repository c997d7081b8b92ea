// The homomorphic filter on its own: the kernel, the transform chain's transfer
// function (checked on log-domain sinusoids of known frequency), the flat cases
// of amount 0 and sigma 0, the processing block and the tile rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "XException.h"
#include "XHomomorphicFilter.h"
#include "XOrvaneParameters.h"
#include "XPelmoraAlgorithm.h"

namespace
{
	// The expectations below take the block side to be 512: the kernel's bounds of -256 to 256,
	// the Nyquist wave at 256 and the 512-cell tile at sigma 0.
	int const kSide = XHomomorphicFilter::kBlockSide;
	float const kTwoPi = 6.28318530717958647692f;
	using Block = XLockedRasterBuffer<2, float>;

	XMathRectInt<2, int> BlockCells()
	{
		return XMathRectInt<2, int>(MakeVectorOf<2>(kSide));
	}

	std::unique_ptr<Block> MakeBlock(std::function<float(int, int)> const& value)
	{
		std::unique_ptr<Block> block(new Block(BlockCells()));
		float* samples = block->GetMemory();
		for (int y = 0; y < kSide; ++y)
			for (int x = 0; x < kSide; ++x)
				samples[x + kSide * y] = value(x, y);
		return block;
	}

	// The filtered block of the input, at sigma and amount.
	std::unique_ptr<Block> Filter(std::function<float(int, int)> const& value, float sigma, float amount)
	{
		XHomomorphicFilter filter(MakeVectorOf<2>(kSide));
		filter.RecalculateGaussian(sigma, amount);
		std::unique_ptr<Block> in = MakeBlock(value);
		std::unique_ptr<Block> out(new Block(BlockCells()));
		filter.DoFiltering(out->GetSpace(), in->GetSpace());
		return out;
	}

	float Kernel(float u, float v, float sigma, float amount)
	{
		// s is the Gaussian's width in frequency cells. At sigma 60, s = 512 / 60 = 8.53, so at u
		// = 12, v = 0 the exponent is -144 / 145.6 and K = 1 - 0.3 x 0.372 = 0.888.
		float const s = float(kSide) / sigma;
		return 1.0f - amount * std::exp(-(u * u + v * v) / (2.0f * s * s));
	}

	// Coefficient of a unit-amplitude wave in ln(block).
	double LogProjection(Block& block, std::function<double(int, int)> const& wave)
	{
		double sum = 0.0, norm = 0.0;
		float const* samples = block.GetMemory();
		for (int y = 0; y < kSide; ++y)
			for (int x = 0; x < kSide; ++x)
			{
				double const w = wave(x, y);
				// Over whole periods the constant and the quadrature are orthogonal to the wave,
				// so sum / norm leaves the wave's own coefficient in ln L; every sample must be
				// above 0.
				sum += std::log(double(samples[x + kSide * y])) * w;
				norm += w * w;
			}
		return sum / norm;
	}
}

TEST(HomomorphicFilter, KernelValuesAtChosenCells)
{
	XHomomorphicFilter filter(MakeVectorOf<2>(kSide));
	EXPECT_TRUE(std::isnan(filter.GetPreviousSigmaValue()));
	EXPECT_TRUE(std::isnan(filter.GetPreviousApplyAmount()));
	filter.RecalculateGaussian(60.0f, 0.3f);
	XRasterSpace<2, float> const kernel = filter.GetKernel();
	// The kernel's raster runs from -256 to 256 on both axes, so raster index i sits at coordinate
	// i - 256.
	XMathRectInt<2, int> const expectedBounds(MakeVectorOf<2>(-256), MakeVectorOf<2>(256));
	EXPECT_EQ(expectedBounds, kernel.GetBounds());
	// Raster index i holds frequency i below 256 and i - 512 from there on.
	struct
	{
		int i, j;
		float u, v;
	} const cells[] = {{0, 0, 0, 0},      {1, 0, 1, 0},    {511, 0, -1, 0},        {0, 511, 0, -1}, {5, 3, 5, 3},
					   {300, 2, -212, 2}, {4, 509, 4, -3}, {256, 256, -256, -256}, {12, 0, 12, 0}};
	for (auto const& c : cells)
		EXPECT_NEAR(Kernel(c.u, c.v, 60.0f, 0.3f), kernel[MakeVector(c.i - 256, c.j - 256)], 1e-6f)
			<< c.i << ", " << c.j;
	// Coordinate (-256, -256) is raster cell (0, 0), the zero frequency, where the Gaussian is 1
	// and K = 1 - 0.3.
	EXPECT_FLOAT_EQ(0.7f, kernel[MakeVector(-256, -256)]);

	filter.RecalculateGaussian(0.0f, 0.25f);
	// Sigma 0 gives the flat kernel 1 - amount. A stride of 4099 samples 64 of the 262144 cells.
	for (std::size_t i = 0; i < std::size_t(kSide * kSide); i += 4099)
		EXPECT_EQ(0.75f, filter.GetKernel()[i]) << i;
}

// The transfer function is real and isotropic: a log-domain wave along x and
// the same wave along y come out scaled by K at their frequency, in phase.
TEST(HomomorphicFilter, WavesAlongEitherAxisAreScaledByTheKernelAtTheirFrequency)
{
	float const sigma = 60.0f, amount = 0.3f;
	struct
	{
		int frequency;
		bool alongY;
		bool sine;
	} const waves[] = {{4, false, false},  {4, true, false},   {4, false, true},    {4, true, true},
					   {9, false, true},   {9, true, false},   {130, false, false}, {130, true, true},
					   {255, false, true}, {255, true, false}, {256, false, false}, {256, true, false}};
	for (auto const& w : waves)
	{
		auto const wave = [&w](int x, int y) {
			// A whole number of periods fits the 512 cells, which keeps the wave orthogonal to the
			// constant and to its quadrature.
			double const phase = 2.0 * M_PI * w.frequency * (w.alongY ? y : x) / kSide;
			return w.sine ? std::sin(phase) : std::cos(phase);
		};
		auto const quadrature = [&w](int x, int y) {
			double const phase = 2.0 * M_PI * w.frequency * (w.alongY ? y : x) / kSide;
			return w.sine ? std::cos(phase) : std::sin(phase);
		};
		// ln L = -1 + 0.5 wave: luminance between 0.22 and 0.61.
		std::unique_ptr<Block> out =
			Filter([&wave](int x, int y) { return std::exp(-1.0f + 0.5f * float(wave(x, y))); }, sigma, amount);
		// The kernel is taken at (frequency, 0) for waves along y too, because the test expects an
		// isotropic transfer function. At frequency 4, K = 1 - 0.3 exp(-16 / 145.6) = 0.731.
		double const expected = Kernel(float(w.frequency), 0.0f, sigma, amount);
		// Dividing by 0.5, the wave's amplitude in ln L, gives the gain.
		double const measured = LogProjection(*out, wave) / 0.5;
		EXPECT_NEAR(expected, measured, 2e-4) << w.frequency << (w.alongY ? " along y" : " along x");
		// At 256 a cosine's quadrature is sin(pi x), which is zero on every cell, so its norm is 0
		// and the projection would divide by zero.
		if (w.frequency != kSide / 2)
		{
			EXPECT_NEAR(0.0, LogProjection(*out, quadrature), 2e-4) << w.frequency << " phase";
		}
		// The -1 offset is the zero frequency, which K(0) = 1 - amount scales to -0.7.
		EXPECT_NEAR(-1.0 * (1.0 - amount), LogProjection(*out, [](int, int) { return 1.0; }), 2e-4);
	}
	// The Nyquist columns and rows pass nearly unchanged at the default sigma.
	EXPECT_NEAR(1.0f, Kernel(256.0f, 0.0f, sigma, amount), 0.01f);
}

// Sigma 0 scales the whole log image: L becomes (L + 1e-6)^(1 - amount); amount
// 0 gives the input back. Black and white stay finite and in place.
TEST(HomomorphicFilter, FlatKernelsActPixelByPixel)
{
	std::mt19937 random(3);
	std::uniform_real_distribution<float> level(0.0f, 1.0f);
	std::vector<float> image(std::size_t(kSide * kSide));
	for (float& v : image)
		v = level(random);
	auto const sample = [&image](int x, int y) { return image[std::size_t(x + kSide * y)]; };
	struct
	{
		float sigma, amount;
	} const cases[] = {{0.0f, 0.3f}, {0.0f, 1.0f}, {60.0f, 0.0f}, {100.0f, 0.0f}};
	// Sigma 0 flattens the kernel to 1 - amount, and amount 0 flattens it to 1, so each pixel's
	// logarithm is only scaled: exp((1 - amount) ln(L + 1e-6)).
	for (auto const& c : cases)
	{
		std::unique_ptr<Block> out = Filter(sample, c.sigma, c.amount);
		float const* result = out->GetMemory();
		double worst = 0.0;
		for (std::size_t i = 0; i < image.size(); ++i)
		{
			double const expected = std::pow(double(image[i]) + 1e-6, 1.0 - c.amount);
			// The error is relative to the expected value, floored at 1e-3 so that near-black
			// pixels are not judged by a tiny divisor.
			worst = std::max(worst, std::fabs(result[i] - expected) / std::max(expected, 1e-3));
		}
		EXPECT_LT(worst, 2e-4) << c.sigma << " " << c.amount;
	}
	for (float flat : {0.0f, 1.0f})
	{
		std::unique_ptr<Block> out = Filter([flat](int, int) { return flat; }, 60.0f, 0.3f);
		// A flat block is all zero frequency, scaled by 0.7: black gives (1e-6)^0.7, about 6.3e-5,
		// and white gives about 1.
		float const expected = std::pow(flat + 1e-6f, 0.7f);
		float const* result = out->GetMemory();
		for (std::size_t i = 0; i < std::size_t(kSide * kSide); i += 997)
		{
			ASSERT_TRUE(std::isfinite(result[i]));
			ASSERT_NEAR(expected, result[i], 1e-4f * std::max(expected, 1e-3f)) << flat;
		}
	}
}

TEST(HomomorphicFilter, ProcessingBlockIsCentredOnTheCells)
{
	XHomomorphicFilter const filter(MakeVectorOf<2>(kSide));
	struct
	{
		int left, right;
		int blockLeft;
	} const cases[] = {{0, 452, -30}, {0, 512, 0}, {0, 333, -89}, {-5, 0, -258}, {1000, 1001, 744}, {7, 7, -249}};
	// The block is the 512-cell side placed around the cells. Columns 0..452 leave 60 cells, 30 on
	// each side, hence -30; rows 0..100 leave 412, hence -206.
	for (auto const& c : cases)
	{
		XMathRectInt<2, int> const cells(MakeVector(c.left, 0), MakeVector(c.right, 100));
		XMathRectInt<2, int> const block = filter.GetProcessingRect(cells);
		EXPECT_EQ(MakeVector(c.blockLeft, -206), block.GetLeft()) << c.left << ".." << c.right;
		EXPECT_EQ(MakeVectorOf<2>(kSide), block.GetExtents());
	}
	EXPECT_THROW(filter.GetProcessingRect(XMathRectInt<2, int>(MakeVector(600, 10))), XAssertionFailedException);
	EXPECT_THROW(filter.GetProcessingRect(XMathRectInt<2, int>(MakeVector(10, 513))), XAssertionFailedException);
}

TEST(PelmoraAlgorithm, TileSideFollowsSigma)
{
	XPelmoraAlgorithm const algorithm;
	// The tile side falls by 3 cells per unit of sigma from 512: 20 gives 452, 100 gives 212, and
	// 33.4 gives 411.8, which the tiling takes as 412.
	struct
	{
		float sigma;
		int side;
		int tilesPerAxis; // over 1000 cells
	} const cases[] = {{0.0f, 512, 2}, {20.0f, 452, 3}, {60.0f, 332, 4}, {100.0f, 212, 5}, {33.4f, 412, 3}};
	// The area is 1000 x 1000 cells from (10, 20). The origin tile starts at its corner, and the
	// tiles per axis are 1000 / side rounded up: 452 gives 3 and 332 gives 4.
	XMathRectInt<2, int> const area(MakeVector(10, 20), MakeVector(1010, 1020));
	for (auto const& c : cases)
	{
		XOrvaneParameters p;
		p.SetSigma(c.sigma);
		XTilingHelper<2> const tiling = algorithm.GetTilingHelper(area, p);
		XMathRectInt<2, int> const origin(MakeVector(10, 20), MakeVector(10 + c.side, 20 + c.side));
		EXPECT_EQ(origin, tiling.GetOriginTile()) << c.sigma;
		EXPECT_EQ(MakeVectorOf<2>(c.side), tiling.GetSpacing()) << c.sigma;
		EXPECT_EQ(MakeVectorOf<2>(c.tilesPerAxis), tiling.GetTilesUnderCells(area).GetExtents()) << c.sigma;
	}
	// Sigmas of 171 and -1 are outside what GetTileSide accepts, so its assertion throws.
	EXPECT_THROW(XPelmoraAlgorithm::GetTileSide(171.0f), XAssertionFailedException);
	EXPECT_THROW(XPelmoraAlgorithm::GetTileSide(-1.0f), XAssertionFailedException);
}
