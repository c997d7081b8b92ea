// A temporary file with no name in any folder: it disappears with its descriptor, even
// when the process is killed. The image readers and writers, which open files by name,
// reach it through /proc/self/fd. For the streams a run reads or writes (standard input,
// a pipe, standard output), which can be neither reread nor sought.
#ifndef WENDALE_FILTERHOST_UNNAMED_FILE_H
#define WENDALE_FILTERHOST_UNNAMED_FILE_H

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

		int Descriptor() const { return fd; }
		std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }

	private:
		int fd = -1;
	};

} // namespace Wendale::HostProgram

#endif
