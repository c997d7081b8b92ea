#pragma once

#include "MSharedCFRef.h"
#include "XPathRepresentation.h"

// A path representation over the URL of its folder. The file functions get
// the POSIX forms.
class MPathRepresentationForCarbon : public XPathRepresentation
{
public:
	// Shares the reference.
	explicit MPathRepresentationForCarbon(MSharedCFRef<CFURLRef> const& folder);
	// Takes over the reference.
	explicit MPathRepresentationForCarbon(CFURLRef folder);

	static boost::shared_ptr<MPathRepresentationForCarbon> ManufactureForURLRef(MSharedCFRef<CFURLRef> const& folder);
	static boost::shared_ptr<MPathRepresentationForCarbon> ManufactureForURLRef(CFURLRef folder);
	// The URL's path in the style (kCFURLPOSIXPathStyle or kCFURLHFSPathStyle), bytes unchanged.
	static std::string GetPathFromURLRefUsingSpecifiedStyle(CFURLRef url, long style);
	// Whether something of that name exists.
	static bool DoesURLExistOnDisk(CFURLRef url);
	static bool UseHFSRatherThanPOSIXForSTDIOFunctions();

	std::string GetFullPathInHFSRepresentation() const override;
	std::string GetFolderInHFSRepresentation() const override;
	std::string GetFolderInPOSIXRepresentation() const override;
	boost::shared_ptr<XPathRepresentation> GetParentFolder() const override;
	boost::shared_ptr<XPathRepresentation>
	GetWithPathComponentsAppended(std::vector<std::string> const& components) const override;
	void CreateFolderIfMissing() const override;
	bool FolderExists() const override;
	bool FileExists() const override;
	std::string GetFullPathForSTDIOFunction() const override;
	std::string GetFolderForSTDIOFunction() const override;

	// The folder's URL with the file name appended; the file name must be set.
	MSharedCFRef<CFURLRef> GetURLForFullPath() const;
	boost::shared_ptr<MPathRepresentationForCarbon> GetWithPathComponentAppended(std::string const& component) const;
	// The folder's absolute URL, without the file name.
	boost::shared_ptr<MPathRepresentationForCarbon> GetClone() const;
	void CreateParentFolderIfMissing() const;
	// Makes this folder in its parent, which exists.
	void AddMyFolderInToTheParent() const;

private:
	MSharedCFRef<CFURLRef> _folder;
};
