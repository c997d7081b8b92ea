/*
 * Builds the inputs the Quillon tests share. Quillon() gives the linked filter bundle, Levels puts
 * the two levels under the keys quL0 and quL1, and Replay adds play-without-dialog so a run
 * filters from that descriptor alone. NoisyDocument makes a seeded synthetic image. ScriptedDialog
 * answers the Grey or Colour window through a callback that is handed the plugin's dialog.
 * SettingsFolder gives the preferences variable a folder of its own, and SettingsFile and
 * ReadSettings read back what a run stored there.
 */
#include "QuillonTestSupport.h"
#include "TestHost.h"

#include "LinkedProduct.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XPSPlugin.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

using namespace Wendale::HostStandin;
using namespace Wendale::TestSupport;

namespace Wendale::TestSupport
{
	std::shared_ptr<PluginBundle> Quillon()
	{
		return Wendale::TestSupport::GetLinkedProduct(QUILLON_PROPERTIES);
	}

	Descriptor Levels(double luminance, double chrominance)
	{
		Descriptor descriptor;
		descriptor.Set(MakeKey("quL0"), luminance);
		descriptor.Set(MakeKey("quL1"), chrominance);
		return descriptor;
	}

	// Replaying needs both parts: the play mode that skips the dialog and the descriptor that
	// supplies its levels.
	HostOptions Replay(double luminance, double chrominance)
	{
		HostOptions options = TestHostOptions();
		options.playInfo = kWPPlayWithoutDialog;
		options.descriptor = Levels(luminance, chrominance);
		return options;
	}

	// Each plane gets its own pattern. Patches are 48 wide and 40 high, with values in 0.15, 0.45
	// or 0.75. For example, x 100, y 50, plane 0 gives (2 + 1 + 0) % 3 = 0, so 0.15.
	double CleanSample(int x, int y, int plane)
	{
		// Flat patches with sharp vertical and horizontal edges, and a ramp.
		double const patch = ((x / 48 + y / 40 + plane) % 3) * 0.3 + 0.15;
		double const ramp = 0.1 + 0.8 * (x % 97) / 97.0;
		// The band of rows where (y / 40) % 4 is 3, such as rows 120 to 159, holds the ramp
		// instead. The ramp rises from 0.1 and repeats every 97 columns.
		return (y / 40) % 4 == 3 ? ramp : patch;
	}

	Document NoisyDocument(int width, int height, int16_t mode, double sigma, int extraChannels, unsigned seed)
	{
		Document document(width, height, mode, extraChannels);
		std::mt19937 generator(seed);
		std::normal_distribution<double> noise(0.0, sigma);
		int const colours = document.ColourPlanes();
		double const full = document.FullScale();
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x)
				for (int k = 0; k < document.Planes(); ++k)
				{
					// Only colour planes get noise. Extra planes get a fixed pattern, so tests can
					// demand that those planes are left exactly unchanged. The generator starts
					// from seed, so equal arguments give equal documents.
					double const v = k < colours ? CleanSample(x, y, k) + noise(generator) : (x * 3 + y) % 256 / 255.0;
					// Noise can push a value outside [0, 1], so it is clamped before it is scaled
					// to the mode's full scale and rounded.
					document.Set(x, y, k, static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * full)));
				}
		return document;
	}

	ScriptedDialog::ScriptedDialog(std::function<bool(XPSPluginDialog&)> answer) : answer(std::move(answer))
	{
		// Reset to an empty folder in the destructor, so the setting lasts only as long as this
		// object.
		Windowing::SetDescriptionFolder(QUILLON_RESOURCES_DIR);
	}

	ScriptedDialog::~ScriptedDialog()
	{
		Windowing::SetDescriptionFolder("");
	}

	// Only the filter's two windows consult the callback: true presses Return, as OK does. Every
	// other window, and a false answer, gets Escape, so no window stays open.
	bool ScriptedDialog::Pump(WindowRef window)
	{
		bool const filterDialog = window->name == "Grey" || window->name == "Colour";
		if (filterDialog && answer(XPSPlugin::GetPlugin().GetPluginDialog()))
			Windowing::Input::Return(window);
		else
			Windowing::Input::Escape(window);
		return true;
	}

	SettingsFolder::SettingsFolder() : preferences("WENDALE_PREFERENCES_DIR", folder.GetPath().c_str())
	{
	}

	std::string SettingsFolder::SettingsFile() const
	{
		return folder.GetPath() + "/Wendale V2/Quillon V2/Quillon V2";
	}

	// Reads the whole settings file as text. If no file was written, the result is empty.
	std::string SettingsFolder::ReadSettings() const
	{
		std::ifstream file(SettingsFile());
		std::stringstream text;
		text << file.rdbuf();
		return text.str();
	}
}
