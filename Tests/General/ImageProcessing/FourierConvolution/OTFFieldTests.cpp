// The Bessel functions, the two OTF fields and the generator that lays them
// over spectra and rasters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "XBessel.h"
#include "XFocalBlurOTFGenerator.h"
#include "XFourierTypeBuffer.h"
#include "XOTFFields.h"
#include "XRasterBuffer.h"

namespace
{
	XMathVector<2, int> Cell(int x, int y)
	{
		return MakeVector(x, y);
	}

	// The diffraction field of the focus adjustment 10 at full size for a 5 µm
	// pixel at f/2.8 (scaled defocus about 6.496 wavelengths).
	XStoksethOTFField<2> ReferenceDiffractionField(XMathVector<2, int> const& extents)
	{
		XStoksethOTFParameters const params(10.0f, 2.8f, 5e-6f, 0);
		float const defocus = params.GetFocusAdjustmentWithWavelengthScalingIfNecessary();
		return XStoksethOTFField<2>(params.GetPixelSize(), params.GetFStop(), defocus, extents);
	}

	typedef XFFT::XLockedFourierTypeBuffer<XFFT::XFrequencyHermitian<2>> SpectrumBuffer;
}

TEST(Bessel, J1KnownValuesSymmetryAndBranchJoin)
{
	EXPECT_EQ(0.0f, j1(0.0f));
	EXPECT_NEAR(0.44005f, j1(1.0f), 1e-5f);
	EXPECT_NEAR(0.0434727f, j1(10.0f), 1e-5f);
	for (float x : {0.3f, 2.0f, 7.9f, 8.0f, 12.5f, 40.0f})
		EXPECT_EQ(-j1(x), j1(-x)) << x;
	float const below = std::nextafter(8.0f, 0.0f);
	EXPECT_NEAR(0.23463f, j1(8.0f), 1e-5f);
	EXPECT_NEAR(j1(8.0f), j1(below), 2e-6f);
	// J1(x)/x at 0 is its limit, not 0/0.
	EXPECT_EQ(0.5f, j1OverX(0.0f));
	EXPECT_NEAR(0.44005f, j1OverX(1.0f), 1e-5f);
}

TEST(Bessel, I0IsEvenOnBothBranches)
{
	EXPECT_EQ(1.0f, i0(0.0f));
	EXPECT_NEAR(1.266066f, i0(1.0f), 1e-5f);
	EXPECT_NEAR(27.23987f, i0(5.0f), 1e-3f);
	for (float x : {1.0f, 3.7f, 3.75f, 5.0f, 12.0f})
		EXPECT_EQ(i0(x), i0(-x)) << x;
}

TEST(DiffractionField, WorkedExampleValues)
{
	XStoksethOTFField<2> const field = ReferenceDiffractionField(MakeVector(256, 256));
	struct Case
	{
		int x;
		float s;
		float value;
	} const cases[] = {{5, 0.0127f, 0.866f}, {10, 0.0254f, 0.552f}, {20, 0.0507f, -0.038f}, {40, 0.1015f, 0.051f}};
	for (Case const& c : cases)
	{
		EXPECT_NEAR(c.s, field.GetNormalisedFrequency(Cell(c.x, 0)), 1e-4f) << c.x;
		EXPECT_NEAR(c.value, field(Cell(c.x, 0)), 1e-3f) << c.x;
		EXPECT_EQ(field(Cell(c.x, 0)), field(Cell(0, c.x))) << c.x;
	}
	EXPECT_EQ(1.0f, field(Cell(0, 0)));
	// Beyond the incoherent cut-off (s >= 2 from about cell 789 on this grid).
	EXPECT_EQ(0.0f, field(Cell(800, 0)));
}

TEST(DiffractionField, FallsSmoothlyFromOneNearZeroFrequency)
{
	XStoksethOTFField<2> const field = ReferenceDiffractionField(MakeVector(256, 256));
	float previous = field(Cell(0, 0));
	for (int x = 1; x <= 5; ++x)
	{
		float const value = field(Cell(x, 0));
		EXPECT_LT(value, previous) << x;
		EXPECT_GT(value, 0.8f) << x;
		previous = value;
	}
}

TEST(DiffractionField, EachAxisIsScaledByItsOwnExtent)
{
	// On 64 x 32 the frequency (0, 16) is half a cycle per pixel, as (32, 0) is.
	XStoksethOTFField<2> const field = ReferenceDiffractionField(MakeVector(64, 32));
	EXPECT_EQ(field(Cell(32, 0)), field(Cell(0, 16)));
	EXPECT_EQ(field(Cell(8, 0)), field(Cell(0, 4)));
	EXPECT_NE(field(Cell(8, 0)), field(Cell(0, 8)));
}

TEST(DiffractionField, DegenerateInputsGiveNoNaN)
{
	// No defocus (the maximum focus adjustment of a small pixel stopped down
	// can be 0): the in-focus diffraction OTF (phi - sin phi)/pi.
	XStoksethOTFField<2> const inFocus(5e-6f, 2.8f, 0.0f, MakeVector(256, 256));
	float const s = inFocus.GetNormalisedFrequency(Cell(100, 0));
	float const phi = 2.0f * std::acos(0.5f * s);
	EXPECT_NEAR((phi - std::sin(phi)) / 3.14159265f, inFocus(Cell(100, 0)), 1e-5f);
	for (int x = 0; x < 128; ++x)
		ASSERT_FALSE(std::isnan(inFocus(Cell(x, 0)))) << x;
	// A negative maximum focus adjustment gives a small negative defocus.
	XStoksethOTFParameters const stoppedDown(20.0f, 22.0f, 1.9e-6f, 0);
	EXPECT_LT(stoppedDown.GetMaximumFocusAdjustment(), 0.0f);
	XStoksethOTFField<2> const negative(stoppedDown.GetPixelSize(), stoppedDown.GetFStop(),
										stoppedDown.GetFocusAdjustmentWithWavelengthScalingIfNecessary(),
										MakeVector(64, 64));
	for (int x = 0; x < 32; ++x)
		ASSERT_FALSE(std::isnan(negative(Cell(x, 0)))) << x;
	// A zero pixel size keeps zero frequency at 1 and puts every other cell
	// beyond the cut-off.
	XStoksethOTFField<2> const noPixel(0.0f, 2.8f, 1.0f, MakeVector(64, 64));
	EXPECT_EQ(1.0f, noPixel(Cell(0, 0)));
	EXPECT_EQ(0.0f, noPixel(Cell(1, 0)));
}

