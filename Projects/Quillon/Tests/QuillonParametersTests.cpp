// The noise filter's parameters: the data holder and its keys, the slider maps,
// the settings file and the descriptor, and levels from a script that the
// shrinkers cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "ProductVersion.h"
#include "QuillonTestSupport.h"
#include "TestHost.h"
#include "XDataHolderException.h"
#include "XDataHolderUsingMap.h"
#include "XPSPluginDialog.h"
#include "XQuillonParamRegistry.h"
#include "XQuillonPlugin.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

// The cases fit level = top × (3^s − 1) / 2, with a top of 0.2 for luminance and 1 for
// chrominance. For example, s 0.5 gives 0.2 × 0.7320508 / 2 = 0.0732051. The conversion back must
// return s.
TEST(QuillonParameters, SliderMapsAreExponentialWithBase3)
{
	struct
	{
		float s, luminance, chrominance;
	} const cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0732051f, 0.3660254f}, {1.0f, 0.2f, 1.0f}};
	for (auto const& c : cases)
	{
		XQuillonParamRegistry registry;
		registry.SetLuminanceConvertedForDialog(c.s);
		registry.SetChrominanceConvertedForDialog(c.s);
		EXPECT_NEAR(c.luminance, registry.GetLuminance(), 1e-6f) << c.s;
		EXPECT_NEAR(c.chrominance, registry.GetChrominance(), 1e-6f) << c.s;
		EXPECT_NEAR(c.s, registry.GetLuminanceConvertedForDialog(), 1e-6f) << c.s;
		EXPECT_NEAR(c.s, registry.GetChrominanceConvertedForDialog(), 1e-6f) << c.s;
	}
}

TEST(QuillonParameters, HolderKeysAndTypes)
{
	XQuillonParamRegistry registry;
	registry.SetLuminance(0.05f);
	registry.SetChrominance(0.3f);
	boost::shared_ptr<XDataHolder> const holder = registry.GetDataHolder();
	EXPECT_EQ(0.05f, holder->GetFloat(0));
	EXPECT_EQ(0.3f, holder->GetFloat(1));
	// Rebuilds a registry from holder keys 0 (luminance) and 1 (chrominance), each read as a
	// float.
	auto const made = boost::dynamic_pointer_cast<XQuillonParamRegistry>(registry.ManufactureFromHolderSelf(*holder));
	ASSERT_TRUE(made);
	EXPECT_EQ(0.05f, made->GetLuminance());
	EXPECT_EQ(0.3f, made->GetChrominance());
	auto const clone = boost::dynamic_pointer_cast<XQuillonParamRegistry>(registry.GetClone());
	ASSERT_TRUE(clone);
	EXPECT_EQ(0.3f, clone->GetChrominance());

	XDataHolderUsingMap wrongType;
	wrongType.SetSInt32(0, 1);
	wrongType.SetFloat(1, 0.0f);
	// Both a key of the wrong type and a missing key throw, rather than falling back to a default.
	EXPECT_THROW(registry.ManufactureFromHolderSelf(wrongType), XDataHolderException);
	XDataHolderUsingMap missing;
	missing.SetFloat(0, 0.0f);
	EXPECT_THROW(registry.ManufactureFromHolderSelf(missing), XDataHolderException);
}

TEST(QuillonParameters, UnusableLevelsFromStorageCountAsZero)
{
	float const nan = std::numeric_limits<float>::quiet_NaN();
	float const infinity = std::numeric_limits<float>::infinity();
	struct
	{
		float stored, used;
	} const cases[] = {{-0.5f, 0.0f}, {nan, 0.0f}, {infinity, 0.0f}, {-infinity, 0.0f}, {7.5f, 7.5f}, {0.01f, 0.01f}};
	for (auto const& c : cases)
	{
		XDataHolderUsingMap holder;
		holder.SetFloat(0, c.stored);
		holder.SetFloat(1, c.stored);
		XQuillonParamRegistry const registry(holder);
		EXPECT_EQ(c.used, registry.GetLuminance()) << c.stored;
		EXPECT_EQ(c.used, registry.GetChrominance()) << c.stored;
		EXPECT_FALSE(std::isnan(registry.GetLuminanceConvertedForDialog())) << c.stored;
		EXPECT_FALSE(std::isnan(registry.GetChrominanceConvertedForDialog())) << c.stored;
	}
}

