// Runs of Mirelle in the host stand-in for the tests: replays of given
// parameters with a fixed run seed and a private preferences folder, and
// measures of the resulting pictures.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "FixedSeedTest.h"
#include "HostStandin.h"
#include "TestHost.h"
#include "XPSPixelMap.h"

class XDovrelAlgorithm;
class XKestraneParameters;

namespace Wendale::TestSupport
{
	std::shared_ptr<Wendale::HostStandin::PluginBundle> Mirelle();

	// A replay without the dialog of focus (doV0) and grain (doV2), the other
	// keys at their defaults.
	Wendale::HostStandin::HostOptions Replay(double focus, double grain);

	// A document of one value per plane (samples of full scale).
	Wendale::HostStandin::Document Flat(int width, int height, int16_t mode, std::vector<double> const& values);

	// Runs body inside a start call on the host, with a fresh algorithm and
	// the parameters made as the host layer makes them for a replay.
	void WithAlgorithm(Wendale::TestSupport::TestHost& host, double focus, double grain,
					   std::function<void(XDovrelAlgorithm&, XKestraneParameters&)> const& body);

	// A preview of the pane at level 0, computed on the document; check sees
	// its pixels.
	void Preview(Wendale::HostStandin::Document& document, double focus, double grain, XMathRectInt<2, int> const& pane,
				 std::function<void(XPSPixelMap&, XDovrelAlgorithm&, XKestraneParameters&)> const& check);

	// A private preferences folder and a fixed run seed for each test.
	using MirelleFixture = FixedSeedTest;
}
