// A temporary file with no name in any folder: it disappears with its descriptor, even
// when the process is killed. For the streams a run reads or writes (standard input, a
// pipe, standard output), which can be neither reread nor sought: a stream that must be
// read at any offset (a TIFF file) is copied into one and read through its descriptor; an
// image for standard output is written into one by the writers, through its descriptor.
#pragma once

#include <string>

namespace Wendale::HostProgram
{

	class UnnamedFile
	{
	public:
		// In $TMPDIR or /tmp; ImageFileError naming `forWhom` when it cannot be made.
		explicit UnnamedFile(std::string const& forWhom);
		~UnnamedFile();
		UnnamedFile(UnnamedFile const&) = delete;
		UnnamedFile& operator=(UnnamedFile const&) = delete;

		int Descriptor() const { return _fd; }
		std::string Path() const { return "/proc/self/fd/" + std::to_string(_fd); }

	private:
		int _fd = -1;
	};

} // namespace Wendale::HostProgram
