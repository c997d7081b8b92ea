// A frequency-domain filter made once from one OTF and applied to many tiles
// of the OTF's extents. The filter keeps its own kernel K: the OTF normalised
// (its point-spread function clipped to non-negative values and brought to
// unit sum) and multiplied by the transformer's total scaling 0.5/(W H), with
// every stored imaginary slot holding its cell's real part, so that one
// element-wise product multiplies a half spectrum by the real kernel and the
// transforms around it need no further scaling.
#pragma once

#include "XFFTSetup.h"
#include "XFourierTypeBuffer.h"
#include "XFrequencyHermetian.h"
#include "XRasterSpace.h"

class XFilterThatUsesAnOTF
{
public:
	typedef XFFT::XFourierTypeBuffer<XFFT::XFrequencyHermitian<2>> XOTFBuffer;

	// The caller keeps its OTF; the filter works on a copy.
	explicit XFilterThatUsesAnOTF(XFFT::XFrequencyHermitian<2> const& otf);
	virtual ~XFilterThatUsesAnOTF();

	// Filters one tile in place; the tile's extents must be the OTF's.
	virtual void DoFiltering(XRasterSpace<2, float> tile) = 0;

	XFFTSetup& GetFFTSetup() { return _fftSetup; }
	XOTFBuffer& GetOTFBuffer() { return _otfBuffer; }
	XMathVector<2, int> const& GetTileSize() const { return _tileSize; }

protected:
	// In place: the point-spread function clipped at 0 and scaled to unit sum.
	void NormaliseOTF(XFFT::XFrequencyHermitian<2>& spectrum);
	void CheckTileFits(XRasterSpace<2, float> const& tile) const;

private:
	XFFTSetup _fftSetup;
	XOTFBuffer _otfBuffer;
	XMathVector<2, int> _tileSize;
};
