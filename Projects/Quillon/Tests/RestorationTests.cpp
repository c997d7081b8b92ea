// The filter cleans a noisy image: the PSNR against the clean image rises by at
// least 4 dB, and a step edge stays as sharp as it was (its 10-90% width grows
// by at most one pixel).
#include <gtest/gtest.h>

#include <cmath>

#include "QuillonTestSupport.h"
#include "TestHost.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	double PSNR(Document const& document)
	{
		double sum = 0.0;
		int count = 0;
		for (int y = 0; y < document.Height(); ++y)
			for (int x = 0; x < document.Width(); ++x)
				for (int k = 0; k < document.ColourPlanes(); ++k, ++count)
				{
					double const d = document.Get(x, y, k) / double(document.FullScale()) - CleanSample(x, y, k);
					sum += d * d;
				}
		return 10.0 * std::log10(1.0 / (sum / count));
	}

	// The 10-90% width of the rising edge between x = 95 and 96 (plane 0, rows
	// 4 to 35, which lie inside one band of patches), on the row-averaged profile.
	double EdgeWidth(Document const& document)
	{
		std::vector<double> profile;
		for (int x = 84; x < 108; ++x)
		{
			double sum = 0.0;
			for (int y = 4; y < 36; ++y)
				sum += document.Get(x, y, 0) / double(document.FullScale());
			profile.push_back(sum / 32.0);
		}
		double const low = profile.front(), high = profile.back();
		auto crossing = [&](double fraction) {
			double const level = low + fraction * (high - low);
			for (std::size_t i = 1; i < profile.size(); ++i)
				if (profile[i] >= level)
					return double(i) - 1.0 + (level - profile[i - 1]) / (profile[i] - profile[i - 1]);
			return double(profile.size());
		};
		return crossing(0.9) - crossing(0.1);
	}
}

TEST(QuillonRestoration, CleansNoiseAndKeepsEdges)
{
	SettingsFolder settings;
	struct
	{
		int16_t mode;
		double luminance, chrominance;
	} const cases[] = {{kWPModeGrey16, 0.1, 0.0}, {kWPModeRGB16, 0.1, 0.1}, {kWPModeGrey, 0.1, 0.0}};
	for (auto const& c : cases)
	{
		Document document = NoisyDocument(420, 240, c.mode, 0.05, 0, 7);
		double const noisyPSNR = PSNR(document);
		TestHost host(document, Replay(c.luminance, c.chrominance));
		ASSERT_EQ(0, host.Run(*Quillon()));
		double const cleanedPSNR = PSNR(document);
		EXPECT_GE(cleanedPSNR - noisyPSNR, 4.0) << c.mode << ": " << noisyPSNR << " dB to " << cleanedPSNR << " dB";
		double const cleanWidth = 0.8; // a step between two pixels
		EXPECT_LE(EdgeWidth(document), cleanWidth + 1.0) << c.mode;
	}
}
