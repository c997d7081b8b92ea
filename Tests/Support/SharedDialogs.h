// The dialogs every bundle shares (the about box, the error report) run as
// windows over the scripted windowing backend with the shared descriptions
// (GENERAL_DESCRIPTIONS_DIR), with a folder of their own for settings; no
// window may break the description's rules.
#pragma once

#include <gtest/gtest.h>

#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"
#include "ScriptedBackend.h"

namespace Wendale::TestSupport
{

	class SharedDialogs : public ::testing::Test
	{
	protected:
		SharedDialogs() : _preferences("WENDALE_PREFERENCES_DIR", _settings.GetPath().c_str())
		{
			Windowing::SetDescriptionFolder(GENERAL_DESCRIPTIONS_DIR);
		}
		~SharedDialogs() override
		{
			EXPECT_TRUE(Windowing::Violations().empty()) << ::testing::PrintToString(Windowing::Violations());
			Windowing::SetDescriptionFolder("");
		}

		static OSType Code(char const (&code)[5]) { return MakeFourCharCode(code); }
		static WindowRef Window(char const* name) { return Windowing::FindWindow(name); }
		static ControlRef Control(char const* window, int id)
		{
			return Windowing::FindControl(Windowing::FindWindow(window), id);
		}

		Windowing::ScriptedBackend _backend;
		ScopedTemporaryFolder _settings;
		ScopedEnvironmentVariable _preferences;
	};

}
