/*
 * Maps data holder error codes to messages through a string table that is built once, and lets the
 * exception be cloned.
 */
#include "XDataHolderException.h"

#include <climits>

XDataHolderException::XDataHolderException(unsigned int code) : _code(code)
{
}

std::string XDataHolderException::GetErrorStringSelf() const
{
	return GetErrorStringFromMap(_code);
}

boost::shared_ptr<XException> XDataHolderException::GetClone() const
{
	return GetSharedClone(*this);
}

std::string XDataHolderException::GetErrorStringFromMap(unsigned int code)
{
	// The static table is filled by MyStringMapInitialiser on the first call only.
	static XStringMap const map(&MyStringMapInitialiser);
	// Codes above INT_MAX become 0, which has no entry of its own, instead of wrapping to a
	// negative int.
	return map.GetString(code > INT_MAX ? 0 : static_cast<int>(code));
}

void XDataHolderException::MyStringMapInitialiser(XStringMap& map)
{
	map.SetDefaultString("there was a data storage error");
	map.Add(1, "information was requested with a key that has no corresponding storage entry");
	map.Add(2, "information requested did not match the type asked for");
	map.Add(3, "there was an attempt to retrieve an unsupported data type from storage");
}
