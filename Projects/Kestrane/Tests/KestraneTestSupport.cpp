#include "KestraneTestSupport.h"
#include "TestHost.h"

#include "LinkedProduct.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "LinkedPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace Wendale::TestSupport
{
	std::shared_ptr<PluginBundle> Kestrane()
	{
		return Wendale::TestSupport::GetLinkedProduct(KESTRANE_PROPERTIES);
	}

	// The property file is read again on each call, so each set of options gets its own defaults
	// object to change.
	HostOptions Replay(double focus, double threshold, int autoFocus)
	{
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = PluginProperties::LoadFromFile(KESTRANE_PROPERTIES).Defaults();
		options.descriptor->Set(MakeKey("keS0"), focus);
		options.descriptor->Set(MakeKey("keS1"), threshold);
		options.descriptor->Set(MakeKey("keS4"), autoFocus);
		return options;
	}

	Document BlurredByMirelle(Document const& sharp, double focus)
	{
		// A function-local static: the bundle is loaded on the first call only, and every later
		// call reuses the same shared pointer.
		static std::shared_ptr<PluginBundle> mirelle = PluginBundle::Load(MIRELLE_BUNDLE);
		// The host runs on this copy in place, so the caller's sharp document is left unchanged.
		Document blurred = sharp;
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = mirelle->Properties().Defaults();
		options.descriptor->Set(MakeKey("doV0"), focus);
		options.descriptor->Set(MakeKey("doV2"), 0.0);
		TestHost host(blurred, options);
		// EXPECT_EQ only records a failure, so a failed run still returns the copy.
		EXPECT_EQ(kWPNoError, host.Run(*mirelle));
		return blurred;
	}

	Document Texture(int width, int height, int16_t mode, int alphaPlanes)
	{
		Document document(width, height, mode, alphaPlanes);
		// Only the colour planes are written; the alpha planes that follow them are never touched
		// here.
		int const colours = document.Planes() - alphaPlanes;
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
			{
				// Squares of three sizes, a ring pattern and a slanted step.
				double const cx = x - width / 2.0, cy = y - height / 2.0;
				// v is 0.15 plus any of 0.25, 0.15, 0.2 and 0.15, so it lies in [0.15, 0.9]; the
				// integer divisions make squares 9 and roughly 17 to 23 pixels wide.
				double v = 0.15 + 0.25 * (((x / 9) + (y / 9)) % 2) + 0.15 * (((x / 23) ^ (y / 17)) % 2) +
						   0.2 * (std::sin(std::sqrt(cx * cx + cy * cy) / 3.0) > 0.0 ? 1.0 : 0.0) +
						   0.15 * (x + 0.4 * y > width * 0.6 ? 1.0 : 0.0);
				for (int k = 0; k < colours; ++k)
				{
					// Each plane gets a shifted copy of v: k=1 gives 0.8v+0.05 and k=2 gives
					// 0.6v+0.1, so v=0.9 becomes 0.9, 0.77 and 0.64. The clamp keeps every value
					// in [0, 1].
					double const c = std::min(1.0, std::max(0.0, v * (1.0 - 0.2 * k) + 0.05 * k));
					// Adding 0.5 before the unsigned conversion rounds to the nearest level
					// instead of truncating.
					document.Set(x, y, k, unsigned(c * document.FullScale() + 0.5));
				}
			}
		return document;
	}

	double PSNR(Document const& a, Document const& b, int margin)
	{
		double sum = 0.0;
		long count = 0;
		// A document with more than two planes compares planes 0 to 2; one with one or two planes
		// compares plane 0 only.
		int const colours = a.Planes() > 2 ? 3 : 1;
		for (int y = margin; y < a.Height() - margin; ++y)
			for (int x = margin; x < a.Width() - margin; ++x)
				for (int k = 0; k < colours; ++k)
				{
					// Differences are scaled by a's full scale, so the peak is 1. The loop bounds
					// come from a, so b must be at least as large.
					double const d = (double(a.Get(x, y, k)) - double(b.Get(x, y, k))) / a.FullScale();
					sum += d * d;
					++count;
				}
		// 10·log10(1/MSE): an MSE of 0.001 gives 30 dB. Identical documents give +infinity, and a
		// margin that leaves no cells gives 0/0, which is NaN.
		return 10.0 * std::log10(1.0 / (sum / double(count)));
	}

	std::vector<float> DeadLeaves(int width, int height, unsigned seed)
	{
		// -1 marks a pixel that no disc has covered yet.
		std::vector<float> values(std::size_t(width) * std::size_t(height), -1.0f);
		std::mt19937 random(seed);
		std::uniform_real_distribution<double> uniform(0.0, 1.0);
		double const least = 1.0, greatest = 60.0;
		std::size_t uncovered = values.size();
		// Drawing stops once every pixel is covered or after 40000 discs, whichever comes first.
		for (int disc = 0; disc < 40000 && uncovered > 0; ++disc)
		{
			// Inverse-transform sampling between the two radii: u=0 gives r=1, u=1 gives r=60, and
			// u=0.5 gives about 1.41, so small discs dominate.
			double const r = 1.0 / std::sqrt(1.0 / (least * least) -
											 uniform(random) * (1.0 / (least * least) - 1.0 / (greatest * greatest)));
			double const cx = uniform(random) * width, cy = uniform(random) * height;
			float const grey = float(0.1 + 0.8 * uniform(random));
			for (int y = std::max(0, int(cy - r)); y <= std::min(height - 1, int(cy + r)); ++y)
				for (int x = std::max(0, int(cx - r)); x <= std::min(width - 1, int(cx + r)); ++x)
				{
					float& v = values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
					// Only pixels that are still uncovered are painted, which keeps earlier discs
					// in front. The strict < leaves out pixels exactly on the rim.
					if (v < 0.0f && (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r)
					{
						v = grey;
						--uncovered;
					}
				}
		}
		// Any pixel still uncovered after the disc limit becomes mid grey.
		for (float& v : values)
			if (v < 0.0f)
				v = 0.5f;
		return values;
	}

	Wendale::HostStandin::Document DeadLeavesDocument(int width, int height, int16_t mode)
	{
		// The fixed seed makes every call produce the same picture.
		std::vector<float> const values = DeadLeaves(width, height, 7);
		Wendale::HostStandin::Document document(width, height, mode);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
					document.Set(x, y, k, unsigned(values[std::size_t(y * width + x)] * document.FullScale() + 0.5f));
		return document;
	}
}
