// The OTF filters: the stored kernel, periodic blurring and deblurring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "LensTestImages.h"
#include "XBlurFilter.h"
#include "XDeblurFilter.h"
#include "XException.h"
#include "XOTFFields.h"
#include "XSweepRing.h"

using namespace Wendale::TestSupport;

namespace
{
	// Locks a filter's stored kernel buffer so its cells can be read as a half spectrum for as
	// long as the lock lives.
	typedef XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> KernelLock;

	// The OTF of the point-spread function 1 at (0, 0) and -1/4 at (+-1, 0):
	// 1 - cos(2 pi x / W) / 2.
	struct NegativeLobeOTF : XFieldFunctional<2, float>
	{
		float operator()(XMathVector<2, int> const& cell) const
		{
			// Only cell[0] enters and the width 32 is fixed, so this matches a 32-wide grid and is
			// constant along y: 0.5 at x = 0, 1.5 at x = 16.
			return 1.0f - 0.5f * std::cos(2.0f * 3.14159265f * float(cell[0]) / 32.0f);
		}
	};
}

namespace
{
	// The reference kernel by direct sums in double precision: the real, even
	// OTF's point-spread function, clipped at 0, brought to unit sum and
	// transformed back.
	std::vector<double> ReferenceKernel(XFFT::XFrequencyHermitian<2> const& otf, int n)
	{
		// Angular step of the direct sums; cosines alone suffice because the OTF's real part is
		// taken as even and its imaginary part is dropped.
		double const w = 2.0 * 3.14159265358979 / n;
		std::vector<double> psf(static_cast<std::size_t>(n * n)), kernel(psf.size());
		double sum = 0.0;
		for (int m = 0; m < n; ++m)
			for (int k = 0; k < n; ++k)
			{
				double p = 0.0;
				// u and v in [-n/2, n/2) visit every cell of the n x n spectrum once, reading the
				// Hermitian buffer at negative x as well.
				for (int v = -n / 2; v < n / 2; ++v)
					for (int u = -n / 2; u < n / 2; ++u)
						p += double(otf.GetCell(u, v).real()) * std::cos(w * (u * k + v * m));
				// Clipping happens before summing, so the normalising sum is that of the clipped
				// point-spread function.
				psf[std::size_t(m * n + k)] = std::max(p, 0.0);
				sum += std::max(p, 0.0);
			}
		for (int v = 0; v < n; ++v)
			for (int u = 0; u < n; ++u)
			{
				double K = 0.0;
				for (int m = 0; m < n; ++m)
					for (int k = 0; k < n; ++k)
						K += psf[std::size_t(m * n + k)] * std::cos(w * (u * k + v * m));
				// Dividing by sum gives the point-spread function unit sum, so the (0, 0) term
				// becomes 1 before the 0.5 / (n n) scaling, which is 0.5 / 256 for n = 16.
				kernel[std::size_t(v * n + u)] = K / sum * 0.5 / (n * n);
			}
		return kernel;
	}
}

TEST(OTFFilter, KernelIsTheNormalisedOTFScaledWithItsRealPartCopied)
{
	int const n = 16;
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(5.0f, n);
	XBlurFilter filter(otf->GetFourierType());
	EXPECT_EQ(MakeVector(n, n), filter.GetTileSize());
	KernelLock lock(filter.GetOTFBuffer());
	XFFT::XFrequencyHermitian<2> const kernel = lock.GetFourierType();
	std::vector<double> const reference = ReferenceKernel(otf->GetFourierType(), n);
	float const scaling = 0.5f / float(n * n);
	EXPECT_NEAR(scaling, kernel.GetCell(0, 0).real(), scaling * 1e-5f);
	for (int y = -n / 2; y < n / 2; ++y)
		for (int x = 0; x <= n / 2; ++x)
		{
			std::complex<float> const k = kernel.GetCell(x, y);
			// Negative y is wrapped into its row, e.g. y = -3 reads row 13; x needs no wrap
			// because it never passes n / 2.
			ASSERT_NEAR(reference[std::size_t(((y + n) % n) * n + x % n)], k.real(), scaling * 1e-4f) << x << "," << y;
			// Every stored imaginary slot (bulk, and the zero and Nyquist
			// columns away from their purely real cells) holds the real part.
			if ((x > 0 && x < n / 2) || (y > 0 && y < n / 2))
			{
				ASSERT_EQ(k.real(), k.imag()) << x << "," << y;
			}
		}
}

TEST(OTFFilter, NegativeLobesAreClippedBeforeNormalising)
{
	// With only the central 1 left after clipping, the unit-sum kernel is 1 at every frequency
	// times 0.5 / 1024.
	XOTF::XHalfSpectrumBuffer otf(MakeVector(32, 32));
	otf.GetFourierType().CopyIn(XFFT::MakeRingForFieldFunctional(NegativeLobeOTF()));
	XBlurFilter filter(otf.GetFourierType());
	KernelLock lock(filter.GetOTFBuffer());
	// Only the central sample survives: the kernel is flat.
	for (int x = 0; x < 16; ++x)
		ASSERT_NEAR(0.5f / 1024.0f, lock.GetFourierType().GetCell(x, 0).real(), 1e-9f) << x;
}

