// The input of a run as the image readers need it: a file they can open by name and seek
// in. A regular file is read where it is. Standard input ("-") and a pipe can be read only
// once: their bytes are copied, as they come, into an anonymous temporary file (it has no
// name in any folder and disappears with the process), which the readers then open; the
// format is told from those bytes like any file's. Devices and folders are refused.
// A named pipe is opened without waiting for its writer: the waits for the writer and
// for its bytes go through the caller's StreamWait, so a stop signal ends them.
#ifndef WENDALE_FILTERHOST_INPUT_FILE_H
#define WENDALE_FILTERHOST_INPUT_FILE_H

#include "HostImage.h"
#include "StreamCopy.h"
#include "UnnamedFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wendale::HostProgram
{

	class InputFile
	{
	public:
		// ImageFileError naming the input when it cannot be read; ImageTooLargeError when a
		// stream holds more bytes than the largest image file of `maxMegapixels` can
		// (StreamFileLimit); StreamStopped when the wait said stop.
		InputFile(std::string const& path, std::uint32_t maxMegapixels, StreamWait const& wait);
		~InputFile();
		InputFile(InputFile const&) = delete;
		InputFile& operator=(InputFile const&) = delete;

		// The most bytes a stream is copied for an image of at most so many megapixels: the
		// largest samples (four channels of 16 bits) uncompressed, and room for metadata.
		static std::uint64_t StreamFileLimit(std::uint32_t maxMegapixels);

		// The name for messages: the path, or "standard input".
		std::string const& Name() const { return name; }
		static std::string NameOf(std::string const& path) { return path == "-" ? "standard input" : path; }
		// The name the readers open.
		std::string const& ReadablePath() const { return readable; }
		// Reads the image; ImageFileError (ImageTooLargeError above the limit) naming the input.
		Wendale::ImageIO::HostImage ReadImage(Wendale::ImageIO::ImageReadOptions const& options) const;

	private:
		std::string name;
		std::string readable;
		std::unique_ptr<UnnamedFile> copy; // the copy of a stream
	};

} // namespace Wendale::HostProgram

#endif