TEST(DiffractionField, TheLargeDefocusFormIsNormalisedAndEndsAtTheCutOff)
{
	// A defocus length of 5 m and more chooses the alternative form.
	XStoksethOTFField<2> const field(5e-6f, 2.8f, 1e7f, MakeVector(256, 256));
	struct Case
	{
		float s;
		float expected;
		float tolerance;
	} const cases[] = {{0.0f, 1.0f, 0.0f},
					   {2.0f, 0.0f, 0.0f},
					   {2.5f, 0.0f, 0.0f},
					   {-2.5f, 0.0f, 0.0f},
					   // Near zero frequency the form tends to 1 (the defocus term makes it fall fast).
					   {1e-12f, 1.0f, 1e-3f}};
	for (Case const& c : cases)
		EXPECT_NEAR(c.expected, field.CalculateStoksethOTFPoint(c.s, 0.0f, 0.0f), c.tolerance) << c.s;
	for (float s : {1e-6f, 0.01f, 0.5f, 1.0f, 1.99f})
		EXPECT_LE(std::fabs(field.CalculateStoksethOTFPoint(s, 0.0f, 0.0f)), 1.0f) << s;
	float const s = field.GetNormalisedFrequency(Cell(3, 0));
	EXPECT_EQ(field.CalculateStoksethOTFPoint(s, 0.0f, 0.0f), field(Cell(3, 0)));
}

TEST(GeometricField, WorkedExampleValuesAndAxes)
{
	XGeometricOTFField<2> const field(20.0f, MakeVector(64, 64));
	EXPECT_EQ(1.0f, field(Cell(0, 0)));
	EXPECT_NEAR(0.884f, field(Cell(1, 0)), 1e-3f);
	EXPECT_NEAR(0.590f, field(Cell(2, 0)), 1e-3f);
	EXPECT_NEAR(-0.019f, field(Cell(4, 0)), 1e-3f);
	XGeometricOTFField<2> const oblong(20.0f, MakeVector(64, 32));
	EXPECT_EQ(oblong(Cell(32, 0)), oblong(Cell(0, 16)));
	XGeometricOTFField<2> const point(0.0f, MakeVector(64, 64));
	EXPECT_EQ(1.0f, point(Cell(5, 3)));
}

TEST(OTFGenerator, SpectrumHoldsTheFieldAsRealCells)
{
	XMathVector<2, int> const extents = MakeVector(32, 16);
	SpectrumBuffer diffraction(extents), disc(extents);
	XStoksethOTFParameters const stokseth(10.0f, 2.8f, 5e-6f, -1);
	XOTFParameters const simple(10.0f, -1);
	XFocalBlurOTFGenerator generator;
	XFFT::XFrequencyHermitian<2> d = diffraction.GetFourierType();
	XFFT::XFrequencyHermitian<2> g = disc.GetFourierType();
	generator.GenerateOTF(d, stokseth);
	generator.GenerateOTF(g, simple);
	XStoksethOTFField<2> const field(stokseth.GetPixelSize(), stokseth.GetFStop(),
									 stokseth.GetFocusAdjustmentWithWavelengthScalingIfNecessary(), extents);
	for (int y = -8; y < 8; ++y)
		for (int x = -16; x < 16; ++x)
		{
			ASSERT_EQ(std::complex<float>(field(Cell(x, y)), 0.0f), d.GetCell(x, y)) << x << "," << y;
			ASSERT_EQ(XGeometricOTFField<2>(5.0f, extents)(Cell(x, y)), g.GetCell(x, y).real()) << x << "," << y;
		}
	EXPECT_EQ(std::complex<float>(1.0f, 0.0f), d.GetCell(0, 0));
	EXPECT_EQ(std::complex<float>(1.0f, 0.0f), g.GetCell(0, 0));
	EXPECT_NE(d.GetCell(3, 0), g.GetCell(3, 0));
}

TEST(OTFGenerator, RasterHoldsTheFieldInTransformOrder)
{
	XMathRectInt<2, int> const bounds(MakeVector(-8, -4), MakeVector(8, 4));
	XLockedRasterBuffer<2, float> buffer(bounds);
	XRasterSpace<2, float> raster = buffer.GetSpace();
	XOTFParameters const simple(3.0f, 0);
	XFocalBlurOTFGenerator().GenerateOTF(raster, simple);
	XGeometricOTFField<2> const field(3.0f, MakeVector(16, 8));
	float const* samples = buffer.GetMemory();
	for (int m = 0; m < 8; ++m)
		for (int n = 0; n < 16; ++n)
		{
			int const x = n < 8 ? n : n - 16;
			int const y = m < 4 ? m : m - 8;
			ASSERT_EQ(field(Cell(x, y)), samples[m * 16 + n]) << n << "," << m;
		}
}
