#include "XRichardsonLucyDeconvolutionEngine.h"

#include <algorithm>
#include <optional>

#include "MFourierTransform.h"
#include "XFrequencyHermitianProcessingFunctions.h"
#include "XPSProgressBar.h"
#include "XSpatialRealProcessingFunctions.h"
#include "XSweepRing.h"

namespace
{
	typedef XFFT::XSpatialReal<2> S;
	typedef XFFT::XFrequencyHermitian<2> H;
	typedef XFFT2D::XSpatialRealProcessingFunctions XOps;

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
}

XRichardsonLucyDeconvolutionEngine::XRichardsonLucyDeconvolutionEngine() : mUseProgressBar(true)
{
}

void XRichardsonLucyDeconvolutionEngine::DoNotUseProgressBar()
{
	mUseProgressBar = false;
}

void XRichardsonLucyDeconvolutionEngine::Deconvolve(XRasterSpace<2, float> const& observed,
													XRasterSpace<2, float> const& result, H const& kernel,
													unsigned iterations) const
{
	XMathVector<2, int> const extents = observed.GetBounds().GetExtents();
	XASSERT(IsPowerOf2(extents));
	XASSERT(observed.GetBounds() == result.GetBounds());

	XFFT::XLockedFourierTypeBuffer<S> gBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<S> fBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<H> hBuffer(extents);
	XFFT::XLockedFourierTypeBuffer<S> dBuffer(extents);
	S const G = gBuffer.GetFourierType();
	S const F = fBuffer.GetFourierType();
	H const spectrum = hBuffer.GetFourierType();
	S const B(extents, spectrum.GetData());
	S const D = dBuffer.GetFourierType();
	XFFT::XRingForRasterSpace<float> const destination = XFFT::MakeRingForRasterSpace(result);

	G.CopyIn(XFFT::MakeRingForRasterSpace(observed));
	CopyRing(G, F);
	ConvolveInPlace(F, kernel);

	std::optional<XPSProgressBar> progress;
	if (mUseProgressBar)
		progress.emplace(iterations, true);

	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	for (unsigned i = 0; i < iterations; ++i)
	{
		destination.CopyIn(F);
		transformer.DoForwardTransform(F, spectrum);
		XFFT2D::XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(kernel,
																										   spectrum);
		transformer.DoInverseTransformInPlace(spectrum);
		XOps::InPlaceAddConstant(B, 0.005f);
		CopyRing(B, D);
		XOps::InPlaceDivideAByBAndPutInB(G, B);
		XOps::InPlaceSubtractConstant(B, 1.0f);
		ConvolveInPlace(B, kernel);
		// F × exp(B), with the exponential taken in B's own memory.
		XOps::InPlaceExponential(B);
		XOps::InPlaceMultiply(B, F);
		XOps::InPlaceMultiplyByConstant(0.95f, F);
		XOps::InPlaceMultiplyByConstant(0.05f, D);
		XOps::InPlaceAdd(D, F);
		if (progress)
			progress->Increment();
	}
	destination.CopyIn(F);
}
