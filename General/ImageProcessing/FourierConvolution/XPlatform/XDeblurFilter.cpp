/*
 * Each tile gets a fresh Richardson-Lucy engine that runs against the filter's kernel.
 * Thresholding builds a soft mask from the source's Sobel strength, then blends the deconvolved
 * result with the source luminance. The anonymous helpers map a pyramid level to the level read
 * from the host and to the sub-sampling factor between them.
 */
#include "XDeblurFilter.h"

#include <algorithm>

#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XRasterBuffer.h"
#include "XRichardsonLucyDeconvolutionEngine.h"
#include "XSobel.h"

namespace
{
	// The source is read at full size (or at the level itself, above it) and
	// every f-th pixel taken.
	int GetSourceLevel(int level)
	{
		return std::max(level, 0);
	}

	XMathVector<2, int> GetSubSampleFactor(int level)
	{
		// f = 2^(max(level, 0) - level). Level -2 reads level 0 with f = 4, so every fourth
		// full-size pixel is taken. Any level of 0 or above gives f = 1.
		int const f = 1 << (GetSourceLevel(level) - level);
		return MakeVector(f, f);
	}

	// The source luminance of the raster's cells at the level.
	void ReadSourceLuminance(XRasterSpace<2, float> const& luminance, int level)
	{
		XMathVector<2, int> const f = GetSubSampleFactor(level);
		// The bounds are scaled up by f so that the lock covers the source pixels behind every
		// raster cell.
		XPSInputImageLock lock(luminance.GetBounds().GetUpSample(f, XMathVector<2, int>::Get0Vector()),
							   GetSourceLevel(level));
		CopyLuminanceComponentFromPixelMap(lock.GetImagePixelMap().GetSubSample(f), luminance);
	}
}

XDeblurFilter::XDeblurFilter(XFFT::XFrequencyHermitian<2> const& otf) : XFilterThatUsesAnOTF(otf), _useProgressBar(true)
{
}

void XDeblurFilter::DoNotUseProgressBar()
{
	// The flag is only read when a later DoFiltering creates its engine.
	_useProgressBar = false;
}

void XDeblurFilter::DoFiltering(XRasterSpace<2, float> tile)
{
	CheckTileFits(tile);
	XRichardsonLucyDeconvolutionEngine engine;
	if (!_useProgressBar)
		engine.DoNotUseProgressBar();
	XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> kernel(GetOTFBuffer());
	// The tile is both source and destination, so it is deconvolved in place.
	engine.Deconvolve(tile, tile, kernel.GetFourierType(), kIterations);
}

void XDeblurFilter::ThresholdImage(XRasterSpace<2, float>& result, int level, float threshold)
{
	// The 10-cell margin leaves room for the smaller views the two box filters hand back.
	XLockedRasterBuffer<2, float> edgeBuffer(result.GetBounds().GetDilate(10));
	XRasterSpace<2, float> edges = edgeBuffer.GetSpace();
	GenerateLocalEdgeImage(edges, level);
	GetMaskForThresholding(edges, level, threshold);
	XLockedRasterBuffer<2, float> luminanceBuffer(result.GetBounds());
	XRasterSpace<2, float> luminance = luminanceBuffer.GetSpace();
	DoResultThreshold(result, edges, luminance, level);
}

void XDeblurFilter::GenerateLocalEdgeImage(XRasterSpace<2, float>& edges, int level)
{
	// One extra cell on each side gives the Sobel operator its 3 x 3 neighbourhood at the edge of
	// edges.
	XLockedRasterBuffer<2, float> sourceBuffer(edges.GetBounds().GetDilate(1));
	XRasterSpace<2, float> const source = sourceBuffer.GetSpace();
	ReadSourceLuminance(source, level);
	XSobel::CreateSobelImage(source, edges);
	edges = DoBoxFilter(edges, 3);
}

void XDeblurFilter::GetMaskForThresholding(XRasterSpace<2, float>& edges, int, float threshold)
{
	XLockedRasterBuffer<2, float> strength(edges);
	float const squared = threshold * threshold;
	// A zero threshold keeps every cell: no strength lies below -1.
	float const v = squared == 0.0f ? -1.0f : squared;
	ApplyRSFunc(strength.GetSpace(), edges, binary_threshold<float>(v, 0.0f, 1.0f));
	edges = DoBoxFilter(edges, 5);
}

void XDeblurFilter::DoResultThreshold(XRasterSpace<2, float>& result, XRasterSpace<2, float>& mask,
									  XRasterSpace<2, float>& luminance, int level)
{
	// luminance arrives unfilled from ThresholdImage and is read from the source here, just before
	// the blend.
	ReadSourceLuminance(luminance, level);
	ApplyRSFunc(result, luminance, mask, result, alpha_blend());
}
