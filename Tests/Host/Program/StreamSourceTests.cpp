// A stream (standard input, a pipe) read by the image readers: each format reads as the
// file does, and the stream is taken no further than the megapixel limit allows, whether
// it is read as it comes (JPEG) or copied whole first (TIFF).
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "StreamSource.h"

using Wendale::HostProgram::StreamSource;
using Wendale::TestSupport::TemporaryFolder;

namespace
{

	// The bytes sent into a stream by a thread of their own, for as long as its reader reads.
	class SentStream
	{
	public:
		explicit SentStream(std::vector<std::uint8_t> bytes)
		{
			int ends[2];
			if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
				throw std::runtime_error("no socket pair");
			_readEnd = ends[0];
			_sender = std::thread([bytes = std::move(bytes), fd = ends[1]] {
				for (std::size_t sent = 0; sent < bytes.size();)
				{
					ssize_t const put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
					if (put <= 0)
						break; // the reader has gone
					sent += static_cast<std::size_t>(put);
				}
				::close(fd);
			});
		}
		~SentStream() { _sender.join(); }
		SentStream(SentStream const&) = delete;
		SentStream& operator=(SentStream const&) = delete;

		// The end to read, for a StreamSource to own.
		int ReadEnd() const { return _readEnd; }

	private:
		int _readEnd = -1;
		std::thread _sender;
	};

	TEST(StreamSources, EachFormatReadsAsTheFile)
	{
		TemporaryFolder folder;
		for (char const* name : {"in.tif", "in.png", "in.jpg"})
		{
			SCOPED_TRACE(name);
			Wendale::ImageIO::HostImage image = Wendale::TestSupport::PatternImage(40, 30, 3, 8);
			image.SetExif(Wendale::TestSupport::CameraExifBlock(Wendale::ImageIO::ByteOrder::LittleEndian));
			Wendale::ImageIO::WriteImageFile(image, folder.Path(name));
			Wendale::ImageIO::HostImage const file = Wendale::ImageIO::ReadImageFile(folder.Path(name));
			SentStream stream(Wendale::TestSupport::ReadBytes(folder.Path(name)));
			StreamSource source(stream.ReadEnd(), "standard input", 1, {});
			Wendale::ImageIO::HostImage const read = Wendale::ImageIO::ReadImage(source);
			EXPECT_TRUE(Wendale::TestSupport::SamePixels(read, file));
			EXPECT_EQ(read.Exif(), file.Exif());
		}
	}

	TEST(StreamSources, AreTakenNoFurtherThanTheLimit)
	{
		// 32 MiB for metadata at a limit of 0 megapixels, and more than that in each stream.
		std::size_t const beyond = (std::size_t{32} << 20) + (1 << 20);
		// A JPEG file of comments without end, read as it comes.
		std::vector<std::uint8_t> comments = {0xFF, 0xD8};
		while (comments.size() < beyond)
		{
			comments.insert(comments.end(), {0xFF, 0xFE, 0xFF, 0xFF});
			comments.resize(comments.size() + 0xFFFD, 'c');
		}
		// A TIFF header and nothing but zeros, copied whole first.
		std::vector<std::uint8_t> zeros(beyond, 0);
		std::copy_n("II*\0", 4, zeros.begin());
		for (std::vector<std::uint8_t> const* bytes : {&comments, &zeros})
		{
			SentStream stream(*bytes);
			StreamSource source(stream.ReadEnd(), "standard input", 0, {});
			try
			{
				Wendale::ImageIO::ReadImage(source);
				ADD_FAILURE() << "read";
			}
			catch (Wendale::ImageIO::ImageTooLargeError const& error)
			{
				EXPECT_EQ("more than 32 MiB, more than an image file of at most 0 megapixels holds", error.Problem());
			}
		}
	}

} // namespace
