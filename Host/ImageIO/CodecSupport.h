#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "HostImage.h"
#include "ImageFile.h"

namespace Wendale::ImageIO
{

	// Allocates the image a reader fills, turning a size the host cannot hold into a clear error.
	HostImage MakeImageFor(const std::string& path, long long width, long long height, int channels, int bitDepth);

	// Converts native-order 16-bit file samples to the host's scale in place, and back.
	void FileSamplesToHost(std::uint16_t* samples, std::size_t count);
	void HostSamplesToFile(const std::uint16_t* host, std::uint16_t* file, std::size_t count);

	// A stdio stream that is always closed; Close() reports a failed final flush.
	class StdioFile
	{
	public:
		StdioFile(const std::string& path, const char* mode); // throws ImageFileError when it cannot be opened
		~StdioFile();
		StdioFile(const StdioFile&) = delete;
		StdioFile& operator=(const StdioFile&) = delete;

		std::FILE* Get() const { return file_; }
		void Close(); // throws ImageFileError when buffered data could not be written

	private:
		std::string path_;
		std::FILE* file_;
	};

	// A writer's report that row `done` of `total` is written; throws ImageFileError when the
	// options' observer asks to stop.
	void RowWritten(const ImageWriteOptions& options, const std::string& path, int done, int total);

	// Throws ImageFileError for an image the writers cannot write (no pixels).
	void RequireImageToWrite(const HostImage& image, const std::string& path);

} // namespace Wendale::ImageIO
