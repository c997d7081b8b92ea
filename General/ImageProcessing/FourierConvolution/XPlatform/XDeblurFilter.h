// Deblurs a tile by 32 damped Richardson-Lucy iterations against the OTF, and
// offers the edge-threshold post-processing of a deconvolved luminance raster:
// deconvolved values are kept where the source has edges at least as strong
// as the square of the threshold and the source luminance returns in flat
// areas, through a soft mask (the thresholded Sobel strength smoothed by a
// 5 x 5 mean). Raster cells are in the coordinates of a pyramid level; the
// source is read at full size and sub-sampled to that level.
//
// The thresholding opens host input locks one after the other (never two at
// once); it runs on the host's calling thread only.
#pragma once

#include "XFilterThatUsesAnOTF.h"

class XDeblurFilter : public XFilterThatUsesAnOTF
{
public:
	explicit XDeblurFilter(XFFT::XFrequencyHermitian<2> const& otf);

	// Later deconvolutions report no progress (and open no progress bar).
	void DoNotUseProgressBar();

	// Deconvolves the tile in place.
	void DoFiltering(XRasterSpace<2, float> tile) override;

	void ThresholdImage(XRasterSpace<2, float>& result, int level, float threshold);

	// The three steps of ThresholdImage; each may replace the view it is given
	// by a smaller view of the same samples.
	// The edge strength of the source luminance, smoothed by a 3 x 3 mean.
	void GenerateLocalEdgeImage(XRasterSpace<2, float>& edges, int level);
	// The edges thresholded to 0 and 1 against threshold² (all 1 for a zero
	// threshold), smoothed by a 5 x 5 mean.
	void GetMaskForThresholding(XRasterSpace<2, float>& edges, int level, float threshold);
	// result × mask + (1 - mask) × the source luminance, read into luminance.
	void DoResultThreshold(XRasterSpace<2, float>& result, XRasterSpace<2, float>& mask,
						   XRasterSpace<2, float>& luminance, int level);

	static unsigned const kIterations = 32;

private:
	bool _useProgressBar;
};
