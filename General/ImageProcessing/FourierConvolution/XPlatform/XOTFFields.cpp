/*
 * Evaluates the two defocus OTF models at an integer cell. The diffraction field converts the
 * defocus from wavelengths to metres once, in its constructor. It then maps each cell to a
 * normalised frequency s and evaluates either the Castleman or the Stokseth form. The disc field
 * evaluates 2 J1(t)/t at the cell's radial frequency. Both fields return 1 at the zero cell before
 * any division.
 */
#include "XOTFFields.h"

#include <cmath>

#include "XBessel.h"

// The constructor and GetNormalisedFrequency repeat this wavelength as literals and do not read
// this constant.
float const XStoksethOTFField<2>::kWavelength = 5.8e-7f;

// The defocus length is the defocus multiplied by the wavelength, computed in double and then
// narrowed to float.
XStoksethOTFField<2>::XStoksethOTFField(float pixelSize, float fStop, float const& defocus,
										XMathVector<2, int> const& extents)
	: _pixelSize(pixelSize), _fStop(fStop), _defocusLength(static_cast<float>(double(defocus) * 5.8e-7)),
	  _waveNumber(10833078.0f), _extents(extents), _twoOverPi(0.63661975f), _phaseFactor(_defocusLength * _waveNumber)
{
}

float XStoksethOTFField<2>::GetNormalisedFrequency(XMathVector<2, int> const& cell) const
{
	// Each axis is divided by its own extent. On 256 x 128, cells (64, 0) and (0, 32) both have
	// length 0.25.
	XMathVector<2, float> const v = XMathVector<2, float>(cell) / _extents;
	float const q = GetLength(v) / _pixelSize;
	// This computes s = 2qλN, so s reaches the cut-off value of 2 when q = 1/(λN).
	return static_cast<float>(double(2.0f * q) * 5.8e-7 * double(_fStop));
}

float XStoksethOTFField<2>::operator()(XMathVector<2, int> const& cell) const
{
	// Zero frequency first: a zero pixel size must not turn it into 0/0.
	if (cell[0] == 0 && cell[1] == 0)
		return 1.0f;
	float const s = GetNormalisedFrequency(cell);
	// The defocus length is in metres, so the Stokseth form is taken only at 5/5.8e-7 (about
	// 8.6e6) wavelengths or more, or when the length is NaN.
	if (_defocusLength >= 5.0f || std::isnan(_defocusLength))
		return CalculateStoksethOTFPoint(s, _waveNumber, _defocusLength);
	return CalculateCastlemanOTFPoint(s, _waveNumber, _defocusLength);
}

float XStoksethOTFField<2>::CalculateCastlemanOTFPoint(float s, float, float) const
{
	float const as = std::fabs(s);
	if (as >= 2.0f)
		return 0.0f;
	if (s == 0.0f)
		return 1.0f;
	// At s = 0, phi = π and the aperture term is (π - 0)·2/π = 2. At s = 2, phi = 0 and the term
	// is 0.
	float const phi = 2.0f * std::acos(0.5f * s);
	float const x = s * _phaseFactor * (2.0f - as);
	float const aperture = (phi - std::sin(phi)) * _twoOverPi;
	// J1(x)/x tends to 0.5 as x tends to 0 (no defocus).
	if (x == 0.0f)
		return aperture * 0.5f;
	return aperture * j1(x) / x;
}

float XStoksethOTFField<2>::CalculateStoksethOTFPoint(float s, float, float) const
{
	// Because the comparison is negated, a NaN s also returns 0.
	if (!(std::fabs(s) < 2.0f))
		return 0.0f;
	if (s == 0.0f)
		return 1.0f;
	float const x = (2.0f - s) * (_phaseFactor * std::fabs(s));
	float const P = (s * -1.38f + 2.0f) + (s * 0.0152f) * s + s * ((s * 0.086f) * s);
	// P is 2 at zero frequency and J1(x)/x is 0.5 there: the product starts at 1.
	return P * j1OverX(x);
}

XGeometricOTFField<2>::XGeometricOTFField(float const& diameter, XMathVector<2, int> const& extents)
	: _diameter(diameter), _piTimesDiameter(static_cast<float>(3.141592654 * double(diameter))), _extents(extents)
{
}

float XGeometricOTFField<2>::operator()(XMathVector<2, int> const& cell) const
{
	XMathVector<2, float> const v = XMathVector<2, float>(cell) / _extents;
	float const r = GetLength(v);
	if (r == 0.0f)
		return 1.0f;
	float const t = r * _piTimesDiameter;
	if (t == 0.0f)
		return 1.0f;
	return j1(t) * 2.0f / t;
}
