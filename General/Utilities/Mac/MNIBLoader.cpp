/*
 * Wraps one window description reference opened from a bundle: the constructor opens it, GetWindow
 * makes windows from it, and the destructor disposes of it. Every toolbox status that is not 0
 * becomes an MOSStatusException.
 */
#include "MNIBLoader.h"

#include "MOSStatusException.h"
#include "MSharedLibraryBundleLocator.h"
#include "MStringConversions.h"

MNIBLoader::MNIBLoader(CFBundleRef bundle, std::string const& name) : _nib(nullptr)
{
	MOSStatusException::ThrowIfOSStatusError(
		CreateNibReferenceWithCFBundle(bundle, MakeCFStringFromXString(name).Get(), &_nib));
}

MNIBLoader::~MNIBLoader()
{
	DisposeNibReference(_nib);
}

OpaqueWindowPtr* MNIBLoader::GetWindow(std::string const& windowName) const
{
	WindowRef window = nullptr;
	MOSStatusException::ThrowIfOSStatusError(
		CreateWindowFromNib(_nib, MakeCFStringFromXString(windowName).Get(), &window));
	return window;
}

CFBundleRef MNIBLoader::GetPluginBundle()
{
	MSharedCFRef<CFBundleRef>& bundle = MSharedLibraryBundleLocator::GetSharedLibraryBundleLocator().GetBundleRef();
	// IsNull is tested first because Get asserts on a null reference.
	return bundle.IsNull() ? nullptr : bundle.Get();
}
