#pragma once

#include <string>

#include "Carbon.h"

// Opens a window description file of a bundle for one dialog run and makes
// windows from it. A toolbox failure is thrown as MOSStatusException.
class MNIBLoader
{
public:
	// The bundle may be null where the descriptions are read from a set folder.
	MNIBLoader(CFBundleRef bundle, std::string const& name);
	~MNIBLoader();
	MNIBLoader(MNIBLoader const&) = delete;
	MNIBLoader& operator=(MNIBLoader const&) = delete;

	// A new window, hidden; the caller shows and disposes it.
	OpaqueWindowPtr* GetWindow(std::string const& windowName) const;

	// The running plug-in's bundle, or null when this code is not in one.
	static CFBundleRef GetPluginBundle();

private:
	IBNibRef _nib;
};
