// The automatic focus estimate: tile scores and their choice, the blur-width
// minimisation, the measurement of a tile blurred by a known disc and its
// recovery of the lens-blur model's blurs, the normalisation, and the driver
// through the host stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <variant>
#include <vector>

#include "EXIFBlockBuilder.h"
#include "ImageFile.h"
#include "KestraneTestSupport.h"
#include "LinkedPlugin.h"
#include "TestHost.h"
#include "XBlurFilter.h"
#include "XCalculateW.h"
#include "XException.h"
#include "XKestraneParameters.h"
#include "XMathFuncWrapper.h"
#include "XPSFilterRecordLock.h"
#include "XWParameter.h"

using namespace Wendale::TestSupport;
using namespace Wendale::HostStandin;

namespace
{
	using FocusEstimate = KestraneFixture;

	XWdnBuffer Tile(int side, std::function<float(int, int)> const& value)
	{
		XWdnBuffer tile;
		EXPECT_TRUE(tile.CreateBuffer(side, side, kWdnBufferFloat, 2, 1, 8, true));
		for (int y = 0; y < side; ++y)
			for (int x = 0; x < side; ++x)
				tile.GetDataPtr()[y * side + x] = value(x, y);
		return tile;
	}

	// Squares of several sizes, values 10..90.
	float Squares(int x, int y)
	{
		return 10.0f + 40.0f * float(((x / 7) + (y / 7)) % 2) + 40.0f * float(((x / 19) ^ (y / 13)) % 2);
	}

	// Runs body inside a start call, with the parameters of a replay.
	void InHost(Document& document, std::function<void()> const& body)
	{
		TestHost host(document);
		short const result = CallStart(host, [&](FilterRecord& record) -> short {
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			body();
			return 0;
		});
		EXPECT_EQ(0, result);
	}

	// Default parameters with a pixel size known to an automated run.
	boost::shared_ptr<XKestraneParameters> CameraParameters(float pixelSize)
	{
		boost::shared_ptr<XDataHolder> const holder = XKestraneParameters().GetDataHolder();
		holder->SetFloat(3, pixelSize);
		boost::shared_ptr<XKestraneParameters> parameters(new XKestraneParameters(*holder));
		parameters->SetIsAutomation(true);
		return parameters;
	}
}

TEST(TileInterest, ScoresOfSmallTiles)
{
	struct Case
	{
		char const* name;
		std::function<float(int, int)> value;
		bool positive;
	} const cases[] = {
		{"uniform 50", [](int, int) { return 50.0f; }, false},
		{"all black (0/0)", [](int, int) { return 0.0f; }, false},
		{"vertical stripes only", [](int x, int) { return float(x % 4 < 2 ? 20 : 80); }, false},
		{"edges on the border only (x/0)", [](int x, int y) { return x == 0 || y == 0 ? 90.0f : 0.0f; }, false},
		{"one bright interior pixel", [](int x, int y) { return x == 5 && y == 6 ? 90.0f : 0.0f; }, true},
		{"squares", Squares, true},
	};
	for (Case const& c : cases)
	{
		float const interest = XTileInterest::GetTileInterestValue(Tile(16, c.value));
		EXPECT_TRUE(std::isfinite(interest)) << c.name;
		EXPECT_EQ(c.positive, interest > 0.0f) << c.name << ": " << interest;
	}
	XWdnBuffer twoChannels;
	ASSERT_TRUE(twoChannels.CreateBuffer(4, 4, kWdnBufferFloat, 2, 2, 8, true));
	EXPECT_THROW(XTileInterest::GetTileInterestValue(twoChannels), XAssertionFailedException);
}

