// The example filter as users get it: the bundle the build installs into its
// plug-in folder, run by the host stand-in and listed by the host program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChildProcess.h"
#include "GradientDocument.h"
#include "HostStandin.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "TestHost.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	std::shared_ptr<PluginBundle> InstalledNegative()
	{
		// The bundle is loaded on the first call and shared by every later call in the process.
		static std::shared_ptr<PluginBundle> const bundle =
			PluginBundle::Load(std::string(INSTALLED_PLUGINS_DIR) + "/Negative.plugin");
		return bundle;
	}

	HostOptions Replay(double amount)
	{
		// A replay runs without the dialog and takes the amount from the descriptor, under key
		// neG0.
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		Descriptor descriptor;
		descriptor.Set(MakeKey("neG0"), amount);
		options.descriptor = descriptor;
		return options;
	}
}

TEST(ExampleNegative, TurnsTheImageTowardsItsNegativeByTheAmount)
{
	ScopedTemporaryFolder settings;
	ScopedEnvironmentVariable preferences("WENDALE_PREFERENCES_DIR", settings.GetPath().c_str());
	EXPECT_EQ("Negative V2", InstalledNegative()->Properties().productName);
	struct
	{
		int16_t mode;
		double amount;
	} const cases[] = {{kWPModeGrey, 1.0}, {kWPModeRGB, 0.5}, {kWPModeRGB16, 1.0}, {kWPModeGrey16, 0.0}};
	for (auto const& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", amount " << c.amount);
		Document document = GradientDocument(300, 270, c.mode);
		Document const original = document;
		TestHost host(document, Replay(c.amount));
		ASSERT_EQ(kWPNoError, host.Run(*InstalledNegative()));
		EXPECT_TRUE(host.Problems().empty());
		// full plays the part of 255 in the dialog tests' formula. For example, v 100 at amount
		// 0.5 in 8-bit gives 100 + 0.5 × 55 + 0.5 = 128.
		float const full = static_cast<float>(document.FullScale());
		for (int k = 0; k < document.Planes(); ++k)
			for (auto const& [x, y] : {std::pair{0, 0}, std::pair{299, 269}, std::pair{257, 13}})
			{
				float const v = static_cast<float>(original.Get(x, y, k));
				// Amount 0 must leave every sample unchanged: v + 0 + 0.5 truncates back to v.
				unsigned const expected = static_cast<unsigned>(v + float(c.amount) * (full - 2.0f * v) + 0.5f);
				EXPECT_EQ(expected, document.Get(x, y, k)) << x << "," << y << " plane " << k;
			}
	}
}

TEST(ExampleNegative, TheHostProgramListsItOnAFreshBuild)
{
	// Only the build's plug-in folder: no search path, no user folder.
	Wendale::TestSupport::ProgramResult const run = Wendale::TestSupport::RunProgram(
		{{FILTERHOST_PATH, "list"}, {"PATH=/usr/bin:/bin", "XDG_DATA_HOME=/nonexistent-wendale-data"}});
	// Exit status 0 is required; on failure the program's error output is printed.
	EXPECT_EQ(0, run.status) << run.err;
	std::string const& out = run.out;
	// The product name must appear in what the program lists.
	EXPECT_NE(std::string::npos, out.find("Negative V2")) << out;
}