TEST(OTFFilter, BlurKeepsAConstantTileConstant)
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(9.0f, 64);
	XBlurFilter filter(otf->GetFourierType());
	// A tile anywhere in level coordinates, and one inside a wider image (row step 80).
	Image placed(64, 0.37f, MakeVector(100, -30));
	filter.DoFiltering(placed.view);
	Image wide(80, 0.37f);
	// The intersection is the 64 x 64 region from (8, 8) to (72, 72), so the filter must step rows
	// by the image's width of 80, not 64.
	filter.DoFiltering(wide.view.GetIntersection(XMathRectInt<2, int>(MakeVector(8, 8), MakeVector(72, 72))));
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x)
		{
			ASSERT_NEAR(0.37f, placed.At(x, y), 1e-6f) << x << "," << y;
			ASSERT_NEAR(0.37f, wide.At(x + 8, y + 8), 1e-6f) << x << "," << y;
		}
	// (7, 7) and (72, 72) lie just outside the filtered region and must keep their value.
	EXPECT_EQ(0.37f, wide.At(7, 7));
	EXPECT_EQ(0.37f, wide.At(72, 72));
}

TEST(OTFFilter, BlurOfAPointIsThePointSpreadFunctionWrappedAroundTheTile)
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(7.0f, 32);
	XBlurFilter filter(otf->GetFourierType());
	Image origin(32), shifted(32);
	origin.At(0, 0) = 1.0f;
	shifted.At(5, 30) = 1.0f;
	filter.DoFiltering(origin.view);
	filter.DoFiltering(shifted.view);
	double sum = 0.0;
	for (int y = 0; y < 32; ++y)
		for (int x = 0; x < 32; ++x)
		{
			float const p = origin.At(x, y);
			sum += p;
			ASSERT_GT(p, -1e-6f) << x << "," << y;
			// A disc is symmetric: the result is checked against its mirror in x and its
			// transpose.
			ASSERT_NEAR(p, origin.At((32 - x) % 32, y), 1e-6f) << x << "," << y;
			ASSERT_NEAR(p, origin.At(y, x), 1e-6f) << x << "," << y;
			// The point at (5, 30) must give the same response shifted by (5, 30) modulo 32, i.e.
			// the filtering is circular.
			ASSERT_NEAR(p, shifted.At((x + 5) % 32, (y + 30) % 32), 1e-6f) << x << "," << y;
		}
	// The kernel's point-spread function has unit sum, so blurring a unit point keeps a total of
	// 1.
	EXPECT_NEAR(1.0, sum, 1e-5);
	// A disc of diameter 7: its centre, its rim and nothing far away.
	EXPECT_GT(origin.At(0, 0), origin.At(3, 0));
	// (31, 0) is one cell from the origin across the wrap, inside the disc's radius of 3.5.
	EXPECT_GT(origin.At(31, 0), 0.01f);
	// Ten cells from the centre is well outside the disc, so only a small residue remains.
	EXPECT_NEAR(0.0f, origin.At(10, 0), 2e-3f);
}

TEST(OTFFilter, TilesMustHaveTheOTFsExtents)
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(7.0f, 32);
	XBlurFilter blur(otf->GetFourierType());
	XDeblurFilter deblur(otf->GetFourierType());
	Image other(64);
	// The tile is 64 x 64 against a 32 x 32 OTF, so both filters must refuse it.
	EXPECT_THROW(blur.DoFiltering(other.view), XAssertionFailedException);
	EXPECT_THROW(deblur.DoFiltering(other.view), XAssertionFailedException);
}

TEST(OTFFilter, DeblurBringsABlurredSceneCloserToTheOriginal)
{
	int const n = 128;
	Image const original = Scene(n);
	Image blurred = original;
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(8.0f, n);
	XBlurFilter(otf->GetFourierType()).DoFiltering(blurred.view);
	Image deblurred = blurred;
	XDeblurFilter deblur(otf->GetFourierType());
	deblur.DoNotUseProgressBar();
	deblur.DoFiltering(deblurred.view);
	// PSNR takes full scale as 1, matching the scene's values of 0.1 to 0.9.
	double const before = PSNR(original, blurred);
	double const after = PSNR(original, deblurred);
	// About 22.3 dB blurred and 24.3 dB deblurred (edges steepen, with some ringing).
	EXPECT_GT(after, before + 1.5) << before << " dB blurred, " << after << " dB deblurred";
}

TEST(OTFFilter, AFlatImageStaysFlatThroughBlurAndDeblur)
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf =
		XStoksethOTF::Manufacture(12.0f, 5e-6f, 2.8f, 1.0f)->ManufactureOTF(MakeVector(64, 64));
	Image image(64, 0.6f);
	XBlurFilter(otf->GetFourierType()).DoFiltering(image.view);
	XDeblurFilter deblur(otf->GetFourierType());
	deblur.DoNotUseProgressBar();
	deblur.DoFiltering(image.view);
	for (float v : image.samples)
		ASSERT_NEAR(0.6f, v, 1e-6f);
}
