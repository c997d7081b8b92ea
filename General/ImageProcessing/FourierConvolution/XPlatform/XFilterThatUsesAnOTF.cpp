/*
 * Builds the kernel once in its own buffer. It copies the caller's OTF, normalises it, and scales
 * every float through a real-image view of the same memory. It then copies the real parts into the
 * imaginary slots. CheckTileFits asserts that later tiles match this size.
 */
#include "XFilterThatUsesAnOTF.h"

#include <algorithm>

#include "MFourierTransform.h"
#include "XOTFNormalisation.h"
#include "XSpatialRealProcessingFunctions.h"

XFilterThatUsesAnOTF::XFilterThatUsesAnOTF(XFFT::XFrequencyHermitian<2> const& otf)
	: _otfBuffer(otf.GetExtents()), _tileSize(otf.GetExtents())
{
	XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> lock(_otfBuffer);
	XFFT::XFrequencyHermitian<2> kernel = lock.GetFourierType();
	std::copy(otf.GetData(), otf.GetData() + otf.GetMemoryNeeded(), kernel.GetData());
	NormaliseOTF(kernel);
	// The same floats read as a real image: one flat product scales every cell.
	XFFT2D::XSpatialRealProcessingFunctions::InPlaceMultiplyByConstant(
		XFFT2D::GetTransformer().GetTotalScaling(_tileSize), XFFT::XSpatialReal<2>(_tileSize, kernel.GetData()));
	// This step must come last. The scaling has already reached the real parts, so the imaginary
	// slots receive scaled values, and source and destination are the same floats.
	_fftSetup.CopyRealToImaginaryParts(kernel.GetData(), kernel.GetData(), _tileSize[0], _tileSize[1]);
}

XFilterThatUsesAnOTF::~XFilterThatUsesAnOTF() = default;

void XFilterThatUsesAnOTF::NormaliseOTF(XFFT::XFrequencyHermitian<2>& spectrum)
{
	NormaliseOTFWithFloor(spectrum, 0.0f);
}

void XFilterThatUsesAnOTF::CheckTileFits(XRasterSpace<2, float> const& tile) const
{
	XASSERT(tile.GetBounds().GetExtents() == _tileSize);
}
