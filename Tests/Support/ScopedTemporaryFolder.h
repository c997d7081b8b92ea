#pragma once

#include <stdlib.h>

#include <string>

#include <filesystem>
#include <system_error>

namespace Wendale::TestSupport
{

	// A fresh folder under the system's temporary folder, removed with everything
	// in it when the object goes.
	class ScopedTemporaryFolder
	{
	public:
		ScopedTemporaryFolder()
		{
			std::string pattern = std::filesystem::temp_directory_path().string() + "/wendale-test-XXXXXX";
			char const* made = mkdtemp(&pattern[0]);
			_path = made == nullptr ? std::string() : std::string(made);
		}
		~ScopedTemporaryFolder()
		{
			std::error_code ignored;
			if (!_path.empty())
				std::filesystem::remove_all(_path, ignored);
		}
		ScopedTemporaryFolder(ScopedTemporaryFolder const&) = delete;
		ScopedTemporaryFolder& operator=(ScopedTemporaryFolder const&) = delete;

		std::string const& GetPath() const { return _path; }

	private:
		std::string _path;
	};

}
