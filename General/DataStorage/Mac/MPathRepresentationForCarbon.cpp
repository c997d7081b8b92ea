/*
 * Wraps a folder's Core Foundation URL so it can be turned into HFS or POSIX path strings, have
 * its existence checked, and have missing folders made on disk. Every path change builds a new
 * object from a fresh URL and leaves the old one unchanged. CreateFolderIfMissing recurses upward
 * through GetParentFolder until it reaches a folder that exists or the root. It then creates the
 * missing folders from the top down with mkdir. Two platform factories at the end start paths at
 * the user's preferences folder and at the bundle folder of the running shared library.
 */
#include "MPathRepresentationForCarbon.h"

#include <sys/stat.h>

#include "CoreServices.h"
#include "MSharedLibraryBundleLocator.h"
#include "MStringConversions.h"

namespace
{
	// The settings are the user's own: folders made for them are closed to others (their
	// files are made 0600).
	mode_t const kFolderMode = 0700;

	MSharedCFRef<CFURLRef> AppendComponent(CFURLRef url, std::string const& component, bool isDirectory)
	{
		// The isDirectory flag marks the new URL as a folder or a file. The created URL comes back
		// owned, and the wrapper takes over that ownership.
		return MakeCFRefTakingOwnership(CFURLCreateCopyAppendingPathComponent(
			kCFAllocatorDefault, url, MakeCFStringFromFileSystemPath(component).Get(), isDirectory));
	}
}

MPathRepresentationForCarbon::MPathRepresentationForCarbon(MSharedCFRef<CFURLRef> const& folder) : _folder(folder)
{
}

MPathRepresentationForCarbon::MPathRepresentationForCarbon(CFURLRef folder) : _folder(folder)
{
}

boost::shared_ptr<MPathRepresentationForCarbon>
MPathRepresentationForCarbon::ManufactureForURLRef(MSharedCFRef<CFURLRef> const& folder)
{
	return boost::shared_ptr<MPathRepresentationForCarbon>(new MPathRepresentationForCarbon(folder));
}

boost::shared_ptr<MPathRepresentationForCarbon> MPathRepresentationForCarbon::ManufactureForURLRef(CFURLRef folder)
{
	return boost::shared_ptr<MPathRepresentationForCarbon>(new MPathRepresentationForCarbon(folder));
}

std::string MPathRepresentationForCarbon::GetPathFromURLRefUsingSpecifiedStyle(CFURLRef url, long style)
{
	// Any style other than HFS falls back to POSIX, so a stray value still yields a usable path.
	CFURLPathStyle const pathStyle = style == kCFURLHFSPathStyle ? kCFURLHFSPathStyle : kCFURLPOSIXPathStyle;
	// CFURLCopyFileSystemPath returns a new string, which the wrapper takes over so that it is
	// released once it has been converted.
	return MakeFileSystemPathFromCFString(MakeCFRefTakingOwnership(CFURLCopyFileSystemPath(url, pathStyle)));
}

bool MPathRepresentationForCarbon::DoesURLExistOnDisk(CFURLRef url)
{
	FSRef reference;
	// Only an existing item can have an FSRef, so a failed lookup reads as absent. A file and a
	// folder both count as existing.
	return CFURLGetFSRef(url, &reference);
}

bool MPathRepresentationForCarbon::UseHFSRatherThanPOSIXForSTDIOFunctions()
{
	// Because this returns false, both STDIO getters below always choose the POSIX forms.
	return false;
}

std::string MPathRepresentationForCarbon::GetFullPathInHFSRepresentation() const
{
	return GetPathFromURLRefUsingSpecifiedStyle(GetURLForFullPath().Get(), kCFURLHFSPathStyle);
}

std::string MPathRepresentationForCarbon::GetFolderInHFSRepresentation() const
{
	return GetPathFromURLRefUsingSpecifiedStyle(_folder.Get(), kCFURLHFSPathStyle);
}

std::string MPathRepresentationForCarbon::GetFolderInPOSIXRepresentation() const
{
	return GetPathFromURLRefUsingSpecifiedStyle(_folder.Get(), kCFURLPOSIXPathStyle);
}

