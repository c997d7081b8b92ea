#pragma once

#include <string>

#include "CFObject.h"

// A file URL: an absolute, normalised path and whether it names a folder.
struct CFURLObject : CFObject
{
	CFURLObject(std::string const& absolutePath, bool directory);
	~CFURLObject() override;

	std::string const path;
	bool const isDirectory;
	// The URL text, lent to callers.
	CFStringRef const text;
};
