#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "PluginAPI.h"

// The host's handle and property procedures of the current filter call. A
// record without them fails an assertion. They are read from the record of
// each call: a table from an earlier call may be gone.
WPHandleProcs* GetPSHandleSuite();
WPPropertyProcs* GetPSPropertySuite();

// Shows one line of text to the user through the host's message suite (a
// command-line host prints it on standard error). Nothing happens when the
// host offers no such suite or refuses the line: the note is not essential.
void ShowMessageThroughHost(std::string const& text);

// Shared ownership of a host handle: locked once when taken over, unlocked and
// disposed when the last owner goes.
class XPSSharedHandle
{
public:
	explicit XPSSharedHandle(WPHandle handle);

	WPHandle GetHandle() const;
	// The handle's bytes; null for a null handle.
	char* GetData() const;
	// The handle's size in bytes; 0 for a null handle.
	unsigned long GetSize() const;

	static void DeleteHandle(void* handle);

private:
	boost::shared_ptr<void> _handle;
};

// The document's EXIF block, or an empty pointer when the host has none. Host
// errors are not passed on.
boost::shared_ptr<XPSSharedHandle> GetHandleForEXIF();
