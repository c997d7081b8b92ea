#include "MSharedLibraryBundleLocator.h"

#include <cstring>
#include <string>

#include "LoaderImages.h"
#include "MOSStatusException.h"

namespace
{
	// An object of this file: its address identifies the image the code was linked into.
	char const kImageMarker = 0;

	// Keeps a second reference to the bundle found at load time.
	MSharedCFRef<CFBundleRef> theBundle;

	struct XBundleLoader
	{
		XBundleLoader()
		{
			// Nothing may escape the loader's initialisation: without a bundle,
			// the first use of it fails its assertion instead.
			try
			{
				InitMachOLibrary();
			}
			catch (...)
			{
			}
		}
	} const theBundleLoader;
}

MSharedLibraryBundleLocator& MSharedLibraryBundleLocator::GetSharedLibraryBundleLocator()
{
	static MSharedLibraryBundleLocator locator;
	return locator;
}

MSharedCFRef<CFBundleRef>& MSharedLibraryBundleLocator::GetBundleRef()
{
	return _bundle;
}

void MSharedLibraryBundleLocator::SetBundleRef(MSharedCFRef<CFBundleRef>& bundle)
{
	_bundle = bundle;
}

MSharedCFRef<CFBundleRef> LoadBundle(MSharedCFRef<CFURLRef> const& folder)
{
	CFBundleRef const bundle = CFBundleCreate(kCFAllocatorDefault, folder.Get());
	if (bundle == nullptr)
		throw MOSStatusException(151203);
	return MakeCFRefTakingOwnership(bundle);
}

MSharedCFRef<CFBundleRef> _CFXBundleCreateFromImageName(CFAllocatorRef allocator, char const* imageName)
{
	MSharedCFRef<CFURLRef> url = MakeCFRefTakingOwnership(CFURLCreateFromFileSystemRepresentation(
		allocator, reinterpret_cast<UInt8 const*>(imageName), static_cast<CFIndex>(std::strlen(imageName)), false));
	// The binary, its folder, then Contents.
	for (int i = 0; i < 3; ++i)
		url = MakeCFRefTakingOwnership(CFURLCreateCopyDeletingLastPathComponent(allocator, url.Get()));
	MSharedCFRef<CFBundleRef> bundle = LoadBundle(url);
	MSharedLibraryBundleLocator::GetSharedLibraryBundleLocator().SetBundleRef(bundle);
	return bundle;
}

void InitMachOLibrary()
{
	void const* ownHeader = LoaderGetHeaderOfImageContaining(&kImageMarker);
	if (ownHeader == nullptr)
		return;
	std::string path;
	std::uint32_t const count = LoaderGetImageCount();
	for (std::uint32_t i = 1; i < count; ++i)
	{
		if (LoaderGetImageHeader(i) == ownHeader)
			path = LoaderGetImageName(i);
	}
	if (!path.empty())
		theBundle = _CFXBundleCreateFromImageName(kCFAllocatorDefault, path.c_str());
}
