// The two parts of a file's path: the folder it is in and its name there.
#pragma once

#include <string>

namespace Wendale
{

	// The folder: "." for a bare name, "/" for a name in the root.
	inline std::string FolderOf(std::string const& path)
	{
		std::size_t const slash = path.find_last_of('/');
		if (slash == std::string::npos)
			return ".";
		return slash == 0 ? "/" : path.substr(0, slash);
	}

	// The name: what follows the last separator (empty when the path ends in one).
	inline std::string FileNameOf(std::string const& path)
	{
		std::size_t const slash = path.find_last_of('/');
		return slash == std::string::npos ? path : path.substr(slash + 1);
	}

} // namespace Wendale
