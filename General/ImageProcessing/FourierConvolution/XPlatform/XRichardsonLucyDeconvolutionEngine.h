// Damped Richardson-Lucy deconvolution of one tile in the frequency domain,
// with the kernel K of an OTF filter (cells (k, k), k the normalised OTF times
// 0.5/(W H)). With conv(X) the periodic convolution with the normalised
// point-spread function (symmetric, so it is also the correlation), the first
// estimate is conv(G) for the observed image G, and each iteration computes
//   F' = 0.95 F exp(conv(G / (conv(F) + 0.005) - 1)) + 0.05 (conv(F) + 0.005).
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
	bool mUseProgressBar;
};