TEST(TileInterest, ChoiceKeepsSlotOrderAndReplacesOnlyStrictlyBetterTiles)
{
	// 5 x 4 = 20 tiles, best 16: the first 16 fill the slots in raster order.
	std::vector<std::vector<float>> grid = {{5, 1, 7, 3, 3}, {2, 8, 6, 4, 9}, {1, 6, 2, 8, 3}, {7, 2, 1, 5, 4}};
	std::list<XPoint> const chosen = XTileInterest::ChooseTiles(grid, 16, 10);
	// Slot 1 (interest 1) is the first least: tile 16 (interest 2) replaces
	// it; slot 10 (interest 1) is then least: tile 17 (interest 1) is not
	// greater, tile 18 (5) replaces it; tile 19 (4) replaces slot 1 again, the
	// first of the slots of interest 2.
	std::vector<XPoint> const expected = {{0, 0},   {40, 30}, {20, 0},  {30, 0},  {40, 0},  {0, 10},
										  {10, 10}, {20, 10}, {30, 10}, {40, 10}, {30, 30}, {10, 20},
										  {20, 20}, {30, 20}, {40, 20}, {0, 30}};
	EXPECT_EQ(expected, std::vector<XPoint>(chosen.begin(), chosen.end()));

	// Zero slots are left out; an equal interest never replaces.
	std::vector<std::vector<float>> const zeros = {{0, 3, 0}, {3, 0, 0}};
	std::list<XPoint> const two = XTileInterest::ChooseTiles(zeros, 2, 128);
	// Slot 0 (interest 0) is replaced by the tile at column 0, row 1.
	EXPECT_EQ((std::vector<XPoint>{{0, 128}, {128, 0}}), std::vector<XPoint>(two.begin(), two.end()));
	EXPECT_TRUE(XTileInterest::ChooseTiles({{0, 0}, {0, 0}}, 16, 128).empty());
}

TEST(BlurWidth, MinimiserFindsTheMinimumOfKnownFunctions)
{
	struct Case
	{
		char const* name;
		std::function<double(float)> f;
		float expected, tolerance;
	} const cases[] = {
		{"parabola at 0.4", [](float u) { return (u - 0.4) * (u - 0.4); }, 0.4f, 0.01f},
		{"abs at 1.1", [](float u) { return std::fabs(u - 1.1); }, 1.1f, 0.02f},
		{"falling: the top of the interval", [](float u) { return -double(u); }, 1.5f, 0.04f},
		{"rising: the bottom of the interval", [](float u) { return double(u); }, 0.0001f, 0.01f},
	};
	for (Case const& c : cases)
	{
		int evaluations = 0;
		float const found = XWParameter::Minimise([&](float u) {
			++evaluations;
			return c.f(u);
		});
		EXPECT_NEAR(c.expected, found, c.tolerance) << c.name;
		EXPECT_LE(evaluations, 101) << c.name;
	}
	// A wide local minimum at the middle, where Brent's method starts, and a
	// narrow deeper one: the scan finds the deeper one.
	auto twoMinima = [](float u) {
		return u > 0.1f && u < 0.3f ? -1.0 + (u - 0.2) * (u - 0.2) * 100.0 : (u - 0.75) * (u - 0.75);
	};
	EXPECT_NEAR(0.2f, XWParameter::ScanAndMinimise(twoMinima), 0.01f);
	EXPECT_TRUE(std::isnan(XWParameter::ScanAndMinimise([](float) { return -3.0; })));
	// Least at the greatest width: the minimum may lie beyond the range.
	EXPECT_TRUE(std::isnan(XWParameter::ScanAndMinimise([](float u) { return -double(u); })));
}

namespace
{
	// The width measured on a dead-leaves tile blurred by the defocus of the
	// given width: the disc model, or the diffraction model at 5 micrometres
	// and the f-number.
	float MeasuredWidth(float width, float fStop)
	{
		XMathVector<2, int> const extents = MakeVector(128, 128);
		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> const otf =
			fStop > 0.0f ? XStoksethOTF::Manufacture(width, 5e-6f, fStop, 1.0f)->ManufactureUnscaledOTF(extents)
						 : XGeometricOTF::Manufacture(width, 1.0f)->ManufactureUnscaledOTF(extents);
		std::vector<float> const leaves = DeadLeaves(128, 128, 3);
		XWdnBuffer const sharp = Tile(128, [&](int x, int y) { return 100.0f * leaves[std::size_t(y * 128 + x)]; });
		XWParameter measurement(XWParameter::DoBlur(sharp, otf->GetFourierType()));
		measurement.SetPixelSizeAndFStop(XPixelSizeAndFStop::Manufacture(5e-6f, fStop));
		return measurement.GetW();
	}
}

