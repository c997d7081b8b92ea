/*
 * Builds folder and file locations from the platform's preferences and bundle folders. A
 * recognised location starts from one of these, names are added as sub-folders by splitting a path
 * into components, and a file name is set last. The platform subclass supplies the folder strings,
 * the existence checks and the folder creation. The write form creates missing folders; the read
 * form gives an empty pointer when the file does not exist.
 */
#include "XPathRepresentation.h"

#include <algorithm>

#include "XException.h"
#include "XProductInfo.h"

std::string XPathRepresentation::GetFullPathInPOSIXRepresentation() const
{
	std::string const folder = GetFolderInPOSIXRepresentation();
	if (!HasFileName())
		return folder;
	// A root folder already ends in "/", so only it is joined without another one: "/" with
	// "a.txt" gives "/a.txt", while "/Prefs" gives "/Prefs/a.txt".
	return (folder == "/" ? folder : folder + "/") + *_fileName;
}

bool XPathRepresentation::HasFileName() const
{
	return static_cast<bool>(_fileName);
}

boost::shared_ptr<std::string> XPathRepresentation::GetFilesName() const
{
	return _fileName;
}

void XPathRepresentation::SetFileName(std::string const& name)
{
	_fileName.reset(new std::string(name));
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetWithPathAppendedWhereSeparatorIs(std::string const& path,
																								char separator) const
{
	return GetWithPathComponentsAppended(SplitInToComponentsWithSeparator(path, separator));
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetWithPOSIXPathAppended(std::string const& path) const
{
	return GetWithPathAppendedWhereSeparatorIs(path, '/');
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureAtRecognizedLocation(XRecognizedSpecialLocations location)
{
	// Only the seven enumerators pass; kHomeFolder passes this check but fails later, in
	// GetHomeDirectoryForPlatform.
	XASSERT(location >= kHomeFolder && location <= kBundleResourcesFolder);
	std::string const company = GetCompanyFolderName();
	switch (location)
	{
		case kPreferencesFolder:
			return GetPreferencesDirectoryForPlatform();
		case kCommonSettingsFolder:
			// Company and sub-folder names joined with "/" are split again into components, so a
			// "/" inside either name would add a further folder level.
			return GetPreferencesDirectoryForPlatform()->GetWithPOSIXPathAppended(company + "/" +
																				  GetSharedSettingsFolderName());
		case kProductSettingsFolder:
			return GetPreferencesDirectoryForPlatform()->GetWithPOSIXPathAppended(company + "/" +
																				  GetProductSettingsFolderName());
		case kMakerSettingsFolder:
			return GetPreferencesDirectoryForPlatform()->GetWithPOSIXPathAppended(company);
		case kBundleFolder:
			return GetApplicationDirectoryForPlatform();
		case kBundleResourcesFolder:
			return GetApplicationResourcesDirectoryForPlatform();
		// kHomeFolder lands here and so ends in the failed assertion.
		default:
			return GetHomeDirectoryForPlatform();
	}
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location,
																 std::string const& fileName)
{
	return ManufactureAtRecognizedLocationWithPOSIXPathAndFileName(location, std::string(), fileName);
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureForWriteAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location,
																		 std::string const& fileName)
{
	return ManufactureForWriteAtRecognizedLocationWithPOSIXPartAndFileName(location, std::string(), fileName);
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureForReadAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location,
																		std::string const& fileName)
{
	return ManufactureForReadAtRecognizedLocationWithPOSIXPartAndFileName(location, std::string(), fileName);
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureAtRecognizedLocationWithPOSIXPath(XRecognizedSpecialLocations location,
																  std::string const& relativePath)
{
	return ManufactureAtRecognizedLocation(location)->GetWithPOSIXPathAppended(relativePath);
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::ManufactureAtRecognizedLocationWithPOSIXPathAndFileName(
	XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName)
{
	boost::shared_ptr<XPathRepresentation> const path =
		ManufactureAtRecognizedLocationWithPOSIXPath(location, relativePath);
	// Set after appending, because the appended path comes back without a file name.
	path->SetFileName(fileName);
	return path;
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureForWriteAtRecognizedLocationWithPOSIXPartAndFileName(
	XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName)
{
	boost::shared_ptr<XPathRepresentation> const path =
		ManufactureAtRecognizedLocationWithPOSIXPathAndFileName(location, relativePath, fileName);
	// Folders are made before the caller opens the file; a failure here is not reported and shows
	// only when the open fails.
	path->CreateFolderIfMissing();
	return path;
}

boost::shared_ptr<XPathRepresentation>
XPathRepresentation::ManufactureForReadAtRecognizedLocationWithPOSIXPartAndFileName(
	XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName)
{
	boost::shared_ptr<XPathRepresentation> const path =
		ManufactureAtRecognizedLocationWithPOSIXPathAndFileName(location, relativePath, fileName);
	// A missing file gives an empty pointer instead of a path, which callers test to tell stored
	// data from none.
	return path->FileExists() ? path : boost::shared_ptr<XPathRepresentation>();
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetHomeDirectoryForPlatform()
{
	XASSERT(false);
	return boost::shared_ptr<XPathRepresentation>();
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetApplicationResourcesDirectoryForPlatform()
{
	// Resources lie two levels below the bundle folder, under Contents.
	return GetApplicationDirectoryForPlatform()->GetWithPOSIXPathAppended("Contents/Resources");
}

std::vector<std::string> XPathRepresentation::SplitInToComponentsWithSeparator(std::string const& path, char separator)
{
	std::vector<std::string> components;
	std::string::size_type at = 0;
	// Steps from one separator to the next and drops the empty texts between them, so "/a//b/"
	// with '/' gives "a" and then "b".
	while (at < path.size())
	{
		// When no separator is left, find gives npos and min turns it into the path's end, so the
		// last component is still taken and the loop ends.
		std::string::size_type const end = std::min(path.find(separator, at), path.size());
		if (end > at)
			components.push_back(path.substr(at, end - at));
		at = end + 1;
	}
	return components;
}

std::string XPathRepresentation::GetCompanyFolderName()
{
	return "Wendale V2";
}

std::string XPathRepresentation::GetSharedSettingsFolderName()
{
	return "Common";
}

std::string XPathRepresentation::GetProductSettingsFolderName()
{
	// Taken from the running product's info, so each product has its own settings folder.
	return XProductInfo::GetProductInfo().GetProductName();
}
