// A small bundle for the bundle-location tests: it reports the folders the
// locator found for it when it was loaded.
#include <string>

#include "XPathRepresentation.h"

extern "C" __attribute__((visibility("default"))) bool GetLocatedFolders(char* bundle, char* resources,
																		 unsigned long size)
{
	try
	{
		std::string const bundleFolder =
			XPathRepresentation::ManufactureAtRecognizedLocation(XPathRepresentation::kBundleFolder)
				->GetFolderInPOSIXRepresentation();
		std::string const resourcesFolder =
			XPathRepresentation::ManufactureAtRecognizedLocation(XPathRepresentation::kBundleResourcesFolder)
				->GetFolderInPOSIXRepresentation();
		if (bundleFolder.size() >= size || resourcesFolder.size() >= size)
			return false;
		bundleFolder.copy(bundle, bundleFolder.size());
		bundle[bundleFolder.size()] = '\0';
		resourcesFolder.copy(resources, resourcesFolder.size());
		resources[resourcesFolder.size()] = '\0';
		return true;
	}
	catch (...)
	{
		return false;
	}
}
