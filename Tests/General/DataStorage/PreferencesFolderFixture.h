#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "CoreServices.h"
#include "ScopedEnvironmentVariable.h"
#include "ScopedTemporaryFolder.h"

namespace Wendale::TestSupport
{

	// Points the user's preferences folder at a folder of a fresh temporary folder
	// that does not exist yet, as on a fresh account. The test programs' product
	// is "Testfilter V2".
	class PreferencesFolderFixture : public ::testing::Test
	{
	protected:
		PreferencesFolderFixture()
			: _preferences(_temporary.GetPath() + "/config"),
			  _variable(kPreferencesFolderVariable, _preferences.c_str())
		{
		}

		std::string const& GetPreferences() const { return _preferences; }
		std::string GetProductFolder() const { return _preferences + "/Wendale V2/Testfilter V2"; }

		static bool Exists(std::string const& path)
		{
			struct stat status;
			return stat(path.c_str(), &status) == 0;
		}

		static std::string ReadFile(std::string const& path)
		{
			std::ifstream file(path, std::ios::binary);
			std::ostringstream text;
			text << file.rdbuf();
			return text.str();
		}

		static void WriteFile(std::string const& path, std::string const& content)
		{
			std::ofstream file(path, std::ios::binary | std::ios::trunc);
			file << content;
		}

	private:
		ScopedTemporaryFolder _temporary;
		std::string _preferences;
		ScopedEnvironmentVariable _variable;
	};

}
