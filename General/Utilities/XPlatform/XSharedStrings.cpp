#include "XSharedStrings.h"

std::string XSharedStrings::GetErrorStringFromMap(XStringEnum value)
{
	static XStringMap const map(&MyStringMapInitialiser);
	return map.GetString(value);
}

void XSharedStrings::MyStringMapInitialiser(XStringMap& map)
{
	map.Add(kCameraInformationFileNotFound, "The configuration file containing digital camera information couldn't "
		"be found. You should contact support@wendale.example for assistance. In the meantime, would you like a "
		"blank configuration file to be created to avoid seeing this message in the future? You can replace it "
		"when you obtain a valid information file.");
}
