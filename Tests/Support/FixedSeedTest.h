// A test of a product's runs with a private preferences folder (its settings
// and the camera files) and a fixed run seed, so that grain and the tiles the
// focus estimate draws repeat from run to run.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "XRunSeed.h"

namespace Wendale::TestSupport
{

	class FixedSeedTest : public ::testing::Test
	{
	protected:
		FixedSeedTest() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str())
		{
			XRunSeed::SetFixedRunSeed(kSeed);
		}
		~FixedSeedTest() override { XRunSeed::ClearFixedRunSeed(); }

		static constexpr std::uint32_t kSeed = 12345;

		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
	};

}