// On one tile: disc widths in pixels; diffraction defocus in wavelengths, whose
// transfer function reaches 0 inside the band from about 0.9. Slight blurs read
// low (the prior's steep spectrum takes part of their fall-off for content),
// never high; a blur beyond the searched range (1.5 pixels, 2 wavelengths),
// whose best width would be the greatest, gives no reading rather than the top
// of the range.
TEST(BlurWidth, MeasuresTheDefocusOfAKnownWidth)
{
	struct Case
	{
		float width, fStop, expected;
	} const cases[] = {{0.3f, -1.0f, 0.0f}, {0.8f, -1.0f, 0.19f}, {1.4f, -1.0f, 1.35f}, {0.4f, 2.8f, 0.19f},
					   {0.9f, 2.8f, 0.98f}, {1.4f, 2.8f, 1.37f},  {1.8f, 2.8f, 1.8f}};
	for (Case const& c : cases)
		EXPECT_NEAR(c.expected, MeasuredWidth(c.width, c.fStop), 0.1f) << c.width << " at f-number " << c.fStop;
	EXPECT_TRUE(std::isnan(MeasuredWidth(2.5f, -1.0f)));
	// Far beyond the diffraction model's range (2 wavelengths), where smaller
	// widths with zeros in the band would fit the fine detail: no reading.
	for (float const width : {4.0f, 6.0f})
		EXPECT_TRUE(std::isnan(MeasuredWidth(width, 2.8f))) << width;
	// The brightest value becomes 1100 x 25 for 5 micrometres.
	XWParameter scaled(Tile(128, Squares));
	scaled.SetPixelSizeAndFStop(XPixelSizeAndFStop::Manufacture(5e-6f, -1.0f));
	ASSERT_TRUE(scaled.ScaleImage());
	EXPECT_NEAR(27500.0f, GetXMathFuncWrapper()->Max(scaled.GetTileBlock()), 0.5f);
	// An all-black tile cannot be measured, without a failed assertion, nor a
	// uniform one, which no width explains better than another.
	for (float const value : {0.0f, 50.0f})
	{
		XWParameter uniform(Tile(128, [&](int, int) { return value; }));
		uniform.SetPixelSizeAndFStop(XPixelSizeAndFStop::Manufacture(5e-6f, -1.0f));
		EXPECT_TRUE(std::isnan(uniform.GetW())) << value;
	}
}

// Sky: a smooth gradient under noise has no detail to tell the blur by; the
// same noise over a textured tile leaves it measurable.
TEST(BlurWidth, TilesWithoutDetailGiveNoReading)
{
	std::mt19937 random(5);
	std::normal_distribution<float> normal(0.0f, 1.0f);
	std::vector<float> const leaves = DeadLeaves(128, 128, 3);
	XWdnBuffer const sky = Tile(128, [&](int x, int y) { return 30.0f + 0.05f * float(x + y) + normal(random); });
	XWdnBuffer const textured =
		Tile(128, [&](int x, int y) { return 100.0f * leaves[std::size_t(y * 128 + x)] + normal(random); });
	XWParameter skyMeasurement(sky), texturedMeasurement(textured);
	skyMeasurement.SetPixelSizeAndFStop(XPixelSizeAndFStop::Manufacture(5e-6f, -1.0f));
	texturedMeasurement.SetPixelSizeAndFStop(XPixelSizeAndFStop::Manufacture(5e-6f, -1.0f));
	EXPECT_TRUE(std::isnan(skyMeasurement.GetW()));
	EXPECT_FALSE(std::isnan(texturedMeasurement.GetW()));
}

TEST(BlurWidth, NoiseDeviationIgnoresEdges)
{
	std::mt19937 random(11);
	std::normal_distribution<float> normal(0.0f, 3.0f);
	XWdnBuffer const noisy = Tile(
		128, [&](int x, int y) { return (x < 61 ? 20.0f : 80.0f) + (y % 9 == 0 ? 30.0f : 0.0f) + normal(random); });
	EXPECT_NEAR(3.0, XWParameter::GetNoiseDeviation(noisy), 0.3);
	EXPECT_EQ(0.0, XWParameter::GetNoiseDeviation(Tile(16, Squares)));
}

// The amplitude is fitted: the profiled likelihood is the least over every
// amplitude, and no amplitude (only noise) when the power is the noise's.
TEST(BlurWidth, ProfiledLikelihoodFitsTheAmplitude)
{
	std::vector<double> h, signal, noiseOnly;
	double const noise = 2.0;
	for (int i = 1; i <= 200; ++i)
	{
		h.push_back(1000.0 / (i * i));
		signal.push_back(5.0 * h.back() + noise);
		noiseOnly.push_back(noise);
	}
	auto likelihood = [&](std::vector<double> const& power, double a) {
		double sum = 0.0;
		for (std::size_t i = 0; i < power.size(); ++i)
			sum += std::log(a * h[i] + noise) + power[i] / (a * h[i] + noise);
		return sum;
	};
	double const fitted = XWParameter::GetProfiledLikelihood(signal, h, noise);
	EXPECT_NEAR(likelihood(signal, 5.0), fitted, 1e-6);
	for (double const a : {0.0, 1.0, 4.9, 5.1, 50.0})
		EXPECT_LT(fitted, likelihood(signal, a) + 1e-9) << a;
	EXPECT_NEAR(likelihood(noiseOnly, 0.0), XWParameter::GetProfiledLikelihood(noiseOnly, h, noise), 1e-6);
}

