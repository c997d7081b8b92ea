// A scripted windowing session for runs of a filter dialog with the camera
// form: the window descriptions of the product's resources, the camera list and
// the last-used camera read afresh before and after, and toolbox misuse failing
// the test. Runs of the product with its dialog in the host stand-in, the steps
// acting in the dialog's modal loop, keep what OK recorded.
//
// One session at a time: the window's name is the process's while it lives.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "EXIFBlockBuilder.h"
#include "HostStandin.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"
#include "WindowingInput.h"
#include "XKnownCameraCollection.h"
#include "XPhotoshopPluginsStorageForLastUsedCamera.h"

namespace Wendale::TestSupport
{

	class CameraDialogSession
	{
	public:
		CameraDialogSession(std::string const& resources, std::string const& window)
		{
			WindowName() = window;
			Windowing::SetDescriptionFolder(resources);
			ForgetCameras();
		}
		~CameraDialogSession()
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
			ForgetCameras();
		}
		CameraDialogSession(CameraDialogSession const&) = delete;
		CameraDialogSession& operator=(CameraDialogSession const&) = delete;

		// The next use reads the camera list and the last-used camera again.
		static void ForgetCameras()
		{
			XPhotoshopPluginsStorageForLastUsedCamera::ForgetInstance();
			XKnownCameraCollection::ForgetInstance();
		}

		// EXIF of f/5.6 and 5 micrometre pixels: the camera model is on.
		static std::vector<std::uint8_t> CameraEXIF()
		{
			EXIFBlockBuilder block(false);
			block.AddText(kIFD0, 271, "Testmaker").AddText(kIFD0, 272, "Model 7");
			block.Add(kIFDExif, 33437, kTIFFRational, {56, 10});
			block.Add(kIFDExif, 41486, kTIFFRational, {2000, 1});
			block.Add(kIFDExif, 41488, kTIFFShort, {3});
			return block.Build();
		}

		// The dialog's window and its controls.
		static WindowRef Window() { return Windowing::FindWindow(WindowName()); }
		static ControlRef Control(int id) { return Windowing::FindControl(Window(), id); }
		static bool Enabled(int id) { return Control(id)->active; }
		static SInt32 Value(int id) { return Control(id)->value; }
		static std::string Text(int id) { return Control(id)->text; }
		static void OK() { Windowing::Input::Return(Window()); }
		static void Cancel() { Windowing::Input::Escape(Window()); }

		// Runs the product with its dialog over the document; a descriptor in the
		// options is what the dialog opens on. The steps may watch the host; the
		// last one ends the dialog. Answers the run's result.
		short RunDialog(Wendale::HostStandin::PluginBundle const& product, Wendale::HostStandin::Document& document,
						std::deque<Windowing::ScriptedBackend::Step> steps,
						Wendale::HostStandin::HostOptions options = Wendale::TestSupport::TestHostOptions())
		{
			backend.Script(std::move(steps));
			options.playInfo = kWPPlayWithDialog;
			host = std::make_unique<Wendale::TestSupport::TestHost>(document, options);
			short const result = host->Run(product);
			EXPECT_EQ(0u, backend.StepsLeft());
			EXPECT_TRUE(host->Problems().empty()) << ::testing::PrintToString(host->Problems());
			recorded = host->RecordedDescriptor();
			host.reset();
			return result;
		}

		// The number the last run recorded under the key; -1 when it recorded none.
		double Recorded(char const* key) const
		{
			Wendale::HostStandin::Descriptor::Value const* const value =
				recorded ? recorded->Find(Wendale::HostStandin::MakeKey(key)) : nullptr;
			if (value != nullptr && std::holds_alternative<double>(*value))
				return std::get<double>(*value);
			if (value != nullptr && std::holds_alternative<int32_t>(*value))
				return std::get<int32_t>(*value);
			return -1.0;
		}

		Windowing::ScriptedBackend backend;
		// The host of the run in progress.
		std::unique_ptr<Wendale::TestSupport::TestHost> host;
		std::optional<Wendale::HostStandin::Descriptor> recorded;

	private:
		static std::string& WindowName()
		{
			static std::string name;
			return name;
		}
	};

}
