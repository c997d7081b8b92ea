#pragma once

#include <string>

#include "XStringMap.h"

// User texts that belong to no one exception class.
class XSharedStrings
{
public:
	enum XStringEnum {
		// The question asked when the camera list file is missing.
		kCameraInformationFileNotFound = 9
	};

	// The text of the value, with the product's name and version substituted;
	// the table's default text for a value without one.
	static std::string GetErrorStringFromMap(XStringEnum value);
	static void MyStringMapInitialiser(XStringMap& map);
};
