#include "PngMetadataChunks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr std::size_t kLongestKeyword = 79;

		// A zlib stream inflating to at most kLargestPngChunkContent bytes.
		class Inflation
		{
		public:
			Inflation()
			{
				if (inflateInit(&_stream) != Z_OK)
					throw std::bad_alloc();
			}
			~Inflation() { inflateEnd(&_stream); }
			Inflation(Inflation const&) = delete;
			Inflation& operator=(Inflation const&) = delete;

			// Inflates `data` into `chunk`'s content, or says why it cannot.
			void Run(std::uint8_t const* data, std::size_t size, PngChunkContent& chunk)
			{
				std::uint8_t buffer[1 << 16];
				_stream.next_in = const_cast<Bytef*>(data);
				_stream.avail_in = static_cast<uInt>(size); // a chunk holds less than 2^31 bytes
				int status = Z_OK;
				while (status == Z_OK)
				{
					_stream.next_out = buffer;
					_stream.avail_out = sizeof buffer;
					status = inflate(&_stream, Z_NO_FLUSH);
					std::size_t const produced = sizeof buffer - _stream.avail_out;
					if (chunk.content.size() + produced > kLargestPngChunkContent)
					{
						chunk.content.clear();
						chunk.tooLarge = true;
						return;
					}
					chunk.content.insert(chunk.content.end(), buffer, buffer + produced);
				}
				if (status == Z_MEM_ERROR)
					throw std::bad_alloc();
				if (status != Z_STREAM_END)
				{
					chunk.content.clear();
					chunk.problem = "whose compressed data do not decompress";
				}
			}

		private:
			z_stream _stream{};
		};

		// The content after `at` (compressed when `compressed`) into `chunk`.
		void TakeContent(std::uint8_t const* data, std::size_t size, std::size_t at, bool compressed,
						 PngChunkContent& chunk)
		{
			if (compressed)
				Inflation().Run(data + at, size - at, chunk);
			else if (size - at > kLargestPngChunkContent)
				chunk.tooLarge = true;
			else
				chunk.content.assign(data + at, data + size);
		}

		// The position after the NUL that ends the field starting at `at`; npos when none does.
		std::size_t PastField(std::uint8_t const* data, std::size_t size, std::size_t at)
		{
			if (at >= size)
				return std::string::npos;
			std::uint8_t const* const end = std::find(data + at, data + size, 0);
			return end == data + size ? std::string::npos : static_cast<std::size_t>(end - data) + 1;
		}

	} // namespace

	std::string PngChunkKeyword(std::uint8_t const* data, std::size_t size)
	{
		std::size_t const end = PastField(data, std::min(size, kLongestKeyword + 1), 0);
		if (end == std::string::npos || end < 2)
			return {};
		return std::string(data, data + end - 1);
	}

	PngChunkContent ReadPngChunkContent(char const type[4], std::uint8_t const* data, std::size_t size)
	{
		PngChunkContent chunk;
		std::string const keyword = PngChunkKeyword(data, size);
		std::size_t at = keyword.size() + 1;
		auto const missing = [&chunk]() {
			chunk.problem = "without its separators";
			return chunk;
		};
		if (keyword.empty())
			return missing();
		if (std::memcmp(type, "tEXt", 4) == 0)
		{
			TakeContent(data, size, at, false, chunk);
			return chunk;
		}
		bool compressed = true;
		if (std::memcmp(type, "iTXt", 4) == 0)
		{
			if (size - at < 2)
				return missing();
			compressed = data[at] != 0;
			at += 1;
		}
		if (at >= size)
			return missing();
		if (compressed && data[at] != 0)
		{
			chunk.problem = "of an unknown compression method";
			return chunk;
		}
		at += 1;
		if (std::memcmp(type, "iTXt", 4) == 0)
		{
			at = PastField(data, size, at); // the language
			if (at != std::string::npos)
				at = PastField(data, size, at); // the translated keyword
			if (at == std::string::npos)
				return missing();
		}
		TakeContent(data, size, at, compressed, chunk);
		return chunk;
	}

} // namespace Wendale::ImageIO
