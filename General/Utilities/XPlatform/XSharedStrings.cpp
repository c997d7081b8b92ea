/*
 * Builds the shared text table once, on the first GetErrorStringFromMap call, by passing
 * MyStringMapInitialiser to the XStringMap constructor. Texts are then looked up by enum value.
 */
#include "XSharedStrings.h"

#include "XMakerAddresses.h"

std::string XSharedStrings::GetErrorStringFromMap(XStringEnum value)
{
	static XStringMap const map(&MyStringMapInitialiser);
	return map.GetString(value);
}

void XSharedStrings::MyStringMapInitialiser(XStringMap& map)
{
	// The text is built from pieces so that XMakerAddresses::kSupportEmail can be joined into the
	// middle of it.
	map.Add(kCameraInformationFileNotFound,
			std::string("The configuration file containing digital camera information "
						"couldn't be found. You should contact ") +
				XMakerAddresses::kSupportEmail +
				" for assistance. In the meantime, "
				"would you like a "
				"blank configuration file to be created to avoid seeing this message in the future? You can replace it "
				"when you obtain a valid information file.");
}
