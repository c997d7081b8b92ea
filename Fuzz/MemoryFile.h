#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Fuzz
{

	// A file that lives in memory only (memfd_create), for readers and writers that take a
	// path: Path() names it through /proc/self/fd, so opening the path opens this file.
	// Any failure of the system calls ends the process: a fuzz target cannot go on without it.
	class MemoryFile
	{
	public:
		MemoryFile(const std::uint8_t* data, std::size_t size);
		MemoryFile() : MemoryFile(nullptr, 0) {}
		~MemoryFile();
		MemoryFile(const MemoryFile&) = delete;
		MemoryFile& operator=(const MemoryFile&) = delete;

		const std::string& Path() const { return path_; }
		std::vector<std::uint8_t> Bytes() const; // what the file holds now

	private:
		int fd_ = -1;
		std::string path_;
	};

} // namespace Fuzz
