#pragma once

// The few file and number services of the system that portable code needs and
// the C++ library does not offer. Portable code calls these instead of the
// system's own functions; none of them throws.
#include <string>

namespace PlatformFiles
{
	// Creates a new, empty file named path + "." + six unique characters,
	// readable and writable by the owner only, and answers its name; the empty
	// string when none could be made.
	std::string MakeUniqueFileBeside(std::string const& path);

	// Asks the system to write the file's data to the disk; false when the
	// file cannot be opened or the write fails.
	bool SyncFileToDisk(std::string const& path);

	// strtod in the "C" locale, whatever the process's locale: a full stop is
	// the decimal point.
	double ParseDoubleInCLocale(char const* text, char** end);
}
