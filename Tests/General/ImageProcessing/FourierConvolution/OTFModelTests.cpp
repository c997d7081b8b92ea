// The OTF models: factories and their floors and checks, sampling with a
// scale, support radii and the analysis operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "MFourierTransform.h"
#include "XException.h"
#include "XOTF.h"
#include "XOTFFields.h"

namespace
{
	// Extents of 64 x 64 shared by several tests.
	XMathVector<2, int> const k64 = MakeVector(64, 64);

	float At(boost::shared_ptr<XOTF::XHalfSpectrumBuffer> const& otf, int x, int y)
	{
		// Cells are addressed with signed frequencies, e.g. x from -16 to 15 on a 32-wide grid.
		return otf->GetFourierType().GetCell(x, y).real();
	}
}

TEST(OTFModels, FactoriesRaiseTheBlurToAFloor)
{
	float const nan = std::numeric_limits<float>::quiet_NaN();
	// A zero or NaN diameter is raised to 0.005, while a diameter above the floor such as 7 is
	// kept.
	EXPECT_EQ(0.005f, XGeometricOTF::Manufacture(0.0f, 1.0f)->GetDiameter());
	EXPECT_EQ(0.005f, XGeometricOTF::Manufacture(nan, 1.0f)->GetDiameter());
	EXPECT_EQ(7.0f, XGeometricOTF::Manufacture(7.0f, 1.0f)->GetDiameter());
	// The diffraction model raises a negative or NaN defocus to the same floor of 0.005.
	EXPECT_EQ(0.005f, XStoksethOTF::Manufacture(-3.0f, 5e-6f, 2.8f, 1.0f)->GetDefocus());
	EXPECT_EQ(0.005f, XStoksethOTF::Manufacture(nan, 5e-6f, 2.8f, 1.0f)->GetDefocus());
}

TEST(OTFModels, DiffractionFactoryRejectsWhatItDocuments)
{
	float const nan = std::numeric_limits<float>::quiet_NaN();
	float const inf = std::numeric_limits<float>::infinity();
	struct Case
	{
		float pixelSize;
		float fStop;
		bool accepted;
	} const cases[] = {{5e-6f, 49.9f, true}, {0.99f, 2.8f, true}, {5e-6f, 50.0f, false}, {5e-6f, 0.0f, false},
					   {5e-6f, nan, false},  {1.0f, 2.8f, false}, {0.0f, 2.8f, false},   {-5e-6f, 2.8f, false},
					   {nan, 2.8f, false},   {inf, 2.8f, false}};
	for (Case const& c : cases)
	{
		if (c.accepted)
			EXPECT_NO_THROW(XStoksethOTF::Manufacture(1.0f, c.pixelSize, c.fStop, 1.0f))
				<< c.pixelSize << " " << c.fStop;
		else
			EXPECT_THROW(XStoksethOTF::Manufacture(1.0f, c.pixelSize, c.fStop, 1.0f), XAssertionFailedException)
				<< c.pixelSize << " " << c.fStop;
	}
}

TEST(OTFModels, AcceptedInputsNeverSampleToNaN)
{
	// The smallest defocus, small pixels stopped right down, and the largest ones.
	boost::shared_ptr<XOTF> const models[] = {
		XStoksethOTF::Manufacture(0.0f, 5e-6f, 2.8f, 1.0f), XStoksethOTF::Manufacture(1.0f, 1e-9f, 49.9f, 1.0f),
		XStoksethOTF::Manufacture(1e9f, 0.5f, 1.0f, 1.0f), XGeometricOTF::Manufacture(0.0f, 1.0f)};
	for (boost::shared_ptr<XOTF> const& model : models)
	{
		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = model->ManufactureUnscaledOTF(MakeVector(32, 16));
		EXPECT_EQ(1.0f, At(otf, 0, 0));
		// y from -8 to 7 and x from -16 to 15 cover every cell of the 32 x 16 grid.
		for (int y = -8; y < 8; ++y)
			for (int x = -16; x < 16; ++x)
				ASSERT_FALSE(std::isnan(At(otf, x, y))) << x << "," << y;
	}
}