TEST(BlurWidth, Normalisation)
{
	XKestraneParameters const geometric;
	struct Case
	{
		float w, expected;
	} const cases[] = {{0.5f, 0.5f}, {1.5f, 1.5f}, {0.001f, 0.05f}};
	for (Case const& c : cases)
		EXPECT_NEAR(c.expected, XCalculateW::NormaliseW(c.w, geometric), 1e-6f) << c.w;
	EXPECT_TRUE(std::isnan(XCalculateW::NormaliseW(std::nanf(""), geometric)));
}

TEST_F(FocusEstimate, ImagesWithoutMeasurableTilesGiveNoEstimate)
{
	struct Case
	{
		char const* name;
		int width, height;
		std::function<unsigned(int, int)> value;
		float pixelSize;
	} const cases[] = {
		{"all black", 512, 512, [](int, int) { return 0u; }, 5e-6f},
		{"stripes only", 512, 512, [](int x, int) { return x % 6 < 3 ? 40u : 200u; }, 5e-6f},
		{"too small", 255, 4000, [](int x, int y) { return unsigned(Squares(x, y)); }, 5e-6f},
		{"no pixel size", 512, 512, [](int x, int y) { return unsigned(Squares(x, y)); }, 0.0f},
	};
	for (Case const& c : cases)
	{
		Document document(c.width, c.height, kWPModeGrey);
		for (int y = 0; y < c.height; ++y)
			for (int x = 0; x < c.width; ++x)
				document.Set(x, y, 0, c.value(x, y));
		InHost(document, [&] {
			XCalculateW estimator;
			EXPECT_TRUE(std::isnan(estimator.GetWCenterWeighted(*CameraParameters(c.pixelSize)))) << c.name;
			EXPECT_FALSE(estimator.HasEstimate()) << c.name;
		});
	}
}

// A letterboxed photograph: black bands above and below, where the first
// tiles of the raster walk are all black.
TEST_F(FocusEstimate, SameEstimateOnOneAndEightThreadsAndOnALetterboxedImage)
{
	Document sharp = Texture(640, 512, kWPModeRGB);
	for (int y = 0; y < 512; ++y)
		for (int x = 0; x < 640; ++x)
			if (y < 140 || y >= 400)
				for (int k = 0; k < 3; ++k)
					sharp.Set(x, y, k, 0);
	Document blurred = BlurredByMirelle(sharp, 0.8);
	float estimates[2] = {0.0f, 0.0f};
	unsigned const threads[2] = {1, 8};
	for (int i = 0; i < 2; ++i)
		InHost(blurred, [&] {
			XCalculateW estimator;
			estimator.SetNumberOfThreads(threads[i]);
			estimates[i] = estimator.GetWCenterWeighted(*CameraParameters(5e-6f));
			EXPECT_TRUE(estimator.HasEstimate());
		});
	// The estimate is made (the black tiles are never chosen) and does not
	// depend on the thread count.
	EXPECT_EQ(estimates[0], estimates[1]);
	EXPECT_TRUE(std::isfinite(estimates[0]));
}

TEST_F(FocusEstimate, AWorkersFailureReachesTheCaller)
{
	Document document = Texture(512, 512, kWPModeGrey);
	TestHost host(document);
	// The selection reads 16 tiles; the second worker's read fails.
	host.FailAdvanceState(18, kWPOutOfMemory);
	short const result = CallStart(host, [&](FilterRecord& record) -> short {
		XPSFilterRecordLock lock(&record, kWPSelectorStart);
		XCalculateW estimator;
		estimator.SetNumberOfThreads(4);
		EXPECT_ANY_THROW(estimator.GetWCenterWeighted(*CameraParameters(5e-6f)));
		return 0;
	});
	EXPECT_EQ(0, result);
}

