#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "HostImage.h"
#include "ImageFile.h"

namespace Wendale::ImageIO
{

	// Refuses a declared size that is not positive or above the options' limit
	// (ImageTooLargeError), before anything is allocated for it.
	void CheckImageSize(const std::string& path, long long width, long long height, const ImageReadOptions& options);
	// Allocates the image a reader fills once the decoder has accepted the header, samples
	// unset; a size the host cannot hold is a clear error.
	HostImage MakeImageFor(const std::string& path, long long width, long long height, int channels, int bitDepth,
						   const ImageReadOptions& options);
	// The one-line problem of a failed allocation.
	std::string NotEnoughMemoryTo(const std::string& what);

	// Converts native-order 16-bit file samples to the host's scale in place, and back.
	void FileSamplesToHost(std::uint16_t* samples, std::size_t count);
	void HostSamplesToFile(const std::uint16_t* host, std::uint16_t* file, std::size_t count);

	// A stdio stream a reader reads, always closed. (Writers write through a FileWriter.)
	class StdioFile
	{
	public:
		StdioFile(const std::string& path, const char* mode); // throws ImageFileError when it cannot be opened
		~StdioFile();
		StdioFile(const StdioFile&) = delete;
		StdioFile& operator=(const StdioFile&) = delete;

		std::FILE* Get() const { return file_; }

	private:
		std::FILE* file_;
	};

	// A writer's report that row `done` of `total` is written; throws ImageFileError when the
	// options' observer asks to stop.
	void RowWritten(const ImageWriteOptions& options, const std::string& path, int done, int total);

	// Throws ImageFileError for an image the writers cannot write (no pixels).
	void RequireImageToWrite(const HostImage& image, const std::string& path);

} // namespace Wendale::ImageIO
