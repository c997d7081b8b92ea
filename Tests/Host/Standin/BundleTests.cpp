// Bundles: the layout, loading by dlopen and the property resource.
#include "PluginBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Wendale::TestSupport
{
	using namespace HostStandin;

	namespace
	{

		// Joined from the build-time TEST_BUNDLES_DIR macro. The loading test adds a trailing
		// slash to this path but still expects the library path without a doubled slash, so Load
		// has to normalise it.
		std::string const testInvertBundle = std::string(TEST_BUNDLES_DIR) + "/TestInvert.plugin";

		// Runs the action and expects it to throw std::runtime_error whose message contains reason
		// as a substring. If the action returns, a non-fatal failure names `what`. An exception of
		// any other type is not caught here and escapes to the test framework.
		template <typename Action>
		void ExpectRefusalNaming(Action action, std::string const& what, std::string const& reason)
		{
			try
			{
				action();
				// Reached only when the action returned normally. ADD_FAILURE does not stop the
				// test, so a caller's loop goes on to its remaining cases.
				ADD_FAILURE() << what << " was accepted";
			}
			catch (std::runtime_error const& error)
			{
				// A substring match, so a case can give a short fragment such as "version". The
				// full message is streamed so that a mismatch shows what was said.
				EXPECT_NE(std::string::npos, std::string(error.what()).find(reason)) << error.what();
			}
		}

		TEST(Bundle, LoadsTheLibraryAndReadsItsProperties)
		{
			// The trailing slash checks that Load accepts the folder written either way.
			auto bundle = PluginBundle::Load(testInvertBundle + "/");
			ASSERT_NE(nullptr, bundle->EntryPoint());
			// The library sits under Contents/Linux and has the bundle's name without the .plugin
			// suffix.
			EXPECT_EQ(testInvertBundle + "/Contents/Linux/TestInvert", bundle->LibraryPath());
			EXPECT_TRUE(std::filesystem::is_regular_file(bundle->ResourcesPath() + "/PluginProperties.xml"));

			PluginProperties const& properties = bundle->Properties();
			EXPECT_EQ("PluginMain", properties.entryPoint);
			EXPECT_EQ("Test Invert", properties.productName);
			// The modes keep the order in which the resource lists them, and CMYK is expected to
			// be refused by AcceptsMode.
			EXPECT_EQ((std::vector<int16_t>{1, 3, 10, 11}), properties.imageModes);
			EXPECT_FALSE(properties.AcceptsMode(kWPModeCMYK));
			ASSERT_EQ(4u, properties.parameters.size());
			// Defaults builds a descriptor from each parameter's default. Equality compares value
			// types too, so the integer default must be int32_t{64}, not 64.0, and the keys go in
			// the order the parameters are listed.
			Descriptor expected;
			expected.Set(MakeKey("tiN0"), int32_t{64});
			expected.Set(MakeKey("tiN1"), 1.0);
			expected.Set(MakeKey("tiN2"), false);
			expected.Set(MakeKey("tiN3"), std::string("invert"));
			EXPECT_EQ(expected, properties.Defaults());
			EXPECT_EQ("extra channels", properties.FindParameter("tiN2")->name);
		}

		TEST(Bundle, LoadFailuresNameTheReason)
		{
			// Removing the folder first keeps the test independent of one left by an earlier run
			// that stopped before its cleanup.
			std::filesystem::path const folder = std::filesystem::temp_directory_path() / "wendale-bundle-tests";
			std::filesystem::remove_all(folder);
			std::filesystem::path const broken = folder / "Broken.plugin";
			std::filesystem::create_directories(broken / "Contents/Resources");
			std::filesystem::create_directories(broken / "Contents/Linux");
			std::filesystem::copy_file(testInvertBundle + "/Contents/Resources/PluginProperties.xml",
									   broken / "Contents/Resources/PluginProperties.xml");
			// The properties are valid, copied from the real bundle, but the library is plain
			// text, so only the loading step can fail and the reason must be "cannot load".
			std::ofstream(broken / "Contents/Linux/Broken") << "not a shared library";

			struct Case
			{
				std::string path;
				std::string reason;
			} const cases[] = {
				{(folder / "NoSuffix").string(), "is not a bundle"},
				{(folder / "Missing.plugin").string(), "cannot read"},
				{broken.string(), "cannot load"},
			};
			// Each path is refused for a different reason: no .plugin suffix, a bundle folder that
			// does not exist, and a library that will not load.
			for (Case const& c : cases)
				ExpectRefusalNaming([&] { PluginBundle::Load(c.path); }, c.path, c.reason);
			std::filesystem::remove_all(folder);
		}

		TEST(PluginPropertiesResource, MalformedResourcesAreRefusedWithTheReason)
		{
			// Wraps a body in a well-formed header and a version-1 root, so each case below breaks
			// exactly one rule.
			auto const resource = [](std::string const& body) {
				return "<?xml version=\"1.0\"?><PluginProperties version=\"1\">" + body + "</PluginProperties>";
			};
			// The smallest accepted body: a product name and image modes. Parameters are optional,
			// as the minimal parse after the loop shows.
			std::string const base = "<ProductName>P</ProductName><ImageModes>1 3</ImageModes>";
			struct Case
			{
				std::string xml;
				std::string reason;
			} const cases[] = {
				{"<PluginProperties", "not XML"},
				{"<?xml version=\"1.0\"?><Other version=\"1\"/>", "root element"},
				{"<?xml version=\"1.0\"?><PluginProperties version=\"2\"/>", "version"},
				{resource("<ImageModes>1</ImageModes>"), "no product name"},
				{resource("<ProductName>P</ProductName>"), "no image modes"},
				{resource("<ProductName>P</ProductName><ImageModes>1 7</ImageModes>"), "\"7\" is not an image mode"},
				{resource(base + "<Parameter key=\"abc\" type=\"integer\" default=\"1\"/>"), "four characters"},
				{resource(base + "<Parameter key=\"abcd\" type=\"colour\" default=\"1\"/>"), "unknown value type"},
				{resource(base + "<Parameter key=\"abcd\" type=\"integer\" default=\"1.5\"/>"), "not a 32-bit integer"},
				{resource(base + "<Parameter key=\"abcd\" type=\"boolean\" default=\"yes\"/>"), "not true or false"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\"/>"), "needs the attributes"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\"/>"
								 "<Parameter key=\"abcd\" type=\"float\" default=\"2\"/>"),
				 "listed twice"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\" name=\"Amount\"/>"
								 "<Parameter key=\"abce\" type=\"float\" default=\"2\" name=\"amount\"/>"),
				 "the name \"amount\" is taken"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\" used=\"no\"/>"), "used is"},
				{resource(base + "<Parameter key=\"abcd\" type=\"integer\" default=\"1\" none-below=\"3\"/>"),
				 "only float parameters have none-below"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\" dialog-scale=\"100\"/>"),
				 "needs a dialog label"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\" dialog=\"A\" "
								 "dialog-scale=\"exponential 4\"/>"),
				 "needs a float parameter with a range"},
				{resource(base + "<Parameter key=\"abcd\" type=\"float\" default=\"1\" dialog=\"A\" "
								 "dialog-scale=\"1\"/>"),
				 "is not a dialog scale"},
			};
			// Among these cases, "Amount" and "amount" clash, which shows that parameter names are
			// compared without regard to case.
			for (Case const& c : cases)
				ExpectRefusalNaming([&] { PluginProperties::Parse(c.xml); }, c.xml, c.reason);
			// The resource names no entry point, yet "PluginMain" is filled in.
			PluginProperties const minimal = PluginProperties::Parse(resource(base));
			EXPECT_EQ("PluginMain", minimal.entryPoint);
			EXPECT_TRUE(minimal.parameters.empty());
		}

		TEST(PluginPropertiesResource, ParameterValuesAreTypedStrictly)
		{
			// Built directly, without a resource, to test value parsing on its own. Failures here
			// throw std::invalid_argument, not the std::runtime_error that Parse reports.
			ScriptingParameter const integer{"abcd", kWPDescriptorInteger, int32_t{0}, "", {}, {}};
			ScriptingParameter const real{"abcd", kWPDescriptorFloat, 0.0, "", {}, {}};
			EXPECT_EQ(Descriptor::Value(int32_t{-7}), integer.ParseValue("-7"));
			EXPECT_EQ(Descriptor::Value(3.5), real.ParseValue("3.5"));
			// The cases are empty text, a fraction, trailing characters, and 4294967296 (2^32),
			// which is beyond a 32-bit integer.
			for (char const* text : {"", "3.5", "7x", "4294967296"})
				EXPECT_THROW(integer.ParseValue(text), std::invalid_argument) << text;
			// "1e999" overflows a double, and "nan" is refused even though it can be parsed.
			for (char const* text : {"", "abc", "1e999", "nan"})
				EXPECT_THROW(real.ParseValue(text), std::invalid_argument) << text;
		}

	} // namespace
} // namespace Wendale::TestSupport
