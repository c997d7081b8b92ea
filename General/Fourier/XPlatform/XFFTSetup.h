// Conversions between a row-major real image and the split layouts of the
// rings, and the copied form of real-valued spectra.
#pragma once

#include "vDSP.h"

class XFFTSetup
{
public:
	XFFTSetup();

	// A row-major W x H image into the split real layout (even samples to the
	// first half, odd ones to the second). Packing never depends on the
	// processor kind.
	void PackDataForFFT(float const* source, float* destination, int W, int H) const;
	// The reverse conversion of count floats.
	void UnpackFFTData(float* source, float* destination, unsigned int count) const;
	// On a packed half spectrum, in place: every stored imaginary part receives
	// its own cell's real part; the four purely real cells are unchanged.
	void CopyRealToImaginaryParts(float* source, float* destination, int W, int H) const;
	// On a packed half spectrum, in place: every stored imaginary part becomes 0.
	void CopyZerosToImaginaryParts(float* data, int W, int H) const;

	int GetProcessorKind() const { return _processorKind; }

private:
	int _processorKind;
};

// The split views of a packed half spectrum, extents in the order (H, W).
void CopyRealToImaginaryPartsInDSPSplitComplex(DSPSplitComplex const* source, DSPSplitComplex* destination, int H,
											   int W);
void CopyZerosToImaginaryPartsInDSPSplitComplex(DSPSplitComplex* data, int H, int W);
