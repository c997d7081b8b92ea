/*
 * Thin wrappers over POSIX calls: a unique file made with mkstemp, an fsync through a fresh
 * read-only descriptor, and strtod_l with one "C" locale made on first use and kept for the life
 * of the process.
 */
#include "FileSystemCalls.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

namespace PlatformFiles
{
	std::string MakeUniqueFileBeside(std::string const& path)
	{
		std::string pattern = path + ".XXXXXX";
		// mkstemp replaces the six X characters in place, so the pattern ends up holding the new
		// file's name; only the name is answered, so the descriptor is closed at once.
		int const descriptor = mkstemp(&pattern[0]);
		if (descriptor < 0)
			return std::string();
		close(descriptor);
		return pattern;
	}

	bool SyncFileToDisk(std::string const& path)
	{
		int const descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (descriptor < 0)
			return false;
		bool const synced = fsync(descriptor) == 0;
		close(descriptor);
		return synced;
	}

	double ParseDoubleInCLocale(char const* text, char** end)
	{
		static locale_t const cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
		return strtod_l(text, end, cLocale);
	}
}
