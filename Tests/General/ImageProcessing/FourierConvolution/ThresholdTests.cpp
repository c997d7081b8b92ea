// The deblur filter's edge thresholding, reading the source through the host
// stand-in: a zero threshold keeps the deconvolution, a huge one restores the
// source luminance, edges keep the deconvolved values, and preview levels read
// the full-size source sub-sampled.
#include <gtest/gtest.h>

#include "HostStandin.h"
#include "LensTestImages.h"
#include "LinkedPlugin.h"
#include "TestHost.h"
#include "XDeblurFilter.h"
#include "XPSFilterRecordLock.h"
#include "XRasterBuffer.h"

using namespace Wendale::TestSupport;
using namespace Wendale::HostStandin;

namespace
{
	// Grey 96 x 80: 50 left of column 40, 200 from it on, with a bright row at 60.
	unsigned SourceValue(int x, int y)
	{
		if (y == 60)
			return 255;
		return x < 40 ? 50u : 200u;
	}

	Document SourceDocument()
	{
		Document document(96, 80, kWPModeGrey);
		for (int y = 0; y < document.Height(); ++y)
			for (int x = 0; x < document.Width(); ++x)
				document.Set(x, y, 0, SourceValue(x, y));
		return document;
	}

	// Runs body with a deblur filter inside the start call of a linked plug-in.
	void WithFilter(TestHost& host, std::function<void(XDeblurFilter&)> body)
	{
		boost::shared_ptr<XOTF::XHalfSpectrumBuffer> otf = DiscOTF(4.0f, 16);
		short const result = CallStart(host, [&](FilterRecord& record) -> short {
			XPSFilterRecordLock lock(&record, kWPSelectorStart);
			XDeblurFilter filter(otf->GetFourierType());
			body(filter);
			return 0;
		});
		ASSERT_EQ(0, result);
		EXPECT_TRUE(host.Problems().empty());
	}

	// A "deconvolved" raster of constant value over 32 x 32 level cells from corner.
	Image Result(XMathVector<2, int> corner)
	{
		return Image(32, 0.3f, corner);
	}
}

TEST(EdgeThreshold, ZeroThresholdKeepsTheDeconvolution)
{
	Document document = SourceDocument();
	TestHost host(document);
	for (int level : {0, -1})
	{
		Image result = Result(MakeVector(20, 20));
		Image const before = result;
		WithFilter(host, [&](XDeblurFilter& filter) { filter.ThresholdImage(result.view, level, 0.0f); });
		EXPECT_EQ(before.samples, result.samples) << level;
	}
}

TEST(EdgeThreshold, HugeThresholdRestoresTheSourceLuminanceAtTheLevel)
{
	Document document = SourceDocument();
	TestHost host(document);
	struct Case
	{
		int level;
		XMathVector<2, int> corner;
	} const cases[] = {{0, MakeVector(20, 40)}, {-2, MakeVector(0, 0)}};
	for (Case const& c : cases)
	{
		std::size_t const requestsBefore = host.Advances().size();
		Image result = Result(c.corner);
		WithFilter(host, [&](XDeblurFilter& filter) { filter.ThresholdImage(result.view, c.level, 1e6f); });
		int const f = 1 << -c.level;
		for (int y = 0; y < 32; ++y)
			for (int x = 0; x < 32; ++x)
			{
				int const sx = (x + c.corner[0]) * f, sy = (y + c.corner[1]) * f;
				// Cells beyond the image read its mirror image.
				int const mx = sx < 96 ? sx : 2 * 95 - sx, my = sy < 80 ? sy : 2 * 79 - sy;
				ASSERT_FLOAT_EQ(float(SourceValue(mx, my)) / 255.0f, result.At(x, y))
					<< c.level << ": " << x << "," << y;
			}
		// Every read is of the full-size image.
		for (std::size_t i = requestsBefore; i < host.Advances().size(); ++i)
			EXPECT_EQ(65536, host.Advances()[i].inputRate) << c.level;
	}
}

TEST(EdgeThreshold, EdgesKeepTheDeconvolutionAndFlatAreasTheSource)
{
	Document document = SourceDocument();
	TestHost host(document);
	Image result = Result(MakeVector(24, 10));
	// The step of 150/255 between columns 39 and 40 gives a Sobel strength of
	// about 2.35 on both; their 3 x 3 means, 0.78 on columns 38 and 41 and 1.57
	// on 39 and 40, all reach 0.5²; the 5 x 5 mean of those four columns is the
	// mask.
	WithFilter(host, [&](XDeblurFilter& filter) { filter.ThresholdImage(result.view, 0, 0.5f); });
	struct Case
	{
		int column;
		float mask;
	} const cases[] = {{30, 0.0f}, {36, 0.2f}, {37, 0.4f}, {38, 0.6f}, {39, 0.8f},
					   {40, 0.8f}, {41, 0.6f}, {42, 0.4f}, {43, 0.2f}, {50, 0.0f}};
	for (Case const& c : cases)
		for (int y = 0; y < 32; ++y)
		{
			float const luminance = float(SourceValue(c.column, y + 10)) / 255.0f;
			ASSERT_NEAR(0.3f * c.mask + (1.0f - c.mask) * luminance, result.At(c.column - 24, y), 1e-6f)
				<< c.column << "," << y;
		}
}

TEST(EdgeThreshold, TheMaskCoversTheResultGrownBySeven)
{
	Document document = SourceDocument();
	TestHost host(document);
	XMathRectInt<2, int> const bounds(MakeVector(30, 5), MakeVector(62, 37));
	XLockedRasterBuffer<2, float> buffer(bounds.GetDilate(10));
	XRasterSpace<2, float> edges = buffer.GetSpace();
	WithFilter(host, [&](XDeblurFilter& filter) {
		filter.GenerateLocalEdgeImage(edges, 0);
		EXPECT_EQ(bounds.GetDilate(9), edges.GetBounds());
		filter.GetMaskForThresholding(edges, 0, 0.5f);
	});
	EXPECT_EQ(bounds.GetDilate(7), edges.GetBounds());
	for (int y = 5; y < 37; ++y)
	{
		EXPECT_EQ(0.0f, edges[MakeVector(30, y)]) << y;
		EXPECT_NEAR(0.8f, edges[MakeVector(40, y)], 1e-6f) << y;
	}
}
