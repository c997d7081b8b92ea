#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Wendale::ImageIO
{

	// The file a writer makes, written through one descriptor whatever library encodes it:
	// the first write the system refuses keeps its reason (errno), so that a full disk is
	// said as such in every format instead of in each library's own words.
	class FileWriter
	{
	public:
		explicit FileWriter(std::string const& path); // created or emptied; ImageFileError when it cannot be
		// A file already open to read and write (a pending output, an unnamed file), written
		// from its start through a descriptor of the writer's own, never reopened by name;
		// `name` is the file's in messages. ImageFileError when it cannot be had.
		FileWriter(int descriptor, std::string name);
		~FileWriter();
		FileWriter(FileWriter const&) = delete;
		FileWriter& operator=(FileWriter const&) = delete;

		// Writes every byte at the current position, or at `offset`; false once the system
		// refuses one (the reason is kept).
		bool Write(void const* data, std::size_t size);
		bool WriteAt(std::uint64_t offset, void const* data, std::size_t size);
		int Descriptor() const { return _fd; }
		std::string const& Name() const { return _path; }

		// A stdio stream over the file, for libraries that write to one; its writes come here.
		std::FILE* Stream();

		// The problem of a failed write: the system's reason when it refused a write, else
		// `libraryReason` (which may be empty).
		std::string WriteProblem(std::string const& libraryReason) const;
		// Flushes the stream and closes the file; ImageFileError when any write was refused.
		void Close();

	private:
		std::string _path;
		int _fd = -1;
		std::FILE* _stream = nullptr;
		int _refused = 0; // errno of the first write refused
	};

} // namespace Wendale::ImageIO
