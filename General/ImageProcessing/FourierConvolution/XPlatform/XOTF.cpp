/*
 * Implements the OTF models. The base class turns a subclass's sampler into scaled, unscaled, half
 * and full spectra, and derives statistics from the sampled point-spread function. The two
 * subclasses supply only the sampler and a support radius. Each spectrum goes into a freshly
 * allocated buffer, filled from a field functional over the requested extents. The autocorrelation
 * path squares the unscaled spectrum, inverse-transforms the result and sums its columns; from
 * those sums it builds either an apodisation image or the half-width that holds 99% of the total.
 */
#include "XOTF.h"

#include <cmath>

#include "MFourierTransform.h"
#include "XOTFFields.h"
#include "XOTFNormalisation.h"
#include "XRasterFunctions.h"
#include "XSpatialRealProcessingFunctions.h"
#include "XSweepRing.h"

namespace
{
	// The value, or the floor when the value is below it or NaN.
	float RaiseToAtLeast(float value, float floor)
	{
		// A NaN value fails the comparison and so yields the floor. For example, (0.001, 0.005)
		// gives 0.005.
		return value >= floor ? value : floor;
	}

	template <class Buffer, class Field>
	boost::shared_ptr<Buffer> ManufactureBufferWithField(XMathVector<2, int> const& extents, Field const& field)
	{
		// Every cell of the new buffer is then overwritten by the field, so its initial contents
		// do not matter.
		boost::shared_ptr<Buffer> buffer(new Buffer(extents));
		buffer->GetFourierType().CopyIn(XFFT::MakeRingForFieldFunctional(field));
		return buffer;
	}

	XMathVector<2, int> SquareExtents(unsigned n)
	{
		return MakeVector(static_cast<int>(n), static_cast<int>(n));
	}
}

// ---- XOTF ----

XOTF::XOTF(float scale) : _scale(scale)
{
}

XOTF::~XOTF() = default;

boost::shared_ptr<XOTF::XHalfSpectrumBuffer> XOTF::ManufactureOTF(XMathVector<2, int> const& extents) const
{
	return ManufactureOTFWithExtentsAndScale(extents, _scale);
}

boost::shared_ptr<XOTF::XFullSpectrumBuffer> XOTF::ManufactureOTFFull(XMathVector<2, int> const& extents) const
{
	return ManufactureFullOTFWithExtentsAndScale(extents, _scale);
}

boost::shared_ptr<XOTF::XHalfSpectrumBuffer> XOTF::ManufactureUnscaledOTF(XMathVector<2, int> const& extents) const
{
	return ManufactureOTFWithExtentsAndScale(extents, 1.0f);
}

unsigned XOTF::GetSupportRadius() const
{
	// The cache is filled on the first call through the virtual CalculateSupportRadius. Later
	// calls return the stored value.
	if (!_supportRadius)
		_supportRadius.reset(new unsigned(CalculateSupportRadius()));
	return *_supportRadius;
}

float XOTF::CalculateRadiusOfGyration() const
{
	XMathVector<2, int> const extents = SquareExtents(128);
	boost::shared_ptr<XHalfSpectrumBuffer> otf = ManufactureOTF(extents);
	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	// The inverse runs in place, so the spectrum buffer now holds the point-spread function.
	XFFT::XSpatialReal<2> const psf = transformer.DoInverseTransformInPlace(otf->GetFourierType());
	XFFT2D::XSpatialRealProcessingFunctions::InPlaceMultiplyByConstant(transformer.GetInverseScaling(extents), psf);
	// s0 is the total mass. Below, s2 sums each sample times its squared distance from the centre.
	// A constant factor on the point-spread function cancels in s2/s0, so the scaling step above
	// does not change the result.
	float const s0 = GetSumOfSpatialReal(psf);
	XFFT::XSumRingReductionPlugin<float> s2;
	XFFT::SweepRing(XFFT::MakeRingReduction(
						psf * XFFT::MakeRingForFieldFunctional(XDistanceFromCentreSquaredField<2, float>()), s2),
					psf.GetReadBounds());
	return std::sqrt(s2.sum / s0);
}

boost::shared_ptr<XOTF::XSpatialBuffer> XOTF::GetUnscaledACF(unsigned n) const
{
	XMathVector<2, int> const extents = SquareExtents(n);
	// Scale 1 is used, so the autocorrelation depends only on the model's own parameters and not
	// on its scale.
	boost::shared_ptr<XHalfSpectrumBuffer> otf = ManufactureUnscaledOTF(extents);
	XHalfSpectrumBuffer power(extents);
	XFFT::XFrequencyHermitian<2> const spectrum = otf->GetFourierType();
	// The OTF is real, so its square is the power spectrum. The inverse transform of the power
	// spectrum is the autocorrelation of the point-spread function.
	power.GetFourierType().CopyIn(spectrum * spectrum);
	boost::shared_ptr<XSpatialBuffer> acf(new XSpatialBuffer(extents));
	XFFT2D::GetTransformer().DoInverseTransform(power.GetFourierType(), acf->GetFourierType());
	return acf;
}

