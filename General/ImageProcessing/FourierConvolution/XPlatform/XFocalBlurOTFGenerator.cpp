/*
 * Builds the OTF for a parameter set and writes it either into a packed half spectrum or into a
 * raster. The kind is picked by the virtual RepresentsStoksethParams flag: the diffraction kind
 * builds a Stokseth field and every other kind builds a geometric disc field. Both fields are
 * sized to the extents of the target they fill. A half spectrum is filled through a ring sweep,
 * and a raster through ApplyRSFunctionalWithRotation.
 */
#include "XFocalBlurOTFGenerator.h"

#include "XOTFFields.h"
#include "XRasterFunctions.h"
#include "XSweepRing.h"

namespace
{
	template <class Field>
	void CopyFieldIn(Field const& field, XFFT::XFrequencyHermitian<2>& spectrum)
	{
		// The field is evaluated at each cell through a ring functional and copied into the
		// spectrum, replacing what the cells held before.
		spectrum.CopyIn(XFFT::MakeRingForFieldFunctional(field));
	}

	XStoksethOTFField<2> MakeStoksethField(XStoksethOTFParameters const& params, XMathVector<2, int> const& extents)
	{
		// The pixel size and f-number are the level-adjusted values the parameters hold. The
		// defocus is the wavelength-scaled focus adjustment, so the field receives wavelengths.
		return XStoksethOTFField<2>(params.GetPixelSize(), params.GetFStop(),
									params.GetFocusAdjustmentWithWavelengthScalingIfNecessary(), extents);
	}

	XGeometricOTFField<2> MakeGeometricField(XOTFParameters const& params, XMathVector<2, int> const& extents)
	{
		// For the simple kind the virtual getter returns the raw adjustment, and the disc field
		// uses that value as its diameter in pixels.
		return XGeometricOTFField<2>(params.GetFocusAdjustmentWithWavelengthScalingIfNecessary(), extents);
	}
}

XStoksethOTFParameters const& XFocalBlurOTFGenerator::GetStoksethParameters(XOTFParameters const& params)
{
	// The callers reach this only after RepresentsStoksethParams has returned true.
	XStoksethOTFParameters const* stokseth = dynamic_cast<XStoksethOTFParameters const*>(&params);
	// The assert catches a type that reports the diffraction kind without deriving from
	// XStoksethOTFParameters.
	XASSERT(stokseth != nullptr);
	return *stokseth;
}

void XFocalBlurOTFGenerator::GenerateOTF(XFFT::XFrequencyHermitian<2>& spectrum, XOTFParameters const& params) const
{
	// The branch follows the virtual flag, not the dynamic type, so whatever a subclass answers
	// decides which model is used.
	if (params.RepresentsStoksethParams())
		GenerateStoksethOTF(spectrum, GetStoksethParameters(params));
	else
		GenerateGeometricOTF(spectrum, params);
}

void XFocalBlurOTFGenerator::GenerateStoksethOTF(XFFT::XFrequencyHermitian<2>& spectrum,
												 XStoksethOTFParameters const& params) const
{
	CopyFieldIn(MakeStoksethField(params, spectrum.GetExtents()), spectrum);
}

void XFocalBlurOTFGenerator::GenerateGeometricOTF(XFFT::XFrequencyHermitian<2>& spectrum,
												  XOTFParameters const& params) const
{
	CopyFieldIn(MakeGeometricField(params, spectrum.GetExtents()), spectrum);
}

void XFocalBlurOTFGenerator::GenerateOTF(XRasterSpace<2, float>& raster, XOTFParameters const& params) const
{
	if (params.RepresentsStoksethParams())
		GenerateStoksethOTF(raster, GetStoksethParameters(params));
	else
		GenerateGeometricOTF(raster, params);
}

void XFocalBlurOTFGenerator::GenerateStoksethOTF(XRasterSpace<2, float>& raster,
												 XStoksethOTFParameters const& params) const
{
	// The field's frequency scale comes from the raster's own bounds, so each axis is divided by
	// that view's extent.
	ApplyRSFunctionalWithRotation(MakeStoksethField(params, raster.GetBounds().GetExtents()), raster);
}

void XFocalBlurOTFGenerator::GenerateGeometricOTF(XRasterSpace<2, float>& raster, XOTFParameters const& params) const
{
	ApplyRSFunctionalWithRotation(MakeGeometricField(params, raster.GetBounds().GetExtents()), raster);
}
