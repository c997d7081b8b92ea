/*
 * Asks the host's property suite for the EXIF property and reports whether the request returned no
 * error.
 */
#include "XPSEXIF.h"

#include "XException.h"
#include "XPSFilterRecordLock.h"
#include "XPSSuitesForFilter.h"

bool HostSupportsEXIFHandle()
{
	try
	{
		if (!XPSFilterRecordLock::HasFilterRecord() || GetPSFilterRecord()->propertyProcs == nullptr)
			return false;
		uint32_t const signature = GetPSFilterRecord()->hostSignature;
		intptr_t simple = 0;
		WPHandle handle = nullptr;
		WPStatus const status = GetPSPropertySuite()->getProperty(
			signature != 0 ? signature : WP_FOURCC('8', 'B', 'I', 'M'), kWPPropertyEXIF, 0, &simple, &handle);
		// The answer's handle is the plug-in's to dispose of.
		XPSSharedHandle const owner(handle);
		return status == kWPNoError;
	}
	catch (XException const&)
	{
		return false;
	}
}