TEST(QuillonParameters, PluginIdentity)
{
	XQuillonPlugin const plugin;
	EXPECT_EQ(WP_FOURCC('q', 'u', 'L', '0'), plugin.GetPluginPSKey(0));
	EXPECT_EQ(WP_FOURCC('q', 'u', 'L', '1'), plugin.GetPluginPSKey(1));
	EXPECT_EQ("Quillon V2", plugin.GetProductName());
	EXPECT_EQ(WENDALE_PRODUCT_VERSION, plugin.GetVersionString());
	EXPECT_EQ(2, plugin.GetMajorVersion());
	EXPECT_FALSE(plugin.PluginIsBeta());
	std::string const about = plugin.GetAboutString();
	std::string const tail =
		"\n\nQuillon helps correct noise ('grain', or 'fuzz') in photographs. For more information, see our website.";
	// Checked first because about.size() - tail.size() is unsigned and would wrap if the string
	// were shorter than the tail.
	ASSERT_GT(about.size(), tail.size());
	EXPECT_EQ(0u, about.find("Thanks for using a Wendale product!"));
	EXPECT_EQ(about.size() - tail.size(), about.rfind(tail));
}

// The dialog's OK writes the settings file and the descriptor; the next run
// starts from the file, and a script's values override it.
TEST(QuillonParameters, SettingsFileAndDescriptor)
{
	// Gives this test's settings a folder of its own for the whole test.
	SettingsFolder settings;
	Document document = NoisyDocument(40, 30, kWPModeGrey, 0.0);
	{
		// Answers OK at once, so the stored levels are the defaults: 0 for both keys.
		ScriptedDialog dialog([](XPSPluginDialog&) { return true; });
		TestHost host(document);
		ASSERT_EQ(0, host.Run(*Quillon()));
		EXPECT_EQ("0:0\n1:0\n", settings.ReadSettings());
		ASSERT_TRUE(host.RecordedDescriptor());
		ASSERT_NE(nullptr, host.RecordedDescriptor()->Find(MakeKey("quL0")));
		EXPECT_EQ(Descriptor::Value(0.0), *host.RecordedDescriptor()->Find(MakeKey("quL0")));
		EXPECT_EQ(Descriptor::Value(0.0), *host.RecordedDescriptor()->Find(MakeKey("quL1")));
	}
	{
		// The stored chrominance of -2 is unusable, so it is read as 0. The luminance of 0.125 is
		// kept.
		std::ofstream(settings.SettingsFile()) << "0:0.125\n1:-2\n";
		float luminance = -1.0f, chrominance = -1.0f;
		ScriptedDialog dialog([&](XPSPluginDialog& d) {
			auto const& registry = dynamic_cast<XQuillonParamRegistry const&>(*d.GetParameters());
			luminance = registry.GetLuminance();
			chrominance = registry.GetChrominance();
			return false;
		});
		TestHost host(document);
		EXPECT_EQ(kWPUserCancelled, host.Run(*Quillon()));
		EXPECT_EQ(0.125f, luminance);
		EXPECT_EQ(0.0f, chrominance);
	}
	{
		float luminance = -1.0f;
		ScriptedDialog dialog([&](XPSPluginDialog& d) {
			luminance = dynamic_cast<XQuillonParamRegistry const&>(*d.GetParameters()).GetLuminance();
			return false;
		});
		HostOptions options = TestHostOptions();
		// The descriptor's 0.04 wins over the 0.125 still in the settings file.
		options.descriptor = Levels(0.04, 0.5);
		TestHost host(document, options);
		host.Run(*Quillon());
		EXPECT_EQ(0.04f, luminance);
	}
}