boost::shared_ptr<XOTF::XRowBuffer> XOTF::GetSumsOfColumnsOfUnscaledACF(unsigned n) const
{
	return GetSumsOfColumnsOfSpatialReal(GetUnscaledACF(n)->GetFourierType());
}

boost::shared_ptr<XOTF::XSpatialBuffer> XOTF::GetUnscaledApodisationBuffer(unsigned n) const
{
	boost::shared_ptr<XRowBuffer> sumsBuffer = GetSumsOfColumnsOfUnscaledACF(n);
	XFFT::XSpatialReal<1> const sums = sumsBuffer->GetFourierType();
	// Dividing by the sum at column 0 makes s(0) = 1, and fabs keeps every later value
	// non-negative.
	float const k = 1.0f / sums.GetCell(0, 0);
	for (int x = 0; x < static_cast<int>(n); ++x)
		sums.SetCell(std::fabs(sums.GetCell(x, 0) * k), x, 0);
	boost::shared_ptr<XSpatialBuffer> result(new XSpatialBuffer(SquareExtents(n)));
	XFFT::XSpatialReal<2> const image = result->GetFourierType();
	// For example, s(x) = 0.5 and s(y) = 0.2 give 1 - 0.5 × 0.8 = 0.6. Where either s is 1 the
	// value is 1, and where both are 0 it is 0.
	for (int y = 0; y < static_cast<int>(n); ++y)
		for (int x = 0; x < static_cast<int>(n); ++x)
			image.SetCell(1.0f - (1.0f - sums.GetCell(y, 0)) * (1.0f - sums.GetCell(x, 0)), x, y);
	return result;
}

int XOTF::GetUnscaledACFRadius() const
{
	// The column sums are always taken on 128 x 128, whatever the model's support radius.
	boost::shared_ptr<XRowBuffer> sumsBuffer = GetSumsOfColumnsOfUnscaledACF(GetExtentsToFindACFRadiusWith());
	XFFT::XSpatialReal<1> const sums = sumsBuffer->GetFourierType();
	// The sums are of the order of the grid's area: compare fractions of their total.
	float total = 0.0f;
	for (int x = 0; x < sums.GetExtents()[0]; ++x)
		total += sums.GetCell(x, 0);
	// The target is compared with running sums of columns, so it has to be a fraction of the
	// whole-row total rather than of the sum at column 0.
	return FindRadiusOfSignalContainingSum(sums, GetSufficientFractionOfACF() * total);
}

float XOTF::GetSumOfColumnOfSpatialReal(int column, XFFT::XSpatialReal<2> const& image)
{
	float sum = 0.0f;
	for (int y = 0; y < image.GetExtents()[1]; ++y)
		sum += image.GetCell(column, y);
	return sum;
}

boost::shared_ptr<XOTF::XRowBuffer> XOTF::GetSumsOfColumnsOfSpatialReal(XFFT::XSpatialReal<2> const& image)
{
	int const n = image.GetExtents()[0];
	XASSERT(n == image.GetExtents()[1]);
	boost::shared_ptr<XRowBuffer> sums(new XRowBuffer(MakeVector(n)));
	XFFT::XSpatialReal<1> const row = sums->GetFourierType();
	for (int x = 0; x < n; ++x)
		row.SetCell(GetSumOfColumnOfSpatialReal(x, image), x, 0);
	return sums;
}

int XOTF::FindRadiusOfSignalContainingSum(XFFT::XSpatialReal<1> const& sums, float sum)
{
	int const n = sums.GetExtents()[0];
	// The running total starts with the centre column alone. Each step adds the pair at +(i+1) and
	// -(i+1), and the loop stops at n/2 even if the target is never reached.
	float total = sums.GetCell(0, 0);
	int i = 0;
	while (i < n / 2 && sum > total)
	{
		// For example, with n = 8, a centre value of 5, values of 2 at ±1 and a target of 8: 5 <
		// 8, so the pair is added, giving 9, and the result is i = 1.
		total += sums.GetCell(i + 1, 0) + sums.GetCell(-(i + 1), 0);
		++i;
	}
	return i;
}

