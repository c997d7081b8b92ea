// Whole runs of Orvane: through the host stand-in (modes, selection, previews,
// tile borders, cancel, stored parameters) and through the host program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "ChildProcess.h"
#include "HostStandin.h"
#include "ImageFile.h"
#include "LinkedProduct.h"
#include "ReplayOptions.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XException.h"
#include "XOrvaneParameters.h"
#include "XPSPixelBuffer.h"
#include "XPSPlugin.h"
#include "XPSPluginDialog.h"
#include "XPelmoraAlgorithm.h"

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace
{
	// Returns the Orvane bundle linked into this test, found by its properties file.
	std::shared_ptr<PluginBundle> Orvane()
	{
		return Wendale::TestSupport::GetLinkedProduct(ORVANE_PROPERTIES);
	}

	// A scene of a dark left part and a bright right part, both with fine
	// texture and some colour; the extra channel (alpha) is a ramp.
	Document Scene(int width, int height, int16_t mode, int extraChannels = 0)
	{
		Document document(width, height, mode, extraChannels);
		double const full = document.FullScale();
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
			{
				// The left half is dark (0.08) and the right half bright (0.75). The texture adds
				// up to 0.04, in a pattern that repeats every 11 steps of x * 7 + y * 13. Each
				// further colour plane is 10% dimmer, so the channels differ, and the largest
				// value, 0.79, stays below full scale.
				double const base = x < width / 2 ? 0.08 : 0.75;
				double const texture = 0.04 * (((x * 7 + y * 13) % 11) / 10.0);
				for (int k = 0; k < document.ColourPlanes(); ++k)
					document.Set(x, y, k, unsigned(full * (base * (1.0 - 0.1 * k) + texture)));
				// Extra planes hold a diagonal ramp, (x + y) % 100 over 100, which the tests
				// expect the filter to leave untouched.
				for (int k = document.ColourPlanes(); k < document.Planes(); ++k)
					document.Set(x, y, k, unsigned(full * ((x + y) % 100) / 100.0));
			}
		return document;
	}

	// Mean luminance (in 0..1) over columns [x0, x1) of all rows.
	double MeanLuminance(Document const& document, int x0, int x1)
	{
		// These are the weights for red, green and blue; a one-plane document uses its single
		// plane as it is.
		double const weights[] = {0.299148, 0.586656, 0.114072};
		double sum = 0.0;
		for (int y = 0; y < document.Height(); ++y)
			for (int x = x0; x < x1; ++x)
				if (document.ColourPlanes() == 1)
					sum += document.Get(x, y, 0);
				else
					for (int k = 0; k < 3; ++k)
						sum += weights[k] * document.Get(x, y, k);
		// Divides by full scale and by the pixel count, (x1 - x0) columns times every row, so the
		// result lies in 0..1.
		return sum / document.FullScale() / (double(x1 - x0) * document.Height());
	}

	// Largest and mean absolute difference of the colour samples.
	std::pair<unsigned, double> Difference(Document const& a, Document const& b)
	{
		unsigned largest = 0;
		double sum = 0.0;
		for (int y = 0; y < a.Height(); ++y)
			for (int x = 0; x < a.Width(); ++x)
				for (int k = 0; k < a.ColourPlanes(); ++k)
				{
					// Only colour planes are compared, over a's size. The mean is taken over every
					// compared sample.
					unsigned const d = unsigned(std::abs(int(a.Get(x, y, k)) - int(b.Get(x, y, k))));
					largest = std::max(largest, d);
					sum += d;
				}
		return {largest, sum / (double(a.Width()) * a.Height() * a.ColourPlanes())};
	}

	// Builds a replay descriptor that sets all four scripting keys; shadow and auto contrast
	// default to 0.5 and false.
	Descriptor Parameters(double sigma, double amount, double shadow = 0.5, bool autoContrast = false)
	{
		Descriptor descriptor;
		descriptor.Set(MakeKey("peL0"), sigma);
		descriptor.Set(MakeKey("peL1"), amount);
		descriptor.Set(MakeKey("peL2"), shadow);
		descriptor.Set(MakeKey("peL3"), autoContrast);
		return descriptor;
	}

	// Drives the dialog: runs what the test asks with the dialog's algorithm
	// and parameters (while the host serves the input), then answers OK. Any
	// other window or alert (an error report, a message) is recorded and closed
	// over the scripted windowing backend.
	struct ScriptedDialog : Windowing::ScriptedBackend
	{
		// Points the windowing layer at Orvane's window descriptions for the run; the destructor
		// clears the folder again.
		explicit ScriptedDialog(std::function<void(XPSPluginDialog&)> action) : action(std::move(action))
		{
			Windowing::SetDescriptionFolder(ORVANE_RESOURCES_DIR);
		}
		~ScriptedDialog() override { Windowing::SetDescriptionFolder(""); }
		bool Pump(WindowRef window) override
		{
			// Orvane's own window gets the test's action and is then answered with OK (Return).
			// Any other window, such as an error report, is recorded and closed with Escape.
			if (window->name == "Orvane V2")
			{
				action(XPSPlugin::GetPlugin().GetPluginDialog());
				Windowing::Input::Return(window);
				return true;
			}
			reports.push_back(window->name);
			Windowing::Input::Escape(window);
			return true;
		}
		DialogItemIndex RunAlert(Windowing::Alert const& alert) override
		{
			// Alerts are recorded and answered with their default button, so a test expecting no
			// problem checks that reports stayed empty.
			reports.push_back(alert.message);
			return alert.defaultButton;
		}
		// What to do inside the dialog before it is answered with OK.
		std::function<void(XPSPluginDialog&)> action;
		// Names of other windows and texts of alerts, in the order they were seen.
		std::vector<std::string> reports;
	};

	// The pixels of a pixel map as a document of the same size and mode.
	Document ToDocument(XPSPixelMap const& map, int16_t mode)
	{
		XMathRectInt<2, int> const bounds = map.GetBounds();
		Document document(bounds.GetExtents()[0], bounds.GetExtents()[1], mode);
		// Samples are read from the 8-bit raster at the map's own offset, so a map of a
		// sub-rectangle becomes a document of that size starting at 0, 0.
		XRasterSpace<3, unsigned char> const samples = map.GetRasterSpace8();
		for (int y = 0; y < document.Height(); ++y)
			for (int x = 0; x < document.Width(); ++x)
				for (int k = 0; k < document.Planes(); ++k)
					document.Set(x, y, k, samples[MakeVector(x + bounds.GetLeft()[0], y + bounds.GetLeft()[1], k)]);
		return document;
	}

	class OrvaneRun : public ::testing::Test
	{
	protected:
		// Points the preferences variable at a fresh temporary folder, so one test's stored
		// settings are never seen by another.
		OrvaneRun() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str()) {}
		// Returns the whole text of the settings file, from the place where runs with these
		// preferences store it.
		std::string ReadSettings() const
		{
			std::ifstream file(_settings.GetPath() + "/Wendale V2/Orvane V2/Orvane V2");
			std::stringstream text;
			text << file.rdbuf();
			return text.str();
		}

		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
	};
}