TEST(OTFModels, ScaleHalvesThePixelOfTheDiffractionModelOnly)
{
	boost::shared_ptr<XStoksethOTF> diffraction = XStoksethOTF::Manufacture(6.0f, 5e-6f, 2.8f, 2.0f);
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> scaled = diffraction->ManufactureOTF(k64);
	// Scale 2 is expected to halve the pixel, 5e-6 to 2.5e-6, with the defocus of 6 unchanged.
	XStoksethOTFField<2> const halfPixel(2.5e-6f, 2.8f, 6.0f, k64);
	boost::shared_ptr<XGeometricOTF> disc = XGeometricOTF::Manufacture(9.0f, 2.0f);
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> discScaled = disc->ManufactureOTF(k64);
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> discUnscaled = disc->ManufactureUnscaledOTF(k64);
	for (int x = 0; x < 32; ++x)
	{
		ASSERT_EQ(halfPixel(MakeVector(x, 3)), At(scaled, x, 3)) << x;
		// The disc model ignores the scale, so its scaled and unscaled samples match.
		ASSERT_EQ(At(discUnscaled, x, 3), At(discScaled, x, 3)) << x;
	}
	EXPECT_NE(At(scaled, 5, 0), At(diffraction->ManufactureUnscaledOTF(k64), 5, 0));
}

TEST(OTFModels, FullSpectrumHoldsTheSameField)
{
	boost::shared_ptr<XStoksethOTF> model = XStoksethOTF::Manufacture(6.0f, 5e-6f, 2.8f, 1.0f);
	boost::shared_ptr<XOTF::XFullSpectrumBuffer> full = model->ManufactureOTFFull(MakeVector(16, 8));
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> half = model->ManufactureOTF(MakeVector(16, 8));
	for (int y = -4; y < 4; ++y)
		for (int x = -8; x < 8; ++x)
			ASSERT_EQ(half->GetFourierType().GetCell(x, y), full->GetFourierType().GetCell(x, y)) << x << "," << y;
	EXPECT_EQ(std::complex<float>(1.0f, 0.0f), full->GetFourierType().GetCell(0, 0));
}

TEST(OTFModels, SupportRadius)
{
	// A disc of diameter 30 must give a support radius of 21.
	EXPECT_EQ(21u, XGeometricOTF::Manufacture(30.0f, 1.0f)->GetSupportRadius());
	struct Case
	{
		float defocus, pixelSize, fStop, scale;
		unsigned radius;
	} const cases[] = {
		{0.4f, 5e-6f, 2.8f, 1.0f, 11u}, // the formula gives about 6.38: raised to 10
		{0.3f, 1e-7f, 49.0f, 8.0f, 201u}, // far above 200: lowered
		{5.0f, 5e-6f, 22.0f, 1.0f, 35u}, // 0.5 (5.2088 exp(-0.91935) + 0.095339)(1.3738 × 22 + 1.3532) + 1
	};
	for (Case const& c : cases)
	{
		boost::shared_ptr<XStoksethOTF> model = XStoksethOTF::Manufacture(c.defocus, c.pixelSize, c.fStop, c.scale);
		EXPECT_EQ(c.radius, model->GetSupportRadius()) << c.defocus << " " << c.fStop;
		// A second call must give the same radius.
		EXPECT_EQ(c.radius, model->GetSupportRadius());
	}
}

TEST(OTFModels, RadiusOfGyrationGrowsWithTheDisc)
{
	// Cells are taken unwrapped, so the far corners of the grid weigh in:
	// compare discs rather than expect the disc's own radius.
	float const point = XGeometricOTF::Manufacture(0.0f, 1.0f)->CalculateRadiusOfGyration();
	float const small = XGeometricOTF::Manufacture(2.0f, 1.0f)->CalculateRadiusOfGyration();
	float const large = XGeometricOTF::Manufacture(6.0f, 1.0f)->CalculateRadiusOfGyration();
	// A point-sized disc spreads less than one cell.
	EXPECT_LT(point, 1.0f);
	EXPECT_LT(point, small);
	EXPECT_LT(small, large);
}

