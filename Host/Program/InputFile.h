// The input of a run as the image readers take it. A regular file is read where it lies.
// Standard input ("-") and a pipe can be read only once: they are read as a StreamSource,
// a PNG or JPEG file as its bytes come, anything else (TIFF) from a copy in an unnamed
// temporary file; the format is told from their first bytes like any file's. Devices and
// folders are refused. A named pipe is opened without waiting for its writer: the waits for
// the writer and for its bytes go through the caller's StreamWait, so a stop signal ends them.
#pragma once

#include "HostImage.h"
#include "StreamCopy.h"
#include "StreamSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Wendale::HostProgram
{

	class InputFile
	{
	public:
		// ImageFileError naming the input when it cannot be read.
		InputFile(std::string const& path, std::uint32_t maxMegapixels, StreamWait const& wait);
		~InputFile();
		InputFile(InputFile const&) = delete;
		InputFile& operator=(InputFile const&) = delete;

		// The name for messages: the path, or "standard input".
		std::string const& Name() const { return _name; }
		static std::string NameOf(std::string const& path) { return path == "-" ? "standard input" : path; }
		// Reads the image (a stream once); ImageFileError (ImageTooLargeError above the limit,
		// or when a stream holds more bytes than an image file of `maxMegapixels` can:
		// StreamSource::StreamFileLimit) naming the input; StreamStopped when the wait said stop.
		Wendale::ImageIO::HostImage ReadImage(Wendale::ImageIO::ImageReadOptions const& options) const;

	private:
		std::string _name;
		std::string _readable; // the path of a file read where it lies
		std::unique_ptr<StreamSource> _stream; // or the stream
	};

} // namespace Wendale::HostProgram
