/*
 * Creates a temporary file that can be reached only through its descriptor, which the destructor
 * closes.
 */
#include "UnnamedFile.h"

#include "ImageFileError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Wendale::HostProgram
{

	namespace
	{

		using Wendale::ImageIO::ImageFileError;

		std::string TemporaryFolder()
		{
			char const* folder = std::getenv("TMPDIR");
			// TMPDIR is used only when it is an absolute path; when it is unset, empty or
			// relative, /tmp is used.
			return folder && *folder == '/' ? folder : "/tmp";
		}

	} // namespace

	UnnamedFile::UnnamedFile(std::string const& forWhom)
	{
		std::string const folder = TemporaryFolder();
		_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
		if (_fd >= 0)
			return;
		// A file system without unnamed files: a named one, unlinked at once.
		std::string pattern = folder + "/filterhost-XXXXXX";
		// The name is removed right after creation, so the file lasts only as long as the
		// descriptor.
		_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
		if (_fd < 0)
			throw ImageFileError(forWhom, "cannot make a temporary file in " + folder + ": " + std::strerror(errno));
		::unlink(pattern.c_str());
	}

	UnnamedFile::~UnnamedFile()
	{
		::close(_fd);
	}

} // namespace Wendale::HostProgram
