#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "CFStringObject.h"
#include "CFURLObject.h"

namespace
{
	std::string GetWorkingFolder()
	{
		std::vector<char> buffer(256);
		// The buffer doubles while getcwd reports ERANGE; any other failure falls back to the
		// root.
		while (getcwd(buffer.data(), buffer.size()) == nullptr)
		{
			if (errno != ERANGE)
				return "/";
			buffer.resize(buffer.size() * 2);
		}
		return buffer.data();
	}

	// An absolute path with single separators, without "." components and
	// without a final separator (the root stays "/").
	std::string NormalisePath(std::string const& path)
	{
		// With /home as working folder, "a//./b/" gives "/home/a/b"; ".." components are kept as
		// they are.
		std::string const absolute = !path.empty() && path[0] == '/' ? path : GetWorkingFolder() + "/" + path;
		std::string result;
		std::string::size_type at = 0;
		while (at < absolute.size())
		{
			std::string::size_type const end = std::min(absolute.find('/', at), absolute.size());
			std::string const component = absolute.substr(at, end - at);
			if (!component.empty() && component != ".")
				result += "/" + component;
			// At the last component end equals the size, so this steps past it and ends the loop.
			at = end + 1;
		}
		return result.empty() ? "/" : result;
	}

	CFURLRef MakeURL(std::string const& path, bool isDirectory)
	{
		return new CFURLObject(NormalisePath(path), isDirectory);
	}

	bool IsUnreservedInURL(unsigned char byte)
	{
		return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
			   std::strchr("-._~/", byte) != nullptr;
	}

	std::string MakeURLText(std::string const& path, bool isDirectory)
	{
		static char const kHexDigits[] = "0123456789ABCDEF";
		std::string text = "file://";
		for (char c : path)
		{
			unsigned char const byte = static_cast<unsigned char>(c);
			if (IsUnreservedInURL(byte))
				text.push_back(c);
			else
			{
				text.push_back('%');
				// Every other byte becomes %XX from its high and low four bits, so a space turns
				// into %20.
				text.push_back(kHexDigits[byte >> 4]);
				text.push_back(kHexDigits[byte & 0x0F]);
			}
		}
		// Directories end with a separator, except the root, whose path already is one.
		if (isDirectory && path != "/")
			text.push_back('/');
		return text;
	}
}

CFURLObject::CFURLObject(std::string const& absolutePath, bool directory)
	: path(absolutePath), isDirectory(directory), text(CreateStringFromUTF8Bytes(MakeURLText(path, directory)))
{
}

CFURLObject::~CFURLObject()
{
	CFRelease(text);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, UInt8 const* path, CFIndex length, Boolean isDirectory)
{
	if (path == nullptr || length <= 0)
		return nullptr;
	return MakeURL(std::string(reinterpret_cast<char const*>(path), static_cast<std::size_t>(length)), isDirectory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, FSRef const* reference)
{
	if (reference == nullptr || reference->path.empty())
		return nullptr;
	struct stat status;
	bool const isDirectory = stat(reference->path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
	return MakeURL(reference->path, isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufferLength)
{
	// The buffer must hold the path and its terminator, which is copied along with it.
	if (url == nullptr || buffer == nullptr || static_cast<CFIndex>(url->path.size()) + 1 > maxBufferLength)
		return false;
	std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
	return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style)
{
	if (url == nullptr)
		return nullptr;
	if (style != kCFURLHFSPathStyle)
		return CreateStringFromUTF8Bytes(url->path);
	// The leading separator is dropped and the rest become colons: "/a/b" gives "a:b".
	std::string hfs = url->path.substr(1);
	for (char& c : hfs)
		c = c == '/' ? ':' : c;
	return CreateStringFromUTF8Bytes(hfs);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component, Boolean isDirectory)
{
	if (url == nullptr || component == nullptr)
		return nullptr;
	return MakeURL(url->path + "/" + GetUTF8BytesOfString(component), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
	if (url == nullptr)
		return nullptr;
	std::string::size_type const lastSeparator = url->path.rfind('/');
	// The separator of "/" and of "/a" is at 0, so both give "/"; the result is always marked as a
	// directory.
	return MakeURL(lastSeparator == 0 ? "/" : url->path.substr(0, lastSeparator), true);
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef url)
{
	// Every URL is kept absolute.
	return static_cast<CFURLRef>(CFRetain(url));
}

CFStringRef CFURLGetString(CFURLRef url)
{
	// The string belongs to the URL and is returned without being retained.
	return url == nullptr ? nullptr : url->text;
}

Boolean CFURLHasDirectoryPath(CFURLRef url)
{
	return url != nullptr && url->isDirectory;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* reference)
{
	struct stat status;
	// The FSRef only records the path, and only of something that exists when called.
	if (url == nullptr || stat(url->path.c_str(), &status) != 0)
		return false;
	if (reference != nullptr)
		reference->path = url->path;
	return true;
}
