#pragma once

// A product's filter dialog run by the host stand-in over the scripted
// windowing backend, the product linked into the test and its window
// descriptions read from the built bundle. The steps act in the dialog's
// modal loop.
//
// One settings folder serves the whole program and is emptied for each test:
// the window-size store finds its file once per process.
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "HostStandin.h"
#include "LinkedProduct.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"
#include "TestHost.h"
#include "WindowingCore.h"

namespace Wendale::TestSupport
{

	class ProductDialogRun : public ::testing::Test
	{
	protected:
		// The product's name (its settings folder), its properties file and the
		// built bundle's resources folder. Without scripted, the installed backend
		// (the on-screen one) serves the run and Run's steps must be empty.
		ProductDialogRun(std::string product, std::string properties, std::string resources, bool scripted = true)
			: _product(std::move(product)), _properties(std::move(properties)), _settings(Settings()),
			  _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str()),
			  _backend(scripted ? new Windowing::ScriptedBackend : nullptr)
		{
			std::filesystem::remove_all(SettingsFolder());
			Windowing::SetDescriptionFolder(resources);
		}
		~ProductDialogRun() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		short Run(Wendale::HostStandin::Document& document, std::deque<Windowing::ScriptedBackend::Step> steps)
		{
			_host.reset();
			_host = std::make_unique<Wendale::TestSupport::TestHost>(document);
			if (_backend)
				_backend->Script(std::move(steps));
			short const result = _host->Run(*Wendale::TestSupport::GetLinkedProduct(_properties));
			EXPECT_TRUE(_host->Problems().empty()) << ::testing::PrintToString(_host->Problems());
			EXPECT_EQ(0u, _backend ? _backend->StepsLeft() : steps.size());
			return result;
		}

		// The run's recorded descriptor replayed without the dialog on a copy of
		// the input; the host of the dialog's run is released first.
		Wendale::HostStandin::Document Replayed(Wendale::HostStandin::Document input)
		{
			Wendale::HostStandin::HostOptions options = Wendale::TestSupport::TestHostOptions();
			options.playInfo = kWPPlayWithoutDialog;
			options.descriptor = *_host->RecordedDescriptor();
			_host.reset();
			Wendale::TestSupport::TestHost replay(input, options);
			EXPECT_EQ(kWPNoError, replay.Run(*Wendale::TestSupport::GetLinkedProduct(_properties)));
			return input;
		}

		// Whether the work computed a preview: each takes buffers from the host.
		bool Computes(std::function<void()> const& work) const
		{
			int const before = _host->Buffers().allocations;
			work();
			return _host->Buffers().allocations > before;
		}

		void StoreSettings(std::string const& text) const
		{
			std::filesystem::create_directories(SettingsFolder());
			std::ofstream(SettingsFile()) << text;
		}
		std::string ReadSettings() const
		{
			std::ifstream file(SettingsFile());
			std::stringstream text;
			text << file.rdbuf();
			return text.str();
		}

		std::string SettingsFolder() const { return _settings.GetPath() + "/Wendale V2/" + _product; }
		std::string SettingsFile() const { return SettingsFolder() + "/" + _product; }
		bool WindowSizeSaved() const { return std::ifstream(SettingsFile() + " WindowSize").good(); }

		static ScopedTemporaryFolder& Settings()
		{
			static ScopedTemporaryFolder folder;
			return folder;
		}

		std::string _product;
		std::string _properties;
		ScopedTemporaryFolder& _settings;
		ScopedEnvironmentVariable _preferences;
		std::unique_ptr<Windowing::ScriptedBackend> _backend;
		std::unique_ptr<Wendale::TestSupport::TestHost> _host;
	};

}
