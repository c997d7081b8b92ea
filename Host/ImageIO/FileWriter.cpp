#include "FileWriter.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "ImageFileError.h"

namespace Wendale::ImageIO
{
	namespace
	{

		ssize_t WriteToCookie(void* cookie, char const* data, std::size_t size)
		{
			// stdio takes 0 for a failed write; the reason stays with the writer
			return static_cast<FileWriter*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : 0;
		}

		std::string Reason(int error)
		{
			return error == ENOSPC ? "no space left on the device" : std::strerror(error);
		}

	} // namespace

	FileWriter::FileWriter(std::string const& path)
		: path_(path), fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
	{
		if (fd_ < 0)
			throw ImageFileError(path, std::string("cannot open: ") + std::strerror(errno));
	}

	FileWriter::~FileWriter()
	{
		if (stream_ != nullptr)
			std::fclose(stream_);
		if (fd_ >= 0)
			::close(fd_);
	}

	bool FileWriter::Write(void const* data, std::size_t size)
	{
		auto const* bytes = static_cast<std::uint8_t const*>(data);
		while (size != 0 && refused_ == 0)
		{
			const ssize_t written = ::write(fd_, bytes, size);
			if (written < 0 && errno == EINTR)
				continue;
			if (written <= 0)
				refused_ = written < 0 ? errno : EIO;
			else
			{
				bytes += written;
				size -= static_cast<std::size_t>(written);
			}
		}
		return refused_ == 0;
	}

	bool FileWriter::WriteAt(std::uint64_t offset, void const* data, std::size_t size)
	{
		if (refused_ == 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
			refused_ = errno;
		return Write(data, size);
	}

	std::FILE* FileWriter::Stream()
	{
		if (stream_ == nullptr)
		{
			stream_ = ::fopencookie(this, "w", cookie_io_functions_t{nullptr, WriteToCookie, nullptr, nullptr});
			if (stream_ == nullptr)
				throw std::bad_alloc();
		}
		return stream_;
	}

	std::string FileWriter::WriteProblem(std::string const& libraryReason) const
	{
		if (refused_ != 0)
			return "write failed: " + Reason(refused_);
		return "write failed" + (libraryReason.empty() ? std::string() : " (" + libraryReason + ")");
	}

	void FileWriter::Close()
	{
		std::FILE* stream = stream_;
		stream_ = nullptr;
		bool const flushed = stream == nullptr || std::fclose(stream) == 0;
		int const fd = fd_;
		fd_ = -1;
		if (::close(fd) != 0 && refused_ == 0 && errno != EINTR)
			refused_ = errno;
		if (!flushed || refused_ != 0)
			throw ImageFileError(path_, WriteProblem({}));
	}

} // namespace Wendale::ImageIO