TEST_F(OrvaneRun, ShadowsAreLiftedAndHighlightsKeptInEveryMode)
{
	struct
	{
		char const* name;
		int16_t mode;
		int extraChannels;
	} const modes[] = {{"8-bit RGB", kWPModeRGB, 0}, {"16-bit grey", kWPModeGrey16, 0}, {"RGBA", kWPModeRGB, 1}};
	for (auto const& m : modes)
	{
		Document document = Scene(700, 460, m.mode, m.extraChannels);
		Document const original = document;
		// An empty descriptor is replayed, so the filter runs on its defaults without showing the
		// dialog.
		TestHost host(document, ReplayOptions(Descriptor()));
		ASSERT_EQ(kWPNoError, host.Run(*Orvane())) << m.name;
		// 700 needs three tiles of 332 across and 460 needs two down, hence six commits.
		EXPECT_TRUE(host.Problems().empty()) << m.name;
		// Tiles of 332 over 700 x 460.
		EXPECT_EQ(6u, host.Commits().size()) << m.name;

		// Away from the edge between the parts, where the filter spreads light.
		double const darkBefore = MeanLuminance(original, 20, 250);
		double const darkAfter = MeanLuminance(document, 20, 250);
		double const brightBefore = MeanLuminance(original, 450, 680);
		double const brightAfter = MeanLuminance(document, 450, 680);
		// The dark part must brighten by more than half again, while the bright part may move by
		// at most 15% of its mean.
		EXPECT_GT(darkAfter, 1.5 * darkBefore) << m.name << ": " << darkBefore << " -> " << darkAfter;
		// The dark part doubles (0.09 to 0.19); the bright part rises by about the
		// power 1 - amount of its level (0.71 to 0.79).
		EXPECT_NEAR(brightBefore, brightAfter, 0.15 * brightBefore) << m.name;

		for (int y = 0; y < 460; y += 7)
			for (int x = 0; x < 700; x += 5)
			{
				// Every fifth column of every seventh row is checked. Extra planes must come back
				// unchanged, and in colour, red minus blue must stay within one step of its value
				// before.
				for (int k = document.ColourPlanes(); k < document.Planes(); ++k)
					ASSERT_EQ(original.Get(x, y, k), document.Get(x, y, k)) << m.name << ": alpha";
				// Colour pixels keep their channel differences (the scene never clips).
				if (document.ColourPlanes() == 3)
				{
					ASSERT_NEAR(int(original.Get(x, y, 0)) - int(original.Get(x, y, 2)),
								int(document.Get(x, y, 0)) - int(document.Get(x, y, 2)), 1)
						<< m.name << " at " << x << ", " << y;
				}
			}
	}
}

