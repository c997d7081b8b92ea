// Lays the OTF of a parameter set over a grid: the diffraction model when the
// set carries an f-number and a pixel size, else the uniform disc whose
// diameter is the focus adjustment.
//  - Into a packed half spectrum: cell (x, y), x in [-W/2, W/2), y in
//    [-H/2, H/2), receives (OTF(x, y), 0).
//  - Into a raster: zero frequency at the raster's left corner and the
//    negative frequencies wrapped to the far side (an unshifted transform's
//    order) when the raster's bounds are [-W/2, W/2) x [-H/2, H/2).
#pragma once

#include "XFrequencyHermetian.h"
#include "XOTFParameters.h"
#include "XRasterSpace.h"

class XFocalBlurOTFGenerator
{
public:
	void GenerateOTF(XFFT::XFrequencyHermitian<2>& spectrum, XOTFParameters const& params) const;
	void GenerateStoksethOTF(XFFT::XFrequencyHermitian<2>& spectrum, XStoksethOTFParameters const& params) const;
	void GenerateGeometricOTF(XFFT::XFrequencyHermitian<2>& spectrum, XOTFParameters const& params) const;

	void GenerateOTF(XRasterSpace<2, float>& raster, XOTFParameters const& params) const;
	void GenerateStoksethOTF(XRasterSpace<2, float>& raster, XStoksethOTFParameters const& params) const;
	void GenerateGeometricOTF(XRasterSpace<2, float>& raster, XOTFParameters const& params) const;

private:
	static XStoksethOTFParameters const& GetStoksethParameters(XOTFParameters const& params);
};
