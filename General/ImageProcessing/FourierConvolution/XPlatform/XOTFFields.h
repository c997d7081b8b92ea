// The optical transfer function of a defocused lens at one integer frequency
// cell of a W x H grid: the diffraction-limited model (after Castleman, with
// the alternative form after Stokseth for very large defocus) and the
// uniform-disc model of geometric optics. Both are real, even and 1 at zero
// frequency; each axis is scaled by its own extent. Lengths are in metres;
// the wavelength is 580 nm.
#pragma once

#include "XMathVector.h"
#include "XRasterFunctions.h"

template <int N>
class XStoksethOTFField;

template <>
class XStoksethOTFField<2> : public XFieldFunctional<2, float>
{
public:
	// The defocus is in wavelengths.
	XStoksethOTFField(float pixelSize, float fStop, float const& defocus, XMathVector<2, int> const& extents);

	float operator()(XMathVector<2, int> const& cell) const;

	// s is the normalised spatial frequency (2 is the incoherent cut-off
	// 1/(wavelength N)). Both use only s and the stored phase factor kW.
	float CalculateCastlemanOTFPoint(float s, float k, float W) const;
	float CalculateStoksethOTFPoint(float s, float k, float W) const;

	// The normalised frequency of a cell.
	float GetNormalisedFrequency(XMathVector<2, int> const& cell) const;

	static float const kWavelength;

private:
	float _pixelSize;
	float _fStop;
	float _defocusLength;
	float _waveNumber;
	XMathVector<2, float> _extents;
	float _twoOverPi;
	float _phaseFactor;
};

template <int N>
class XGeometricOTFField;

template <>
class XGeometricOTFField<2> : public XFieldFunctional<2, float>
{
public:
	// The blur diameter in pixels.
	XGeometricOTFField(float const& diameter, XMathVector<2, int> const& extents);

	float operator()(XMathVector<2, int> const& cell) const;

private:
	float _diameter;
	float _piTimesDiameter;
	XMathVector<2, float> _extents;
};
