// Running the noise filter through its entry point with the host stand-in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostStandin.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "XPSPluginDialog.h"

namespace Wendale::TestSupport
{
	std::shared_ptr<Wendale::HostStandin::PluginBundle> Quillon();

	Wendale::HostStandin::Descriptor Levels(double luminance, double chrominance);
	// A replay of the levels without the dialog.
	Wendale::HostStandin::HostOptions Replay(double luminance, double chrominance);

	// A document of smooth areas, steps and a ramp, plus seeded Gaussian noise
	// of the given standard deviation (in units of full scale) on every colour
	// plane; extra planes hold a pattern of their own.
	Wendale::HostStandin::Document NoisyDocument(int width, int height, int16_t mode, double sigma,
												 int extraChannels = 0, unsigned seed = 1);
	// The noise-free image under NoisyDocument, as floats of full scale 1.0, one
	// value per pixel and colour plane.
	double CleanSample(int x, int y, int plane);

	// Answers the filter dialog, once its window shows, by running a function
	// with it (the function may compute previews through the dialog's
	// algorithm) and then OK (true) or Cancel (false). Other windows are closed.
	struct ScriptedDialog : Windowing::ScriptedBackend
	{
		explicit ScriptedDialog(std::function<bool(XPSPluginDialog&)> answer);
		~ScriptedDialog() override;
		bool Pump(WindowRef window) override;

		std::function<bool(XPSPluginDialog&)> answer;
	};

	// The settings folder of a test: a fresh temporary preferences folder.
	struct SettingsFolder
	{
		SettingsFolder();
		std::string SettingsFile() const;
		std::string ReadSettings() const;

		ScopedTemporaryFolder folder;
		ScopedEnvironmentVariable preferences;
	};
}
