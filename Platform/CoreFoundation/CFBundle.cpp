/*
 * Bundles are directories referred to by a URL: creation checks that the path is an existing
 * folder and retains its URL, which the bundle releases when deleted. The main bundle is the
 * folder holding the running program, found once through /proc/self/exe and then kept.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CFURLObject.h"

struct CFBundleObject : CFObject
{
	explicit CFBundleObject(CFURLRef folder) : url(folder) {}
	~CFBundleObject() override { CFRelease(url); }

	CFURLRef const url;
};

namespace
{
	std::string GetRunningProgramFolder()
	{
		std::vector<char> buffer(4096);
		ssize_t const length = readlink("/proc/self/exe", buffer.data(), buffer.size());
		// A result that fills the whole buffer may be truncated, so it fails like an error does.
		if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
			return std::string();
		std::string const program(buffer.data(), static_cast<std::size_t>(length));
		std::string::size_type const lastSeparator = program.rfind('/');
		// A program directly in the root, or a path with no separator, gives "/".
		return lastSeparator == std::string::npos || lastSeparator == 0 ? "/" : program.substr(0, lastSeparator);
	}
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
	struct stat status;
	if (bundleURL == nullptr || stat(bundleURL->path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
		return nullptr;
	return new CFBundleObject(static_cast<CFURLRef>(CFRetain(bundleURL)));
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
	return bundle == nullptr ? nullptr : static_cast<CFURLRef>(CFRetain(bundle->url));
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
	if (bundle == nullptr)
		return nullptr;
	std::string const path = bundle->url->path + "/Contents/Resources";
	return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(path.data()),
												   static_cast<CFIndex>(path.size()), true);
}

CFBundleRef CFBundleGetMainBundle()
{
	// Built once, on the first call, and kept even when null, so a failure is never retried.
	static CFBundleRef const mainBundle = []() -> CFBundleRef {
		std::string const folder = GetRunningProgramFolder();
		if (folder.empty())
			return nullptr;
		CFURLRef const url =
			CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(folder.data()),
													static_cast<CFIndex>(folder.size()), true);
		CFBundleRef const bundle = CFBundleCreate(kCFAllocatorDefault, url);
		CFRelease(url);
		return bundle;
	}();
	return mainBundle;
}
