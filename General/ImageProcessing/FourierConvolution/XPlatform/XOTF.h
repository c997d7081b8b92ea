// OTF models: one defocus blur, independent of any grid, sampled on grids of
// any extents. The geometric model is a uniform disc of a diameter in pixels;
// the diffraction model a defocus in wavelengths seen through a pixel pitch
// and an f-number. A model's scale magnifies the grid: the diffraction model
// divides its pixel size by it, the disc ignores it.
//
// Models are made only by their Manufacture functions and are immutable but
// for the support-radius cache, which is filled once without a lock: ask a
// model for its first support radius from one thread only.
#pragma once

#include <boost/shared_ptr.hpp>

#include "XFourierTypeBuffer.h"
#include "XFrequencyFull.h"
#include "XFrequencyHermetian.h"
#include "XMathVector.h"
#include "XSpatialReal.h"

class XOTF
{
public:
	typedef XFFT::XLockedFourierTypeBuffer<XFFT::XFrequencyHermitian<2>> XHalfSpectrumBuffer;
	typedef XFFT::XLockedFourierTypeBuffer<XFFT::XFrequencyFull<2>> XFullSpectrumBuffer;
	typedef XFFT::XLockedFourierTypeBuffer<XFFT::XSpatialReal<2>> XSpatialBuffer;
	typedef XFFT::XLockedFourierTypeBuffer<XFFT::XSpatialReal<1>> XRowBuffer;

	virtual ~XOTF();

	virtual boost::shared_ptr<XHalfSpectrumBuffer> ManufactureOTFWithExtentsAndScale(XMathVector<2, int> const& extents,
																					 float scale) const = 0;
	virtual boost::shared_ptr<XFullSpectrumBuffer>
	ManufactureFullOTFWithExtentsAndScale(XMathVector<2, int> const& extents, float scale) const = 0;
	virtual unsigned CalculateSupportRadius() const = 0;

	// With the model's own scale, and with scale 1.
	boost::shared_ptr<XHalfSpectrumBuffer> ManufactureOTF(XMathVector<2, int> const& extents) const;
	boost::shared_ptr<XFullSpectrumBuffer> ManufactureOTFFull(XMathVector<2, int> const& extents) const;
	boost::shared_ptr<XHalfSpectrumBuffer> ManufactureUnscaledOTF(XMathVector<2, int> const& extents) const;

	float GetScale() const { return _scale; }

	// The radius in pixels outside which the point-spread function is
	// negligible; computed once.
	unsigned GetSupportRadius() const;

	// The root-mean-square distance of the point-spread function (sampled on
	// 128 x 128) from cell (0, 0), coordinates taken unwrapped.
	float CalculateRadiusOfGyration() const;

	// The autocorrelation of the unscaled point-spread function on n x n, and
	// the sums of its columns.
	boost::shared_ptr<XSpatialBuffer> GetUnscaledACF(unsigned n) const;
	boost::shared_ptr<XRowBuffer> GetSumsOfColumnsOfUnscaledACF(unsigned n) const;
	// 1 - (1 - s(y))(1 - s(x)), s the column sums normalised to s(0) = 1.
	boost::shared_ptr<XSpatialBuffer> GetUnscaledApodisationBuffer(unsigned n) const;
	// The half-width of the central columns that hold the sufficient fraction
	// of the unscaled autocorrelation on the standard extents.
	int GetUnscaledACFRadius() const;

	static float GetSumOfColumnOfSpatialReal(int column, XFFT::XSpatialReal<2> const& image);
	// Asserts a square image.
	static boost::shared_ptr<XRowBuffer> GetSumsOfColumnsOfSpatialReal(XFFT::XSpatialReal<2> const& image);
	// The smallest i < n/2 such that cells -i..i of the row hold at least sum
	// (n/2 when none does).
	static int FindRadiusOfSignalContainingSum(XFFT::XSpatialReal<1> const& sums, float sum);

	// Negative samples to 0, then unit sum.
	static void NormalisePSF(XFFT::XSpatialReal<2>& psf);
	// The point-spread function floored at 0.002 and brought to unit sum, so
	// that the spectrum is 1 at zero frequency.
	static void NormaliseOTF(XFFT::XFrequencyHermitian<2>& spectrum);

	static unsigned GetExtentsToFindACFRadiusWith() { return 128; }
	static float GetSufficientFractionOfACF() { return 0.99f; }

protected:
	explicit XOTF(float scale);

private:
	float _scale;
	mutable boost::shared_ptr<unsigned> _supportRadius;
};

class XGeometricOTF : public XOTF
{
public:
	// The diameter is raised to at least 0.005 pixels.
	static boost::shared_ptr<XGeometricOTF> Manufacture(float diameter, float scale);

	boost::shared_ptr<XHalfSpectrumBuffer> ManufactureOTFWithExtentsAndScale(XMathVector<2, int> const& extents,
																			 float scale) const override;
	boost::shared_ptr<XFullSpectrumBuffer> ManufactureFullOTFWithExtentsAndScale(XMathVector<2, int> const& extents,
																				 float scale) const override;
	unsigned CalculateSupportRadius() const override;

	float GetDiameter() const { return _diameter; }

private:
	XGeometricOTF(float diameter, float scale);

	float _diameter;
};

class XStoksethOTF : public XOTF
{
public:
	// The defocus (wavelengths) is raised to at least 0.005; asserts
	// 0 < fStop < 50 and 0 < pixelSize < 1 m.
	static boost::shared_ptr<XStoksethOTF> Manufacture(float defocus, float pixelSize, float fStop, float scale);

	boost::shared_ptr<XHalfSpectrumBuffer> ManufactureOTFWithExtentsAndScale(XMathVector<2, int> const& extents,
																			 float scale) const override;
	boost::shared_ptr<XFullSpectrumBuffer> ManufactureFullOTFWithExtentsAndScale(XMathVector<2, int> const& extents,
																				 float scale) const override;
	// Fitted to the model's point-spread functions: 11 to 201 pixels.
	unsigned CalculateSupportRadius() const override;

	float GetDefocus() const { return _defocus; }
	float GetPixelSize() const { return _pixelSize; }
	float GetFStop() const { return _fStop; }

private:
	XStoksethOTF(float defocus, float pixelSize, float fStop, float scale);

	float _defocus;
	float _pixelSize;
	float _fStop;
};