// An automated run with automatic focus filters with the estimate and records
// it; without a pixel size, or with automatic focus off, the given amount stays.
TEST_F(FocusEstimate, AutomatedRunsTakeTheEstimateOrKeepTheRecordedAmount)
{
	Document const blurred = BlurredByMirelle(Texture(512, 384, kWPModeRGB), 1.0);
	struct Case
	{
		char const* name;
		int state;
		double pixelSize;
		bool estimated;
	} const cases[] = {
		{"automatic focus", 1, 5e-6, true},
		{"automatic focus without a pixel size", 2, 0.0, false},
		{"automatic focus off", 0, 5e-6, false},
	};
	for (Case const& c : cases)
	{
		Document document = blurred;
		HostOptions options = Replay(7.0, 0.0, c.state);
		options.descriptor->Set(MakeKey("keS3"), c.pixelSize);
		TestHost host(document, options);
		ASSERT_EQ(kWPNoError, host.Run(*Kestrane())) << c.name;
		ASSERT_TRUE(host.RecordedDescriptor()) << c.name;
		Descriptor::Value const* focus = host.RecordedDescriptor()->Find(MakeKey("keS0"));
		ASSERT_NE(nullptr, focus) << c.name;
		double const recorded = std::get<double>(*focus);
		if (c.estimated)
		{
			EXPECT_GE(recorded, 0.1) << c.name;
			EXPECT_LE(recorded, 2.0) << c.name;
		}
		else
			EXPECT_NEAR(7.0, recorded, 1e-6) << c.name;
	}
}

// The estimate of images blurred by the lens-blur filter's own model (no
// grain): a dead-leaves texture, whose spectrum falls like a photograph's, in
// 16-bit and 8-bit grey, with the disc model (a recorded pixel size, no
// f-number) and with the camera of the EXIF block (5 micrometres at f/2.8, the
// diffraction model), in focus amounts. Slight blurs read low, down to the
// smallest amount: the estimate would rather leave a slight blur than deblur a
// sharp image.
TEST_F(FocusEstimate, RecoversBlursOfTheLensBlurModel)
{
	struct Case
	{
		bool camera;
		int16_t mode;
		double amount, expected;
	} const cases[] = {
		{false, kWPModeGrey16, 0.3, 0.05}, {false, kWPModeGrey16, 0.5, 0.05}, {false, kWPModeGrey16, 0.8, 0.32},
		{false, kWPModeGrey16, 1.1, 0.88}, {false, kWPModeGrey16, 1.4, 1.30}, {true, kWPModeGrey16, 0.3, 0.05},
		{true, kWPModeGrey16, 0.6, 0.33},  {true, kWPModeGrey16, 1.0, 0.94},  {true, kWPModeGrey16, 1.4, 1.49},
		{true, kWPModeGrey16, 1.8, 1.82},  {true, kWPModeGrey16, 2.2, 2.13},  {false, kWPModeGrey, 0.3, 0.05},
		{false, kWPModeGrey, 1.4, 1.30},   {true, kWPModeGrey, 0.3, 0.05},    {true, kWPModeGrey, 2.2, 2.13},
	};
	for (Case const& c : cases)
	{
		Document sharp = DeadLeavesDocument(384, 384, c.mode);
		if (c.camera)
			sharp.SetEXIF(EXIFBlockBuilder::Camera(false).Build());
		Document blurred = BlurredByMirelle(sharp, c.amount);
		float estimate = 0.0f;
		InHost(blurred, [&] {
			XCalculateW estimator;
			estimate = estimator.GetWCenterWeighted(*CameraParameters(c.camera ? 0.0f : 5e-6f));
		});
		EXPECT_NEAR(c.expected, estimate, 0.1)
			<< (c.camera ? "camera " : "disc ") << (c.mode == kWPModeGrey ? "8-bit " : "16-bit ") << c.amount;
	}
}

// A photograph (8-bit RGB, no EXIF: the disc model with a recorded pixel size)
// blurred by the lens-blur filter: 0.6, less than the photograph's own blur,
// reads sharp; 1.2 reads 0.98.
TEST_F(FocusEstimate, ReadsTheBlurOfABlurredPhotograph)
{
	Document const photograph(Wendale::ImageIO::ReadImageFile(ROCKET_PHOTOGRAPH), kWPModeRGB);
	struct Case
	{
		double amount, expected;
	} const cases[] = {{0.6, 0.05}, {1.2, 0.98}};
	for (Case const& c : cases)
	{
		Document blurred = BlurredByMirelle(photograph, c.amount);
		float estimate = 0.0f;
		InHost(blurred, [&] {
			XCalculateW estimator;
			estimate = estimator.GetWCenterWeighted(*CameraParameters(5e-6f));
		});
		EXPECT_NEAR(c.expected, estimate, 0.1) << c.amount;
	}
}