boost::shared_ptr<XPathRepresentation> MPathRepresentationForCarbon::GetParentFolder() const
{
	// The created URL is owned, so it goes to the overload that takes over the reference.
	return ManufactureForURLRef(CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, _folder.Get()));
}

boost::shared_ptr<XPathRepresentation>
MPathRepresentationForCarbon::GetWithPathComponentsAppended(std::vector<std::string> const& components) const
{
	// Starting from the clone drops any file name, and each append returns a new object. An empty
	// list yields just a copy of the folder.
	boost::shared_ptr<MPathRepresentationForCarbon> path = GetClone();
	for (std::string const& component : components)
		path = path->GetWithPathComponentAppended(component);
	return path;
}

void MPathRepresentationForCarbon::CreateFolderIfMissing() const
{
	// Order matters: the parent must exist before mkdir, which creates only the last path level.
	if (FolderExists())
		return;
	CreateParentFolderIfMissing();
	AddMyFolderInToTheParent();
}

bool MPathRepresentationForCarbon::FolderExists() const
{
	return DoesURLExistOnDisk(_folder.Get());
}

bool MPathRepresentationForCarbon::FileExists() const
{
	return DoesURLExistOnDisk(GetURLForFullPath().Get());
}

std::string MPathRepresentationForCarbon::GetFullPathForSTDIOFunction() const
{
	return UseHFSRatherThanPOSIXForSTDIOFunctions() ? GetFullPathInHFSRepresentation()
													: GetFullPathInPOSIXRepresentation();
}

std::string MPathRepresentationForCarbon::GetFolderForSTDIOFunction() const
{
	return UseHFSRatherThanPOSIXForSTDIOFunctions() ? GetFolderInHFSRepresentation() : GetFolderInPOSIXRepresentation();
}

MSharedCFRef<CFURLRef> MPathRepresentationForCarbon::GetURLForFullPath() const
{
	XASSERT(HasFileName());
	return AppendComponent(_folder.Get(), *GetFilesName(), false);
}

boost::shared_ptr<MPathRepresentationForCarbon>
MPathRepresentationForCarbon::GetWithPathComponentAppended(std::string const& component) const
{
	return ManufactureForURLRef(AppendComponent(_folder.Get(), component, true));
}

boost::shared_ptr<MPathRepresentationForCarbon> MPathRepresentationForCarbon::GetClone() const
{
	return ManufactureForURLRef(CFURLCopyAbsoluteURL(_folder.Get()));
}

void MPathRepresentationForCarbon::CreateParentFolderIfMissing() const
{
	boost::shared_ptr<XPathRepresentation> const parent = GetParentFolder();
	// The root folder is its own parent.
	if (parent->GetFolderInPOSIXRepresentation() != GetFolderInPOSIXRepresentation())
		parent->CreateFolderIfMissing();
}

void MPathRepresentationForCarbon::AddMyFolderInToTheParent() const
{
	// The mode is further narrowed by the process umask.
	mkdir(GetFolderForSTDIOFunction().c_str(), kFolderMode);
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetPreferencesDirectoryForPlatform()
{
	FSRef folder;
	// With kDontCreateFolder the lookup fails rather than making a missing folder, and that
	// failure is turned into an exception.
	if (FSFindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &folder) != noErr)
		throw XIOException("Could not locate preferences directory.");
	return MPathRepresentationForCarbon::ManufactureForURLRef(CFURLCreateFromFSRef(kCFAllocatorDefault, &folder));
}

boost::shared_ptr<XPathRepresentation> XPathRepresentation::GetApplicationDirectoryForPlatform()
{
	// The bundle reference is only borrowed here. The URL copied from it is owned and handed to
	// the taking-over overload.
	CFBundleRef const bundle = MSharedLibraryBundleLocator::GetSharedLibraryBundleLocator().GetBundleRef().Get();
	return MPathRepresentationForCarbon::ManufactureForURLRef(CFBundleCopyBundleURL(bundle));
}
