/*
 * Turns a non-zero platform status into an exception whose text is a stock explanation from a
 * static string map, followed by the numeric code. The map is filled once by
 * MyStringMapInitialiser the first time it is needed.
 */
#include "MOSStatusException.h"

#include "XMakerAddresses.h"
#include "XStringConversions.h"

#include <climits>

MOSStatusException::MOSStatusException(long status) : _status(status)
{
}

std::string MOSStatusException::GetErrorString() const
{
	// The mapped sentence comes first, then the code on its own line, so the user sees both the
	// explanation and the exact number.
	return GetErrorStringFromMap(_status) + "\nError code " + MakeUnlimitedPrecisionStringFrom(_status);
}

boost::shared_ptr<XException> MOSStatusException::GetClone() const
{
	return GetSharedClone(*this);
}

void MOSStatusException::ThrowIfOSStatusError(long status)
{
	if (status != 0)
		throw MOSStatusException(status);
}

std::string MOSStatusException::GetErrorStringFromMap(long status)
{
	XStringMap const& map = GetStringMap();
	// A status that does not fit in an int is looked up under key 0 instead, so the narrowing cast
	// below is only done on values it keeps intact.
	if (status < INT_MIN || status > INT_MAX)
		return map.GetString(0);
	return map.GetString(static_cast<int>(status));
}

void MOSStatusException::MyStringMapInitialiser(XStringMap& map)
{
	// The support address is joined into the texts that ask the user to get in touch.
	std::string const kSupportAddress = XMakerAddresses::kSupportEmail;
	map.SetDefaultString("an error was generated during an OS call.");
	map.Add(-10960, "the window resource could not be found.  Please reinstall the software.");
	map.Add(-10961, "of an error trying to load the window.  Please contact " + kSupportAddress + ".");
	map.Add(-10962, "the window could not be found.  Please contact " + kSupportAddress + ".");
	map.Add(141103, "the window resource could not be found.  Please reinstall the software.");
	map.Add(151203, "the resource file could not be opened. Please contact " + kSupportAddress + ".");
}

XStringMap const& MOSStatusException::GetStringMap()
{
	// A function-local static is built on the first call only, with the initialiser filling it.
	static XStringMap const map(&MyStringMapInitialiser);
	return map;
}
