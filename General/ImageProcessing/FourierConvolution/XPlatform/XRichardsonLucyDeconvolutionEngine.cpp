#include "XRichardsonLucyDeconvolutionEngine.h"

#include <algorithm>
#include <optional>

#include "MFourierTransform.h"
#include "XFrequencyHermitianProcessingFunctions.h"
#include "XPSProgressBar.h"
#include "XRasterRingCopies.h"
#include "vForce.h"

namespace
{
	typedef XFFT::XSpatialReal<2> S;
	typedef XFFT::XFrequencyHermitian<2> H;

	// Forward transform in place, times K, inverse transform in place.
	void ConvolveInPlace(S const& image, H const& kernel)
	{
		XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
		H const spectrum = transformer.DoForwardTransformInPlace(image);
		XFFT2D::XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(kernel,
																										   spectrum);
		transformer.DoInverseTransformInPlace(spectrum);
	}

	void CopyRing(S const& from, S const& to)
	{
		std::copy(from.GetData(), from.GetData() + from.GetCount(), to.GetData());
	}

	// The offset added to the observed image and to the re-blurred estimate
	// before their quotient: it keeps the division away from zero where both
	// are dark, and, being on both sides, leaves the quotient exactly 1 where
	// they agree.
	float const kOffset = 0.005f;

	// The element-wise steps run as two passes over the samples, in groups of
	// a fixed count the compiler vectorises; each sample sees exactly the
	// operations, in the order, of the separate steps (B copied to D; (G +
	// 0.005) / (B + 0.005); minus 1; and F exp(B), times 0.95, plus 0.05 D).
	int const kGroup = 16;
	int const kExponentialChunk = 1024;

	// The groups are vectorised even where the build's cost model is the cheap one.
#define XVECTORISED __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))

	// g <- g + 0.005 over n samples, once: the observed image is only ever
	// read in the quotient.
	XVECTORISED void AddOffset(float* __restrict g, unsigned long n)
	{
		for (unsigned long i = 0; i < n; i += kGroup)
			for (int k = 0; k < kGroup; ++k)
				g[i + k] += kOffset;
	}

	// d <- b and b <- g / (b + 0.005) - 1 (g already offset), over n samples.
	XVECTORISED void RelativeError(float const* __restrict g, float* __restrict b, float* __restrict d, unsigned long n)
	{
		for (unsigned long i = 0; i < n; i += kGroup)
			for (int k = 0; k < kGroup; ++k)
			{
				d[i + k] = b[i + k];
				b[i + k] = g[i + k] / (b[i + k] + kOffset) - 1.0f;
			}
	}

	// f <- f e 0.95 + 0.05 d, over n samples.
	XVECTORISED void Blend(float* __restrict f, float const* __restrict e, float const* __restrict d, int n)
	{
		for (int j = 0; j < n; j += kGroup)
			for (int k = 0; k < kGroup; ++k)
				f[j + k] = f[j + k] * e[j + k] * 0.95f + d[j + k] * 0.05f;
	}

	// F <- F exp(B) 0.95 + 0.05 D, the exponential by the platform's vector
	// routine a chunk at a time.
	void Update(S const& F, S const& B, S const& D)
	{
		float exponential[kExponentialChunk];
		unsigned long const n = F.GetCount();
		for (unsigned long i = 0; i < n; i += kExponentialChunk)
		{
			int const count = static_cast<int>(std::min<unsigned long>(kExponentialChunk, n - i));
			vvexpf(exponential, B.GetData() + i, &count);
			Blend(F.GetData() + i, exponential, D.GetData() + i, count);
		}
	}
#undef XVECTORISED
}

XRichardsonLucyDeconvolutionEngine::XRichardsonLucyDeconvolutionEngine() : _useProgressBar(true)
{
}

void XRichardsonLucyDeconvolutionEngine::DoNotUseProgressBar()
{
	_useProgressBar = false;
}

void XRichardsonLucyDeconvolutionEngine::Deconvolve(XRasterSpace<2, float> const& observed,
													XRasterSpace<2, float> const& result, H const& kernel,
													unsigned iterations) const
{
	XMathVector<2, int> const extents = observed.GetBounds().GetExtents();
	XASSERT(IsPowerOf2(extents));
	XASSERT(observed.GetBounds() == result.GetBounds());
	// The element-wise passes work in groups of 16 samples.
	XASSERT(extents.GetElementProduct() % kGroup == 0);

	XFFT::XLockedFourierTypeBuffer<S> gBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<S> fBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<H> hBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<S> dBuffer(extents);
	S const G = gBuffer.GetFourierType();
	S const F = fBuffer.GetFourierType();
	H const spectrum = hBuffer.GetFourierType();
	S const B(extents, spectrum.GetData());
	S const D = dBuffer.GetFourierType();
	CopyRasterToSpatialReal(observed, G);
	CopyRing(G, F);
	ConvolveInPlace(F, kernel);
	AddOffset(G.GetData(), G.GetCount());

	std::optional<XPSProgressBar> progress;
	if (_useProgressBar)
		progress.emplace(iterations, true);

	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	for (unsigned i = 0; i < iterations; ++i)
	{
		CopySpatialRealToRaster(F, result);
		transformer.DoForwardTransform(F, spectrum);
		XFFT2D::XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(kernel,
																										   spectrum);
		transformer.DoInverseTransformInPlace(spectrum);
		RelativeError(G.GetData(), B.GetData(), D.GetData(), B.GetCount());
		ConvolveInPlace(B, kernel);
		Update(F, B, D);
		if (progress)
			progress->Increment();
	}
	CopySpatialRealToRaster(F, result);
}