void XOTF::NormalisePSF(XFFT::XSpatialReal<2>& psf)
{
	// Negative samples become 0 before the sum is taken, so the sum counts only the non-negative
	// mass.
	psf.CopyIn(XFFT::MakeExpressionOnRings(psf, XFFT::ClampUpToZero()));
	float const sum = GetSumOfSpatialReal(psf);
	psf.CopyIn(psf / XFFT::MakeRingForConstant(sum));
}

void XOTF::NormaliseOTF(XFFT::XFrequencyHermitian<2>& spectrum)
{
	// The 0.002 floor applies to the point-spread function samples, not to the spectrum values.
	NormaliseOTFWithFloor(spectrum, 0.002f);
}

// ---- XGeometricOTF ----

XGeometricOTF::XGeometricOTF(float diameter, float scale) : XOTF(scale), _diameter(diameter)
{
}

boost::shared_ptr<XGeometricOTF> XGeometricOTF::Manufacture(float diameter, float scale)
{
	// A diameter that is zero, negative or NaN becomes 0.005 pixels.
	return boost::shared_ptr<XGeometricOTF>(new XGeometricOTF(RaiseToAtLeast(diameter, 0.005f), scale));
}

boost::shared_ptr<XOTF::XHalfSpectrumBuffer>
XGeometricOTF::ManufactureOTFWithExtentsAndScale(XMathVector<2, int> const& extents, float) const
{
	return ManufactureBufferWithField<XHalfSpectrumBuffer>(extents, XGeometricOTFField<2>(_diameter, extents));
}

boost::shared_ptr<XOTF::XFullSpectrumBuffer>
XGeometricOTF::ManufactureFullOTFWithExtentsAndScale(XMathVector<2, int> const& extents, float) const
{
	return ManufactureBufferWithField<XFullSpectrumBuffer>(extents, XGeometricOTFField<2>(_diameter, extents));
}

unsigned XGeometricOTF::CalculateSupportRadius() const
{
	// The same radius is returned for every diameter.
	return 21;
}

// ---- XStoksethOTF ----

XStoksethOTF::XStoksethOTF(float defocus, float pixelSize, float fStop, float scale)
	: XOTF(scale), _defocus(defocus), _pixelSize(pixelSize), _fStop(fStop)
{
}

boost::shared_ptr<XStoksethOTF> XStoksethOTF::Manufacture(float defocus, float pixelSize, float fStop, float scale)
{
	XASSERT(fStop > 0.0f && fStop < 50.0f);
	XASSERT(pixelSize > 0.0f && pixelSize < 1.0f);
	// A defocus that is zero, negative or NaN becomes 0.005 wavelengths.
	return boost::shared_ptr<XStoksethOTF>(new XStoksethOTF(RaiseToAtLeast(defocus, 0.005f), pixelSize, fStop, scale));
}

boost::shared_ptr<XOTF::XHalfSpectrumBuffer>
XStoksethOTF::ManufactureOTFWithExtentsAndScale(XMathVector<2, int> const& extents, float scale) const
{
	// Dividing the pixel size by the scale raises every cell's normalised frequency. With scale 2,
	// the cut-off is reached at half the cell index, so the point-spread function is twice as
	// wide.
	return ManufactureBufferWithField<XHalfSpectrumBuffer>(
		extents, XStoksethOTFField<2>(_pixelSize / scale, _fStop, _defocus, extents));
}

boost::shared_ptr<XOTF::XFullSpectrumBuffer>
XStoksethOTF::ManufactureFullOTFWithExtentsAndScale(XMathVector<2, int> const& extents, float scale) const
{
	return ManufactureBufferWithField<XFullSpectrumBuffer>(
		extents, XStoksethOTFField<2>(_pixelSize / scale, _fStop, _defocus, extents));
}

unsigned XStoksethOTF::CalculateSupportRadius() const
{
	float const s = GetScale();
	float r;
	// Two fitted curves are chosen by whether the defocus is above 0.4 wavelengths. Each is linear
	// in the f-number and proportional to the scale.
	if (_defocus <= 0.4f)
		r = 0.5f * s * (8.1915f * std::exp(-137120.0f * _pixelSize) - 1.8428f) * (1.2671f * _fStop + 2.0392f);
	else
		r = 0.5f * s * (5.2088f * std::exp(-183870.0f * _pixelSize) + 0.095339f) * (1.3738f * _fStop + 1.3532f);
	// The radius is clamped to [10, 200], then one is added and the value truncated. For example,
	// r = 57.3 gives 58, and any r below 10 gives 11.
	if (r < 10.0f)
		r = 10.0f;
	if (r > 200.0f)
		r = 200.0f;
	float const result = r + 1.0f;
	// A NaN r passes both clamps, and r + 1 is NaN, so the result is 0.
	return result > 0.0f ? static_cast<unsigned>(result) : 0u;
}
