// The input of a run as the image readers need it: a file they can open by name and seek
// in. A regular file is read where it is. Standard input ("-") and a pipe can be read only
// once: their bytes are copied, as they come, into an anonymous temporary file (it has no
// name in any folder and disappears with the process), which the readers then open; the
// format is told from those bytes like any file's. Devices and folders are refused.
#ifndef WENDALE_FILTERHOST_INPUT_FILE_H
#define WENDALE_FILTERHOST_INPUT_FILE_H

#include "UnnamedFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wendale::HostProgram
{

	class InputFile
	{
	public:
		// The largest stream copied: far above any image the host can hold.
		static constexpr std::uint64_t kLargestStream = std::uint64_t{8} << 30;

		// ImageFileError naming the input when it cannot be read.
		explicit InputFile(std::string const& path);
		~InputFile();
		InputFile(InputFile const&) = delete;
		InputFile& operator=(InputFile const&) = delete;

		// The name for messages: the path, or "standard input".
		std::string const& Name() const { return name; }
		static std::string NameOf(std::string const& path) { return path == "-" ? "standard input" : path; }
		// The name the readers open.
		std::string const& ReadablePath() const { return readable; }

	private:
		std::string name;
		std::string readable;
		std::unique_ptr<UnnamedFile> copy; // the copy of a stream
	};

} // namespace Wendale::HostProgram

#endif
