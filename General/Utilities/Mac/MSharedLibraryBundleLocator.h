#pragma once

#include "MSharedCFRef.h"

// The plug-in's own bundle, found once when the bundle's shared library is
// loaded: the dialogs read their window descriptions from it and the
// recognised locations derive the bundle and resources folders from it.
class MSharedLibraryBundleLocator
{
public:
	// The process-wide locator, made on first use.
	static MSharedLibraryBundleLocator& GetSharedLibraryBundleLocator();

	// Holds null when no bundle was found; its Get then fails an assertion.
	MSharedCFRef<CFBundleRef>& GetBundleRef();
	void SetBundleRef(MSharedCFRef<CFBundleRef>& bundle);

private:
	MSharedCFRef<CFBundleRef> _bundle;
};

// The bundle in the folder; raises MOSStatusException 151203 when there is none.
MSharedCFRef<CFBundleRef> LoadBundle(MSharedCFRef<CFURLRef> const& folder);

// The bundle whose binary is the shared library at the path
// (<bundle>/Contents/<binary folder>/<name>); it also becomes the locator's bundle.
MSharedCFRef<CFBundleRef> _CFXBundleCreateFromImageName(CFAllocatorRef allocator, char const* imageName);

// Finds this shared library among the loaded images (the program itself is
// skipped) and locates its bundle. Runs when the library is loaded; finds
// nothing when this code is part of the program rather than of a bundle.
void InitMachOLibrary();