TEST(OTFModels, ColumnSumsAndTheRadiusHoldingASum)
{
	XOTF::XRowBuffer row(MakeVector(8));
	XFFT::XSpatialReal<1> const sums = row.GetFourierType();
	// Cells -4..3: 0.5 at 0, 0.2 at +-1, 0.05 at +-2, 0 elsewhere.
	float const values[8] = {0.5f, 0.2f, 0.05f, 0.0f, 0.0f, 0.0f, 0.05f, 0.2f};
	for (int x = 0; x < 8; ++x)
		sums.SetCell(values[x], x, 0);
	struct Case
	{
		float sum;
		int radius;
	} const cases[] = {{0.4f, 0}, {0.5f, 0}, {0.8f, 1}, {0.85f, 1}, {0.95f, 2}, {2.0f, 4}};
	for (Case const& c : cases)
		EXPECT_EQ(c.radius, XOTF::FindRadiusOfSignalContainingSum(sums, c.sum)) << c.sum;

	XOTF::XSpatialBuffer image(MakeVector(4, 4));
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			image.GetFourierType().SetCell(float(x + 10 * y), x, y);
	boost::shared_ptr<XOTF::XRowBuffer> columns = XOTF::GetSumsOfColumnsOfSpatialReal(image.GetFourierType());
	for (int x = 0; x < 4; ++x)
		EXPECT_EQ(float(4 * x + 60), columns->GetFourierType().GetCell(x, 0)) << x;
	XOTF::XSpatialBuffer oblong(MakeVector(8, 4));
	// An 8 x 4 image is not square, so the column sums must throw.
	EXPECT_THROW(XOTF::GetSumsOfColumnsOfSpatialReal(oblong.GetFourierType()), XAssertionFailedException);
}

TEST(OTFModels, AutocorrelationRadiusGrowsWithTheBlur)
{
	// The sums are compared as fractions of their total (of the order of the
	// grid's area unscaled): a wider blur needs more columns.
	int const narrow = XGeometricOTF::Manufacture(3.0f, 1.0f)->GetUnscaledACFRadius();
	int const wide = XGeometricOTF::Manufacture(15.0f, 1.0f)->GetUnscaledACFRadius();
	EXPECT_GT(narrow, 0);
	// A 15-wide disc needs more radius than a 3-wide one, yet stays under the grid's 64.
	EXPECT_GT(wide, narrow);
	EXPECT_LT(wide, 64);
	boost::shared_ptr<XOTF::XSpatialBuffer> apodisation =
		XGeometricOTF::Manufacture(6.0f, 1.0f)->GetUnscaledApodisationBuffer(32);
	// The apodisation is 1 at the origin and has fallen below a half at (16, 16), the farthest
	// cell of the 32 grid.
	EXPECT_FLOAT_EQ(1.0f, apodisation->GetFourierType().GetCell(0, 0));
	EXPECT_LT(apodisation->GetFourierType().GetCell(16, 16), 0.5f);
}

TEST(OTFModels, NormalisationsGiveUnitSumAndTheOTFsKeepAFloor)
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = XGeometricOTF::Manufacture(5.0f, 1.0f)->ManufactureOTF(k64);
	XFFT::XFrequencyHermitian<2> spectrum = otf->GetFourierType();
	XOTF::NormaliseOTF(spectrum);
	// After normalising, the zero-frequency cell is 1, so the point-spread function obtained below
	// has unit sum.
	EXPECT_NEAR(1.0f, spectrum.GetCell(0, 0).real(), 1e-5f);
	XFFT::XFourierTransform<2>& transformer = XFFT2D::GetTransformer();
	XFFT::XSpatialReal<2> psf = transformer.DoInverseTransformInPlace(spectrum);
	float sum = 0.0f, smallest = 1.0f;
	for (int y = 0; y < 64; ++y)
		for (int x = 0; x < 64; ++x)
		{
			// The in-place inverse transform is unscaled; multiplying by the inverse scaling gives
			// the true samples.
			float const v = psf.GetCell(x, y) * transformer.GetInverseScaling(k64);
			sum += v;
			smallest = std::min(smallest, v);
		}
	EXPECT_NEAR(1.0f, sum, 1e-4f);
	// Far from the disc every sample keeps the floor's share.
	EXPECT_GT(smallest, 1e-7f);

	XOTF::XSpatialBuffer image(MakeVector(4, 4));
	XFFT::XSpatialReal<2> cells = image.GetFourierType();
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			cells.SetCell(x == 1 ? -1.0f : 2.0f, x, y);
	XOTF::NormalisePSF(cells);
	EXPECT_EQ(0.0f, cells.GetCell(1, 2));
	// The negative column is clipped to 0, and each 2 becomes 2 / 24 = 1 / 12.
	EXPECT_FLOAT_EQ(1.0f / 12.0f, cells.GetCell(2, 3));
}
