/*
 * Gives file I/O errors their message: the code picks a text from a string map that is built once,
 * and any code without its own text gets the default.
 */
#include "XFileIOException.h"

XFileIOException::XFileIOException(unsigned int code) : _code(code)
{
}

std::string XFileIOException::GetErrorStringSelf() const
{
	return GetErrorStringFromMap(static_cast<short>(_code));
}

boost::shared_ptr<XException> XFileIOException::GetClone() const
{
	return GetSharedClone(*this);
}

std::string XFileIOException::GetErrorStringFromMap(short code)
{
	// Built on the first call by the initialiser below; every later call reuses it.
	static XStringMap const map(&MyStringMapInitialiser);
	return map.GetString(code);
}

void XFileIOException::MyStringMapInitialiser(XStringMap& map)
{
	map.SetDefaultString("there was a file I/O error");
	map.Add(1, "stored settings were found to be corrupted. Some of your saved settings may have been lost. "
			   "The corrupted information will be reset");
}
