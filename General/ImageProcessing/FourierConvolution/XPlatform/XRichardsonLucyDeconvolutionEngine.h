// Damped Richardson-Lucy deconvolution of one tile in the frequency domain,
// with the kernel K of an OTF filter (cells (k, k), k the normalised OTF times
// 0.5/(W H)). With conv(X) the periodic convolution with the normalised
// point-spread function (symmetric, so it is also the correlation), the first
// estimate is conv(G) for the observed image G, and each iteration computes
//   F' = 0.95 F exp(conv((G + 0.005) / (conv(F) + 0.005) - 1)) + 0.05 conv(F).
// The correction is the exponential of the correlated relative error, and the
// new estimate is blended 95 : 5 with the re-blurred old one. The offset sits
// on both sides of the quotient. For an observed image of samples at least 0
// every estimate is at least 0 and so is its re-blurred form (the
// point-spread function has no negative lobes beyond rounding), so the divisor
// is at least 0.005. Where the re-blurred estimate matches the observed image
// the quotient is exactly 1: a constant image is its own fixed point, black
// and white included, up to the rounding of the transforms, and a picture
// keeps its brightness.
// Exactly the requested number of iterations run; there is no convergence test.
//
// Failures: extents that are not powers of two, or observed and result bounds
// that differ, fail an assertion before anything is written. An abort seen by
// the progress bar raises the user-cancel error with result holding the
// estimate from before the interrupted iteration.
//
// With the progress flag off no progress bar is opened at all, so the engine
// may run on worker threads.
#pragma once

#include "XFrequencyHermetian.h"
#include "XRasterSpace.h"

class XRichardsonLucyDeconvolutionEngine
{
public:
	XRichardsonLucyDeconvolutionEngine();

	void DoNotUseProgressBar();

	// observed and result may be the same raster: observed is copied before
	// result is first written.
	void Deconvolve(XRasterSpace<2, float> const& observed, XRasterSpace<2, float> const& result,
					XFFT::XFrequencyHermitian<2> const& kernel, unsigned iterations) const;

private:
	bool _useProgressBar;
};