TEST_F(OrvaneRun, AmountZeroGivesTheInputBackExactly)
{
	// Amount 0 must leave every sample exactly as it was, at 8 and 16 bits, in grey and in RGB.
	for (int16_t mode : {kWPModeGrey, kWPModeRGB, kWPModeGrey16, kWPModeRGB16})
	{
		Document document = Scene(300, 200, mode);
		Document const original = document;
		TestHost host(document, ReplayOptions(Parameters(60.0, 0.0)));
		ASSERT_EQ(kWPNoError, host.Run(*Orvane())) << mode;
		EXPECT_TRUE(document.SamePixelsAs(original)) << mode << ": " << Difference(document, original).first;
	}
}

// At the defaults black becomes (1e-6)^0.7 = 6.3e-5: below half a step at 8 bits,
// two steps of 32768 at 16 bits. White stays 1.
TEST_F(OrvaneRun, BlackStaysBlackAndWhiteStaysWhite)
{
	for (int16_t mode : {kWPModeGrey, kWPModeRGB16})
		for (bool white : {false, true})
		{
			Document document(300, 200, mode);
			unsigned const value = white ? document.FullScale() : 0u;
			for (int y = 0; y < 200; ++y)
				for (int x = 0; x < 300; ++x)
					for (int k = 0; k < document.Planes(); ++k)
						document.Set(x, y, k, value);
			Document const original = document;
			TestHost host(document, ReplayOptions(Descriptor()));
			ASSERT_EQ(kWPNoError, host.Run(*Orvane())) << mode;
			// Only black at 16 bits moves, by two steps in every sample, so both the largest and
			// the mean difference are 2. At 8 bits, and for white, nothing moves.
			unsigned const steps = mode == kWPModeRGB16 && !white ? 2u : 0u;
			EXPECT_EQ(std::make_pair(steps, double(steps)), Difference(document, original))
				<< mode << (white ? " white" : " black");
		}
}

TEST_F(OrvaneRun, ShadowAndAutoContrastChangeNoPixel)
{
	// The two runs differ only in shadow (0.5 against 0.9) and auto contrast, and their pixels
	// must be identical.
	Document plain = Scene(200, 120, kWPModeRGB);
	Document changed = plain;
	TestHost(plain, ReplayOptions(Parameters(30.0, 0.6))).Run(*Orvane());
	TestHost(changed, ReplayOptions(Parameters(30.0, 0.6, 0.9, true))).Run(*Orvane());
	EXPECT_TRUE(plain.SamePixelsAs(changed));
}

TEST_F(OrvaneRun, ASoftSelectionBlendsTheResult)
{
	Document full = Scene(400, 100, kWPModeRGB);
	Document const original = full;
	// A full run with no selection gives the result that the selected run is compared with.
	TestHost(full, ReplayOptions(Descriptor())).Run(*Orvane());

	Document document = original;
	// The mask is 0 left of x = 100 and 255 from x = 300, rising linearly in between; at x = 200,
	// (200 - 100) * 255 / 200 = 127.
	std::vector<uint8_t> mask(400 * 100);
	for (int y = 0; y < 100; ++y)
		for (int x = 0; x < 400; ++x)
			mask[std::size_t(y * 400 + x)] = uint8_t(x < 100 ? 0 : x < 300 ? (x - 100) * 255 / 200 : 255);
	document.SetSelection(mask);
	TestHost host(document, ReplayOptions(Descriptor()));
	ASSERT_EQ(kWPNoError, host.Run(*Orvane()));
	for (int y = 0; y < 100; y += 3)
		for (int x = 0; x < 400; x += 3)
			for (int k = 0; k < 3; ++k)
			{
				int const before = int(original.Get(x, y, k));
				int const after = int(full.Get(x, y, k));
				int const got = int(document.Get(x, y, k));
				// Unselected pixels are untouched, and fully selected ones match the full run
				// within 2. In between, each sample must lie between the original and the full
				// result, with 2 to spare.
				if (x < 100)
				{
					ASSERT_EQ(before, got) << x << ", " << y;
				}
				else if (x >= 300)
				{
					// The selection's tiles start elsewhere: equal up to the context.
					ASSERT_NEAR(after, got, 2) << x << ", " << y;
				}
				else
				{
					ASSERT_TRUE(got >= std::min(before, after) - 2 && got <= std::max(before, after) + 2)
						<< x << ", " << y << ": " << before << " " << got << " " << after;
				}
			}
}

