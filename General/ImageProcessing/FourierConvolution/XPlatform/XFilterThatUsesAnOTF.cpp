#include "XFilterThatUsesAnOTF.h"

#include <algorithm>

#include "MFourierTransform.h"
#include "XOTFNormalisation.h"
#include "XSpatialRealProcessingFunctions.h"

XFilterThatUsesAnOTF::XFilterThatUsesAnOTF(XFFT::XFrequencyHermitian<2> const& otf)
	: mOTFBuffer(otf.GetExtents()), mTileSize(otf.GetExtents())
{
	XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> lock(mOTFBuffer);
	XFFT::XFrequencyHermitian<2> kernel = lock.GetFourierType();
	std::copy(otf.GetData(), otf.GetData() + otf.GetMemoryNeeded(), kernel.GetData());
	NormaliseOTF(kernel);
	// The same floats read as a real image: one flat product scales every cell.
	XFFT2D::XSpatialRealProcessingFunctions::InPlaceMultiplyByConstant(
		XFFT2D::GetTransformer().GetTotalScaling(mTileSize), XFFT::XSpatialReal<2>(mTileSize, kernel.GetData()));
	mFFTSetup.CopyRealToImaginaryParts(kernel.GetData(), kernel.GetData(), mTileSize[0], mTileSize[1]);
}

XFilterThatUsesAnOTF::~XFilterThatUsesAnOTF() = default;

void XFilterThatUsesAnOTF::NormaliseOTF(XFFT::XFrequencyHermitian<2>& spectrum)
{
	NormaliseOTFWithFloor(spectrum, 0.0f);
}

void XFilterThatUsesAnOTF::CheckTileFits(XRasterSpace<2, float> const& tile) const
{
	XASSERT(tile.GetBounds().GetExtents() == mTileSize);
}
