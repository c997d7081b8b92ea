/*
 * Finds the preferences and system folders, and the volume that holds a path. FSFindFolder picks
 * the preferences path from the environment or the home folder, optionally creates it with its
 * parents, and answers it in an FSRef. FSGetVolumeName walks up from the path while each parent
 * stays on the same device, so the answer is the mount point, returned as a UTF-8 string the
 * caller owns.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreServices.h"

namespace
{
	std::string GetEnvironment(char const* name)
	{
		char const* value = std::getenv(name);
		return value == nullptr ? std::string() : std::string(value);
	}

	std::string GetHomeFolder()
	{
		// A non-empty $HOME wins over the password database.
		std::string const home = GetEnvironment("HOME");
		if (!home.empty())
			return home;
		// getpwuid_r fails when the entry does not fit the fixed buffer, and then the home folder
		// is the empty string.
		std::vector<char> buffer(16384);
		struct passwd entry;
		struct passwd* found = nullptr;
		if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
			found->pw_dir == nullptr)
			return std::string();
		return found->pw_dir;
	}

	std::string GetPreferencesFolder()
	{
		std::string const chosen = GetEnvironment(kPreferencesFolderVariable);
		if (!chosen.empty())
			return chosen;
		std::string const configuration = GetEnvironment("XDG_CONFIG_HOME");
		// A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require; the
		// preferences variable is taken as it is.
		if (!configuration.empty() && configuration[0] == '/')
			return configuration;
		std::string const home = GetHomeFolder();
		return home.empty() ? std::string() : home + "/.config";
	}

	// Makes the folder and its missing parents; true when it exists afterwards.
	bool MakeFolders(std::string const& path)
	{
		// Each '/' after the first character ends one prefix to create: for "/a/b" the loop makes
		// "/a", then "/a/b", the whole path once at is npos.
		for (std::string::size_type at = path.find('/', 1);; at = path.find('/', at + 1))
		{
			std::string const prefix = path.substr(0, at);
			// An existing prefix is accepted through EEXIST; new folders are readable and writable
			// by the owner only.
			if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
				return false;
			if (at == std::string::npos)
				break;
		}
		struct stat status;
		// EEXIST also covers a file of that name, so the final stat checks that the path really is
		// a folder.
		return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
	}
}

OSErr FSFindFolder(SInt16, OSType folderType, Boolean createFolder, FSRef* foundFolder)
{
	if (foundFolder == nullptr)
		return paramErr;
	std::string path;
	if (folderType == kPreferencesFolderType)
		path = GetPreferencesFolder();
	else if (folderType == kSystemFolderType)
		path = "/";
	else
		return paramErr;
	if (path.empty())
		return fnfErr;
	// A failed creation answers dirNFErr and leaves foundFolder unchanged.
	if (createFolder && !MakeFolders(path))
		return dirNFErr;
	foundFolder->path = path;
	return noErr;
}

OSErr FSGetVolumeName(FSRef const* reference, CFStringRef* volumeName)
{
	struct stat status;
	// The path must exist, since its device number is compared with each parent's.
	if (reference == nullptr || volumeName == nullptr || reference->path.empty() ||
		stat(reference->path.c_str(), &status) != 0)
		return fnfErr;
	std::string mountPoint = reference->path;
	while (mountPoint != "/")
	{
		std::string::size_type const lastSeparator = mountPoint.rfind('/');
		// "/a" has its separator at position 0, so its parent is "/"; a path without any '/' also
		// goes to "/".
		std::string const parent =
			lastSeparator == 0 || lastSeparator == std::string::npos ? "/" : mountPoint.substr(0, lastSeparator);
		struct stat parentStatus;
		// A parent on another device means mountPoint is the top of its file system: for "/home/u"
		// with /home mounted separately, the walk stops at "/home".
		if (stat(parent.c_str(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev)
			break;
		mountPoint = parent;
	}
	*volumeName = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(mountPoint.data()),
										  static_cast<CFIndex>(mountPoint.size()), kCFStringEncodingUTF8, false);
	return noErr;
}