// A preview larger than a block is processed in tiles like the result; small
// tiles, each in its own block, give the same picture: no seams at tile borders.
TEST_F(OrvaneRun, PreviewsOfAnySizeAndSmallTilesMatchTheResult)
{
	int const width = 700, height = 560;
	Document document = Scene(width, height, kWPModeRGB);
	std::unique_ptr<Document> preview, smallTiles;
	ScriptedDialog dialog([&](XPSPluginDialog& d) {
		// Works directly on the dialog's algorithm and parameters. These are the defaults, since
		// the preferences folder is fresh and the dialog is answered unchanged.
		XPelmoraAlgorithm const& algorithm = dynamic_cast<XPelmoraAlgorithm const&>(*d.GetAlgorithm());
		XSelfDescriber const& parameters = *d.GetParameters();
		XMathRectInt<2, int> const image(MakeVector(width, height));
		XPSLockedPixelBuffer buffer(image, kWPModeRGB);
		XPSPixelMap map = buffer.GetPixelMap();

		// Level 1, above full size, is refused with an assertion exception.
		EXPECT_THROW(algorithm.ProcessInToDstSelf(map, 1, parameters, true), XAssertionFailedException);

		XPSLockedPixelBuffer halfBuffer(XMathRectInt<2, int>(MakeVector(350, 280)), kWPModeRGB);
		XPSPixelMap half = halfBuffer.GetPixelMap();
		// At level -1 the filter runs with sigma halved to 30, and keeps that as its previous
		// sigma.
		algorithm.ProcessInToDstWithMasking(half, -1, parameters, true);
		EXPECT_EQ(30.0f, algorithm.GetFilter().GetPreviousSigmaValue());
		// An empty area at level 0 leaves the filter as it was.
		XPSPixelMap empty = map.GetIntersection(XMathRect<2, int>(MakeVector(5, 5), MakeVector(5, 9)));
		algorithm.ProcessInToDstSelf(empty, 0, parameters, true);
		EXPECT_EQ(30.0f, algorithm.GetFilter().GetPreviousSigmaValue());

		// Level 0 over the whole image uses the full sigma, 60. This gives the preview that must
		// equal the host's result.
		algorithm.ProcessInToDstWithMasking(map, 0, parameters, true);
		EXPECT_EQ(60.0f, algorithm.GetFilter().GetPreviousSigmaValue());
		preview.reset(new Document(ToDocument(map, kWPModeRGB)));

		// The same map is then processed again in 100 x 100 tiles, seven across and six down, each
		// tile on its own.
		for (int y = 0; y < height; y += 100)
			for (int x = 0; x < width; x += 100)
			{
				XPSPixelMap tile =
					map.GetIntersection(XMathRect<2, int>(MakeVector(x, y), MakeVector(x + 100, y + 100)));
				algorithm.ProcessInToDstSelf(tile, 0, parameters, true);
			}
		smallTiles.reset(new Document(ToDocument(map, kWPModeRGB)));
	});
	TestHost host(document);
	ASSERT_EQ(kWPNoError, host.Run(*Orvane()));
	ASSERT_TRUE(preview && smallTiles);
	// The preview must match the filtered document exactly. The separately processed tiles may
	// differ by at most 3 in any sample and by 0.2 on average.
	EXPECT_TRUE(preview->SamePixelsAs(document)) << Difference(*preview, document).first;
	std::pair<unsigned, double> const seams = Difference(*smallTiles, document);
	EXPECT_LE(seams.first, 3u);
	EXPECT_LT(seams.second, 0.2);
	EXPECT_TRUE(dialog.reports.empty());
}

