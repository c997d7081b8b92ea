/*
 * Maps the host layer's error codes to messages through a string map built on first use. Two
 * predicates test an exception, looking through any holders wrapping it, for a user cancel or a
 * lack of memory.
 */
#include "XPSException.h"

#include "PluginAPI.h"
#include "XExceptionHolder.h"

XPSException::XPSException(short code) : _code(code)
{
}

std::string XPSException::GetErrorStringSelf() const
{
	return GetErrorStringFromMap(_code);
}

boost::shared_ptr<XException> XPSException::GetClone() const
{
	return GetSharedClone(*this);
}

std::string XPSException::GetErrorStringFromMap(short code)
{
	// Built once, on the first call. Codes not added below get the default string.
	static XStringMap const map(&MyStringMapInitialiser);
	return map.GetString(code);
}

void XPSException::MyStringMapInitialiser(XStringMap& map)
{
	map.SetDefaultString("a Photoshop error occurred");
	map.Add(kUserCancel, "the user aborted the operation");
	map.Add(
		kUnsupportedImageMode,
		"the filter requires either 3 channels representing an RGB image or 1 channel representing a greyscale image");
	map.Add(kMissingHostInformation, "Photoshop could not provide a requested item of information");
	map.Add(kOutOfHostMemory,
			"Photoshop could not allocate enough memory. Try selecting a smaller part of the image for processing");
}

bool IsUserCancel(XException const& exception)
{
	// Holders are unwrapped recursively, and an empty holder counts as false.
	if (XExceptionHolder const* holder = dynamic_cast<XExceptionHolder const*>(&exception))
		return holder->HasException() && IsUserCancel(holder->GetPayload());
	XPSException const* hostError = dynamic_cast<XPSException const*>(&exception);
	return hostError != nullptr && hostError->GetErrorCode() == XPSException::kUserCancel;
}

bool IsOutOfMemory(XException const& exception)
{
	if (XExceptionHolder const* holder = dynamic_cast<XExceptionHolder const*>(&exception))
		return holder->HasException() && IsOutOfMemory(holder->GetPayload());
	// A host-layer error answers by its code alone. A status exception counts only with the host's
	// out-of-memory status.
	if (XPSException const* hostError = dynamic_cast<XPSException const*>(&exception))
		return hostError->GetErrorCode() == XPSException::kOutOfHostMemory;
	XOSErrException const* status = dynamic_cast<XOSErrException const*>(&exception);
	return status != nullptr && status->GetCode() == kWPOutOfMemory;
}
