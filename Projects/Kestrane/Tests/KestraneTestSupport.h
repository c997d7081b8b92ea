// Runs of Kestrane in the host stand-in for the tests, blurred inputs made by
// the lens-blur bundle, and measures of the pictures.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "FixedSeedTest.h"
#include "HostStandin.h"

namespace Wendale::TestSupport
{
	std::shared_ptr<Wendale::HostStandin::PluginBundle> Kestrane();

	// A replay without the dialog of focus (keS0), threshold (keS1) and
	// automatic focus state (keS4), the other keys at their defaults.
	Wendale::HostStandin::HostOptions Replay(double focus, double threshold = 0.0, int autoFocus = 0);

	// The document blurred by the lens-blur bundle at the focus amount, without
	// grain.
	Wendale::HostStandin::Document BlurredByMirelle(Wendale::HostStandin::Document const& sharp, double focus);

	// A grey or RGB texture of edges at all angles and several scales, full
	// range, alpha planes (if any) left at 0.
	Wendale::HostStandin::Document Texture(int width, int height, int16_t mode, int alphaPlanes = 0);

	// A dead-leaves texture: opaque discs of random grey levels in [0.1, 0.9],
	// the first drawn on top, radii from 1 to 60 pixels with density 1/r^3,
	// so that its spectrum falls like a photograph's (1/|f|^2).
	std::vector<float> DeadLeaves(int width, int height, unsigned seed);
	// The same (seed 7) in every colour plane of a document, full range.
	Wendale::HostStandin::Document DeadLeavesDocument(int width, int height, int16_t mode);

	// The peak signal-to-noise ratio in dB of the colour planes of a against b
	// over the cells inside the margin.
	double PSNR(Wendale::HostStandin::Document const& a, Wendale::HostStandin::Document const& b, int margin);

	// A private preferences folder and a fixed run seed for each test.
	using KestraneFixture = FixedSeedTest;
}
