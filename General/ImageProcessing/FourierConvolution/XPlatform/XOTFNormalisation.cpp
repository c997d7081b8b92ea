/*
 * Sums real images with a ring reduction and normalises a half-spectrum OTF in place by passing it
 * through its point-spread function and back.
 */
#include "XOTFNormalisation.h"

#include <algorithm>

#include "MFourierTransform.h"
#include "XSpatialRealProcessingFunctions.h"
#include "XSweepRing.h"

float GetSumOfSpatialReal(XFFT::XSpatialReal<2> const& image)
{
	XFFT::XSumRingReductionPlugin<float> sum;
	XFFT::SweepRing(XFFT::MakeRingReduction(image, sum), image.GetReadBounds());
	return sum.sum;
}

void NormaliseOTFWithFloor(XFFT::XFrequencyHermitian<2> const& spectrum, float floor)
{
	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	// The view is const, but the transform rewrites the data it points at: after this line the
	// same buffer holds the point-spread function.
	XFFT::XSpatialReal<2> const psf = transformer.DoInverseTransformInPlace(spectrum);
	psf.CopyIn(XFFT::MakeExpressionOnRings(psf, [floor](float v) { return std::max(v, floor); }));
	float const sum = GetSumOfSpatialReal(psf);
	// The point-spread function is divided by its floored sum, and the forward scaling is folded
	// into the same multiplication.
	XFFT2D::XSpatialRealProcessingFunctions::InPlaceMultiplyByConstant(
		transformer.GetForwardScaling(spectrum.GetExtents()) / sum, psf);
	transformer.DoForwardTransformInPlace(psf);
}
