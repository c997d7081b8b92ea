#include "XHomomorphicFilter.h"

#include <limits>

#include "XException.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XRasterFunctions.h"

XSIMD XHomomorphicFilter::simd;

XHomomorphicFilter::XHomomorphicFilter(XMathVector<2, int> const& extents)
	: _kernel(XMathRectInt<2, int>(MakeRectCentredAtOriginFromExtents(extents))),
	  _packedKernel(static_cast<unsigned long>(XRasterBuffer<2, float>::GetCount(extents))),
	  _kernelSigma(std::numeric_limits<float>::quiet_NaN()), _kernelAmount(std::numeric_limits<float>::quiet_NaN()),
	  _level(0)
{
}

void XHomomorphicFilter::RecalculateGaussian(float sigma, float amount)
{
	// sigma 0 gives an infinite s: a flat kernel of 1 - amount.
	float const s = static_cast<float>(kBlockSide) / sigma;
	XGaussianField<2, true> const field(MakeVectorOf<2>(s), amount, 0.0f);
	XRasterBufferLock<2, float> lock(_kernel);
	ApplyRSFunctionalWithRotation(field, lock.GetSpace());
	PackKernel();
}

XRasterSpace<2, float> XHomomorphicFilter::GetKernel()
{
	XRasterBufferLock<2, float> lock(_kernel);
	return lock.GetSpace();
}

float const* XHomomorphicFilter::GetPackedKernel()
{
	XPSBufferLock<float> lock(_packedKernel);
	return lock.GetData();
}

// The packed layout of a W x H real spectrum in two halves of W/2 x H floats
// (re, im), rows of W/2: the bulk slot (c, r), 0 < c < W/2, holds the
// coefficient of frequency (c, r) in both halves; column 0 of the real half
// holds the frequency-0 column and column 0 of the imaginary half the Nyquist
// column (W/2), each as rows (v = 0, v = H/2, re v = 1, im v = 1, re v = 2,
// ...). Every slot gets the kernel at its own frequency; the kernel raster
// holds frequency (u, v) at cell (u mod W, v mod H) from its first cell.
void XHomomorphicFilter::PackKernel()
{
	XRasterBufferLock<2, float> kernelLock(_kernel);
	XPSBufferLock<float> packedLock(_packedKernel);
	XMathVector<2, int> const extents = _kernel.GetBounds().GetExtents();
	int const w = extents[0];
	int const h = extents[1];
	int const half = w / 2;
	float const* k = kernelLock.GetMemory();
	float* re = packedLock.GetData();
	float* im = re + std::size_t(half) * std::size_t(h);
	for (int r = 0; r < h; ++r)
	{
		float const* row = k + std::size_t(r) * std::size_t(w);
		float* reRow = re + std::size_t(r) * std::size_t(half);
		float* imRow = im + std::size_t(r) * std::size_t(half);
		for (int c = 1; c < half; ++c)
			reRow[c] = imRow[c] = row[c];
		int const v = r == 0 ? 0 : r == 1 ? h / 2 : r / 2;
		float const* frequencyRow = k + std::size_t(v) * std::size_t(w);
		reRow[0] = frequencyRow[0];
		imRow[0] = frequencyRow[half];
	}
}

XMathRectInt<2, int> XHomomorphicFilter::GetProcessingRect(XMathRectInt<2, int> const& cells) const
{
	XMathVector<2, int> const side = MakeVectorOf<2>(kBlockSide);
	XASSERT(GetGT(cells.GetExtents(), side) == 0);
	XMathVector<2, int> const left = (cells.GetLeft() + cells.GetRight() - side) / 2;
	return XMathRectInt<2, int>(MakeRectFromLeftAndExtents(left, side));
}

void XHomomorphicFilter::DoTileFiltering(XRasterSpace<2, float> view)
{
	XMathRectInt<2, int> const block = GetProcessingRect(view.GetBounds());
	XLockedRasterBuffer<2, float> work(block);
	{
		XPSInputImageLock input(block, _level);
		CopyLuminanceComponentFromPixelMap<float>(input.GetImagePixelMap(), work.GetSpace());
	}
	DoFiltering(view, work.GetSpace());
}
