// The entry point every bundle exports. Nothing may reach the host as an
// exception: running out of memory becomes the host's out-of-memory error, which
// the host reports; every other failure becomes the result 1.
#include <iostream>
#include <new>

#include "PluginAPI.h"
#include "XDelegatedMemory.h"
#include "XPSFilterRecordLock.h"
#include "XPSLockableMemory.h"
#include "XPSPlugin.h"

extern "C" WP_EXPORT void PluginMain(short selector, FilterRecord* record, long* data, short* result)
{
	if (result == nullptr)
		return;
	*result = kWPNoError;
	try
	{
		XPSFilterRecordLock lock(record, selector);
		XPSPlugin& plugin = XPSPlugin::GetPlugin();
		if (selector == kWPSelectorAbout)
			plugin.PluginMain(selector, data, result);
		else
		{
			// Every block of a filter call lives in the host's memory.
			XDelegatedMemory::XScopedFactory hostMemory(&XPSLockableMemory::Manufacture);
			plugin.PluginMain(selector, data, result);
		}
	}
	catch (std::bad_alloc const&)
	{
		*result = kWPOutOfMemory;
	}
	catch (...)
	{
		*result = kWPErrorReported;
		try
		{
			std::cerr << "The filter could not be started." << std::endl;
		}
		catch (...)
		{
		}
	}
}