TEST_F(OrvaneRun, CancelAfterTwoTilesKeepsTwoTiles)
{
	Document document = Scene(700, 460, kWPModeGrey);
	TestHost host(document, ReplayOptions(Descriptor()));
	// The host cancels after the second progress report. The run then ends as a reported error,
	// and only the two tiles already done are committed.
	host.AbortAfterProgressReports(2);
	EXPECT_EQ(kWPErrorReported, host.Run(*Orvane()));
	EXPECT_EQ(2u, host.Commits().size());
}

TEST_F(OrvaneRun, OKStoresTheParametersInTheSettingsFileAndTheDescriptor)
{
	// The dialog is answered with OK at once, so the values stored are the defaults.
	ScriptedDialog dialog([](XPSPluginDialog&) {});
	{
		Document document = Scene(64, 64, kWPModeGrey);
		TestHost host(document);
		ASSERT_EQ(kWPNoError, host.Run(*Orvane()));
		EXPECT_EQ("0:60\n1:0.3\n2:0.5\n3:0\n", ReadSettings());
		ASSERT_TRUE(host.RecordedDescriptor().has_value());
		EXPECT_EQ(Parameters(60.0f, 0.3f, 0.5f, false), *host.RecordedDescriptor());
	}

	// Out-of-range values from the settings file are brought into range.
	{
		// Sigma 500 and amount -2 are out of range and key 3 is set, so the next run's descriptor
		// shows 100, 0 and auto contrast on.
		std::ofstream(_settings.GetPath() + "/Wendale V2/Orvane V2/Orvane V2") << "0:500\n1:-2\n2:0.5\n3:1\n";
	}
	Document second = Scene(64, 64, kWPModeGrey);
	TestHost again(second);
	ASSERT_EQ(kWPNoError, again.Run(*Orvane()));
	EXPECT_EQ(Parameters(100.0f, 0.0f, 0.5f, true), *again.RecordedDescriptor());
	// No error window or alert was shown in either run.
	EXPECT_TRUE(dialog.reports.empty());
}

namespace
{
	// Runs the host program with Orvane installed; answers its exit status and output.
	int RunFilterHost(std::vector<std::string> arguments, std::string const& preferences, std::string* output = nullptr)
	{
		// The program's path goes first. The environment gives it the bundle folder to load
		// plug-ins from and the test's own preferences folder.
		arguments.insert(arguments.begin(), FILTERHOST_PATH);
		Wendale::TestSupport::ProgramResult const run = Wendale::TestSupport::RunProgram(
			{arguments,
			 {std::string("WENDALE_PLUGIN_PATH=") + ORVANE_BUNDLES_DIR, "WENDALE_PREFERENCES_DIR=" + preferences},
			 true});
		// Standard output and error are joined, so a failing check can print both.
		if (output)
			*output = run.out + run.err;
		return run.status;
	}
}

TEST_F(OrvaneRun, TheHostProgramListsAndRunsTheBundle)
{
	std::string listing;
	// The listing must name the product and each of its four scripting keys.
	ASSERT_EQ(0, RunFilterHost({"list"}, _settings.GetPath(), &listing)) << listing;
	EXPECT_NE(std::string::npos, listing.find("Orvane V2")) << listing;
	for (char const* key : {"peL0", "peL1", "peL2", "peL3"})
		EXPECT_NE(std::string::npos, listing.find(key)) << key << "\n" << listing;

	Wendale::ImageIO::HostImage image(300, 200, 1, 16);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 300; ++x)
			image.Samples16()[y * 300 + x] = uint16_t(x < 150 ? 3000 + (x * 31 + y * 17) % 900 : 50000);
	std::string const in = _settings.GetPath() + "/in.tif";
	std::string const out = _settings.GetPath() + "/out.tif";
	Wendale::ImageIO::WriteImageFile(image, in);
	std::string log;
	// The run sets sigma to 40 and amount to 0.5 by their scripting keys.
	ASSERT_EQ(0, RunFilterHost({"run", "Orvane V2", in, out, "peL0=40", "peL1=0.5"}, _settings.GetPath(), &log)) << log;
	Wendale::ImageIO::HostImage const result = Wendale::ImageIO::ReadImageFile(out);
	ASSERT_EQ(16, result.BitDepth());
	double darkBefore = 0.0, darkAfter = 0.0;
	for (int y = 0; y < 200; ++y)
		for (int x = 20; x < 120; ++x)
		{
			darkBefore += image.Samples16()[y * 300 + x];
			darkAfter += result.Samples16()[y * 300 + x];
		}
	// Summed over columns 20 to 119 of every row, the dark part must brighten by more than half
	// again.
	EXPECT_GT(darkAfter, 1.5 * darkBefore);
}
