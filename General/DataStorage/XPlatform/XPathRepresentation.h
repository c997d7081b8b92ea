#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

// A folder location with an optional file name in it. Made for a recognised
// location, extended by path components, turned into path strings for the
// file functions and asked whether its folder or file exists; for writing it
// creates its missing folders.
class XPathRepresentation
{
public:
	enum XRecognizedSpecialLocations {
		kHomeFolder = 0, // not supported: a failed assertion
		kPreferencesFolder = 1, // the user's preferences folder, never created by reading
		kCommonSettingsFolder = 2, // preferences/"Wendale V2"/"Common"
		kProductSettingsFolder = 3, // preferences/"Wendale V2"/<product name>
		kMakerSettingsFolder = 4, // preferences/"Wendale V2"
		kBundleFolder = 5, // the plug-in bundle's own folder
		kBundleResourcesFolder = 6 // the bundle folder/"Contents"/"Resources"
	};

	virtual ~XPathRepresentation() = default;

	virtual std::string GetFullPathInHFSRepresentation() const = 0;
	virtual std::string GetFolderInHFSRepresentation() const = 0;
	// The folder's POSIX path, then "/" and the file name when there is one.
	virtual std::string GetFullPathInPOSIXRepresentation() const;
	// Without a final "/".
	virtual std::string GetFolderInPOSIXRepresentation() const = 0;
	// The folder that holds this folder, without a file name.
	virtual boost::shared_ptr<XPathRepresentation> GetParentFolder() const = 0;
	// This folder with each component appended as a sub-folder, without a file name.
	virtual boost::shared_ptr<XPathRepresentation>
	GetWithPathComponentsAppended(std::vector<std::string> const& components) const = 0;
	// Makes the folder and its missing parents; a failure shows later, when a
	// file in it cannot be opened.
	virtual void CreateFolderIfMissing() const = 0;
	virtual bool FolderExists() const = 0;
	// Whether the folder holds an entry of the file name, which must be set.
	virtual bool FileExists() const = 0;
	// The paths to hand to the standard file and stream functions.
	virtual std::string GetFullPathForSTDIOFunction() const = 0;
	virtual std::string GetFolderForSTDIOFunction() const = 0;

	bool HasFileName() const;
	boost::shared_ptr<std::string> GetFilesName() const;
	void SetFileName(std::string const& name);
	// The path's components, split at the separator, appended as sub-folders.
	boost::shared_ptr<XPathRepresentation> GetWithPathAppendedWhereSeparatorIs(std::string const& path,
																			   char separator) const;
	boost::shared_ptr<XPathRepresentation> GetWithPOSIXPathAppended(std::string const& path) const;

	static boost::shared_ptr<XPathRepresentation> ManufactureAtRecognizedLocation(XRecognizedSpecialLocations location);
	static boost::shared_ptr<XPathRepresentation>
	ManufactureAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location, std::string const& fileName);
	// Creates the location's missing folders first.
	static boost::shared_ptr<XPathRepresentation>
	ManufactureForWriteAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location,
														std::string const& fileName);
	// An empty pointer when the file does not exist; creates nothing.
	static boost::shared_ptr<XPathRepresentation>
	ManufactureForReadAtRecognizedLocationWithFileName(XRecognizedSpecialLocations location,
													   std::string const& fileName);
	static boost::shared_ptr<XPathRepresentation>
	ManufactureAtRecognizedLocationWithPOSIXPath(XRecognizedSpecialLocations location, std::string const& relativePath);
	static boost::shared_ptr<XPathRepresentation> ManufactureAtRecognizedLocationWithPOSIXPathAndFileName(
		XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName);
	static boost::shared_ptr<XPathRepresentation> ManufactureForWriteAtRecognizedLocationWithPOSIXPartAndFileName(
		XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName);
	static boost::shared_ptr<XPathRepresentation> ManufactureForReadAtRecognizedLocationWithPOSIXPartAndFileName(
		XRecognizedSpecialLocations location, std::string const& relativePath, std::string const& fileName);

	// A failed assertion: there is no home folder on this platform.
	static boost::shared_ptr<XPathRepresentation> GetHomeDirectoryForPlatform();
	// Raises XIOException "Could not locate preferences directory." when the
	// platform cannot name it.
	static boost::shared_ptr<XPathRepresentation> GetPreferencesDirectoryForPlatform();
	static boost::shared_ptr<XPathRepresentation> GetApplicationDirectoryForPlatform();
	static boost::shared_ptr<XPathRepresentation> GetApplicationResourcesDirectoryForPlatform();

	// The non-empty texts between separators.
	static std::vector<std::string> SplitInToComponentsWithSeparator(std::string const& path, char separator);

	static std::string GetCompanyFolderName();
	static std::string GetSharedSettingsFolderName();
	static std::string GetProductSettingsFolderName();

private:
	boost::shared_ptr<std::string> _fileName;
};
