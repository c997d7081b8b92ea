/*
 * Filters a tile through a scratch real image. The tile is copied in, transformed forward in
 * place, multiplied cell by cell by the filter's kernel, transformed back, and copied out into the
 * tile.
 */
#include "XBlurFilter.h"

#include "MFourierTransform.h"
#include "XFrequencyHermitianProcessingFunctions.h"
#include "XRasterRingCopies.h"
#include "XSpatialRealBuffer.h"

XBlurFilter::XBlurFilter(XFFT::XFrequencyHermitian<2> const& otf) : XFilterThatUsesAnOTF(otf)
{
}

void XBlurFilter::DoFiltering(XRasterSpace<2, float> tile)
{
	CheckTileFits(tile);
	// The kernel buffer stays locked until return, across both transforms.
	XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> kernel(GetOTFBuffer());
	XFFT::XSpatialRealBuffer<2> buffer(GetTileSize());
	XFFT::XFourierTypeBufferLock<XFFT::XSpatialReal<2>> lock(buffer);
	XFFT::XSpatialReal<2> const image = lock.GetFourierType();
	CopyRasterToSpatialReal(tile, image);
	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	// The transform works in place, so the spectrum and the later inverse result occupy the
	// image's floats.
	XFFT::XFrequencyHermitian<2> const spectrum = transformer.DoForwardTransformInPlace(image);
	XFFT2D::XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(
		kernel.GetFourierType(), spectrum);
	CopySpatialRealToRaster(transformer.DoInverseTransformInPlace(spectrum), tile);
}
