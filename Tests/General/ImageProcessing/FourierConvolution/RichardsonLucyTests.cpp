// The Richardson-Lucy engine: its fixed points and brightness, aliasing of its rasters, its
// checks, and its progress inside a host's progress bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GradientDocument.h"
#include "HostStandin.h"
#include "LensTestImages.h"
#include "LinkedPlugin.h"
#include "TestHost.h"
#include "XBlurFilter.h"
#include "XDeblurFilter.h"
#include "XException.h"
#include "XPSException.h"
#include "XPSFilterRecordLock.h"
#include "XPSProgressBar.h"
#include "XRichardsonLucyDeconvolutionEngine.h"

using namespace Wendale::TestSupport;

namespace
{
	typedef XFFT::XFourierTypeBufferLock<XFFT::XFrequencyHermitian<2>> KernelLock;

	// The engine without a progress bar, with the kernel of a disc filter.
	struct Deconvolution
	{
		explicit Deconvolution(int n, float diameter = 6.0f)
			: otf(DiscOTF(diameter, n)), filter(otf->GetFourierType()), kernel(filter.GetOTFBuffer())
		{
			engine.DoNotUseProgressBar();
		}
		void Run(XRasterSpace<2, float> const& observed, XRasterSpace<2, float> const& result, unsigned iterations)
		{
			engine.Deconvolve(observed, result, kernel.GetFourierType(), iterations);
		}

		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf;
		XBlurFilter filter;
		KernelLock kernel;
		XRichardsonLucyDeconvolutionEngine engine;
	};
}

TEST(RichardsonLucy, ZeroIterationsGiveTheObservedImageBlurredOnce)
{
	Deconvolution deconvolution(64);
	Image const scene = Scene(64);
	Image result(64), blurred = scene;
	deconvolution.Run(scene.view, result.view, 0);
	deconvolution.filter.DoFiltering(blurred.view);
	for (std::size_t i = 0; i < scene.samples.size(); ++i)
		ASSERT_NEAR(blurred.samples[i], result.samples[i], 1e-6f) << i;
}

// A constant image is its own fixed point, black and white included, up to the
// rounding of the transforms (an offset in the divisor alone would settle
// every level about 0.005 lower, and lift black to 0.0004); and a picture
// keeps its mean brightness.
TEST(RichardsonLucy, KeepsConstantImagesAndTheMeanBrightness)
{
	for (float diameter : {2.0f, 12.0f})
	{
		Deconvolution deconvolution(64, diameter);
		Image result(64);
		for (float c : {0.0f, 0.001f, 0.5f, 1.0f, 3.0f})
		{
			Image const observed(64, c);
			deconvolution.Run(observed.view, result.view, 32);
			for (float v : result.samples)
				ASSERT_NEAR(c, v, 1e-6f * std::max(c, 1.0f)) << diameter << ", " << c;
		}
		Image const scene = Scene(64);
		deconvolution.Run(scene.view, result.view, 32);
		double observedSum = 0.0, resultSum = 0.0;
		for (std::size_t i = 0; i < scene.samples.size(); ++i)
		{
			observedSum += scene.samples[i];
			resultSum += result.samples[i];
		}
		EXPECT_NEAR(observedSum / 4096.0, resultSum / 4096.0, 5e-4) << diameter;
	}
}

TEST(RichardsonLucy, InPlaceAndSeparateRastersAgree)
{
	Deconvolution deconvolution(64);
	Image inPlace = Scene(64);
	Image const observed = inPlace;
	Image separate(64);
	deconvolution.Run(observed.view, separate.view, 5);
	deconvolution.Run(inPlace.view, inPlace.view, 5);
	EXPECT_EQ(separate.samples, inPlace.samples);
}

TEST(RichardsonLucy, ZeroSamplesDivideByTheOffsetNotByZero)
{
	Deconvolution deconvolution(32);
	Image observed(32);
	Image result(32, 7.0f);
	deconvolution.Run(observed.view, result.view, 4);
	for (float v : result.samples)
	{
		ASSERT_TRUE(std::isfinite(v));
		ASSERT_GE(v, 0.0f);
		ASSERT_LT(v, 0.01f);
	}
}

TEST(RichardsonLucy, ChecksExtentsAndBoundsBeforeWriting)
{
	Deconvolution deconvolution(64);
	std::vector<float> samples(48 * 64, 0.25f);
	XRasterSpace<2, float> const oblong(XMathRectInt<2, int>(MakeVector(48, 64)), samples.data());
	EXPECT_THROW(deconvolution.Run(oblong, oblong, 1), XAssertionFailedException);
	Image observed(64, 0.5f), moved(64, 0.25f, MakeVector(1, 0));
	EXPECT_THROW(deconvolution.Run(observed.view, moved.view, 1), XAssertionFailedException);
	EXPECT_EQ(0.25f, moved.At(3, 3));
}

namespace
{
	// Runs the deblur filter inside the start call of a linked plug-in, under a
	// shown one-step progress bar; answers how many progress reports it made.
	std::size_t DeblurInsideAShownBar(Wendale::TestSupport::TestHost& host, Image& tile, bool useProgress,
									  bool& cancelled)
	{
		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(6.0f, tile.side);
		std::size_t reportsBefore = 0;
		cancelled = false;
		Wendale::TestSupport::CallStart(host, [&](FilterRecord& record) -> short {
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			XDeblurFilter deblur(otf->GetFourierType());
			if (!useProgress)
				deblur.DoNotUseProgressBar();
			XPSProgressBar bar(1, false);
			reportsBefore = host.ProgressReports().size();
			try
			{
				deblur.DoFiltering(tile.view);
			}
			catch (XPSException const&)
			{
				cancelled = true;
			}
			return 0;
		});
		return host.ProgressReports().size() - reportsBefore;
	}
}

TEST(RichardsonLucy, ReportsOneStepPerIterationOnlyWhenAskedTo)
{
	Wendale::HostStandin::Document document = Wendale::TestSupport::GradientDocument(16, 16, kWPModeGrey);
	Wendale::TestSupport::TestHost host(document);
	bool cancelled = false;
	Image tile = Scene(32);
	EXPECT_EQ(32u, DeblurInsideAShownBar(host, tile, true, cancelled));
	EXPECT_EQ(0u, DeblurInsideAShownBar(host, tile, false, cancelled));
	EXPECT_TRUE(host.Problems().empty());
}

TEST(RichardsonLucy, AnAbortLeavesTheEstimateOfTheLastWholeIteration)
{
	Wendale::HostStandin::Document document = Wendale::TestSupport::GradientDocument(16, 16, kWPModeGrey);
	Wendale::TestSupport::TestHost host(document);
	host.AbortAfterProgressReports(static_cast<int>(host.ProgressReports().size()) + 5);
	Image const scene = Scene(32);
	Image tile = scene;
	bool cancelled = false;
	std::size_t const reports = DeblurInsideAShownBar(host, tile, true, cancelled);
	ASSERT_TRUE(cancelled);
	ASSERT_GE(reports, 1u);
	// The abort is seen at the report ending iteration k = reports: the raster
	// holds the estimate after k - 1 iterations.
	Deconvolution deconvolution(32);
	Image expected(32);
	deconvolution.Run(scene.view, expected.view, static_cast<unsigned>(reports - 1));
	EXPECT_EQ(expected.samples, tile.samples);
}
