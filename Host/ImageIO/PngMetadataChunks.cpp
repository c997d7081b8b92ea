/*
 * Reads the content of PNG text chunks and converts "raw profile" hex text to and from bytes.
 * ReadPngChunkContent takes the NUL-ended keyword from PngChunkKeyword, steps over the separator
 * fields for the chunk type, and hands the rest to TakeContent. TakeContent copies the rest as is
 * or inflates it with a single-use Inflation, capping it at kLargestPngChunkContent. Faults are
 * reported in the PngChunkContent's problem text or tooLarge flag; only allocation failure throws.
 * RawProfileText and RawProfileBytes write and parse the raw profile layout: a type line, a
 * length, then hex digits.
 */
#include "PngMetadataChunks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

namespace Wendale::ImageIO
{
	namespace
	{

		// A zlib stream inflating to at most kLargestPngChunkContent bytes.
		class Inflation
		{
		public:
			Inflation()
			{
				// A failed zlib setup is reported as std::bad_alloc, so callers see one exception
				// type for lack of memory.
				if (inflateInit(&_stream) != Z_OK)
					throw std::bad_alloc();
			}
			~Inflation() { inflateEnd(&_stream); }
			Inflation(Inflation const&) = delete;
			Inflation& operator=(Inflation const&) = delete;

			// Inflates `data` into `chunk`'s content, or says why it cannot.
			void Run(std::uint8_t const* data, std::size_t size, PngChunkContent& chunk)
			{
				// This 64 KiB stack buffer is refilled on each inflate round, and its output is
				// appended to the chunk.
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
					// The cap is checked before appending, so partial output is dropped rather
					// than kept truncated.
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
				// The loop also ends on statuses such as Z_BUF_ERROR for truncated input or
				// Z_DATA_ERROR; these, unlike the end of stream, leave no content.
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
			// Requires at <= size, which ReadPngChunkContent's checks ensure.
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
			auto const* const end = static_cast<std::uint8_t const*>(std::memchr(data + at, 0, size - at));
			// The + 1 steps past the NUL, so the result is where the next field begins.
			return end == nullptr ? std::string::npos : static_cast<std::size_t>(end - data) + 1;
		}

		int HexDigit(std::uint8_t c)
		{
			if (c >= '0' && c <= '9')
				return c - '0';
			if (c >= 'a' && c <= 'f')
				return c - 'a' + 10;
			if (c >= 'A' && c <= 'F')
				return c - 'A' + 10;
			return -1;
		}

		bool IsSpace(std::uint8_t c)
		{
			return c == '\n' || c == '\r' || c == ' ' || c == '\t';
		}

	} // namespace

	std::string_view PngChunkKeyword(std::uint8_t const* data, std::size_t size)
	{
		// Only the first kPngKeywordFieldBytes may hold the NUL. end < 2 rejects an empty keyword;
		// for "Title\0…", end is 6 and the view holds 5 characters.
		std::size_t const end = PastField(data, std::min(size, kPngKeywordFieldBytes), 0);
		if (end == std::string::npos || end < 2)
			return {};
		return std::string_view(reinterpret_cast<char const*>(data), end - 1);
	}

	PngChunkContent ReadPngChunkContent(char const type[4], std::uint8_t const* data, std::size_t size)
	{
		PngChunkContent chunk;
		std::string_view const keyword = PngChunkKeyword(data, size);
		// This is the first byte after the keyword's NUL.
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
		// Any type other than tEXt or iTXt is read as compressed, with a method byte after the
		// keyword.
		bool compressed = true;
		if (std::memcmp(type, "iTXt", 4) == 0)
		{
			// An iTXt chunk needs both the compression flag byte and the method byte.
			if (size - at < 2)
				return missing();
			compressed = data[at] != 0;
			at += 1;
		}
		if (at >= size)
			return missing();
		// The method byte is checked only for compressed content; an uncompressed iTXt skips it
		// unread.
		if (compressed && data[at] != 0)
		{
			chunk.problem = "of an unknown compression method";
			return chunk;
		}
		at += 1;
		if (std::memcmp(type, "iTXt", 4) == 0)
		{
			// iTXt has two more NUL-ended fields before its text.
			at = PastField(data, size, at); // the language
			if (at != std::string::npos)
				at = PastField(data, size, at); // the translated keyword
			if (at == std::string::npos)
				return missing();
		}
		TakeContent(data, size, at, compressed, chunk);
		return chunk;
	}

	std::string RawProfileText(char const* type, std::vector<std::uint8_t> const& bytes)
	{
		static constexpr char kHex[] = "0123456789abcdef";
		std::string length = std::to_string(bytes.size());
		// For 3 bytes of type "exif", the header is "\nexif\n" followed by seven spaces and "3",
		// so the length is right-aligned to width 8.
		std::string text =
			"\n" + std::string(type) + "\n" + std::string(length.size() < 8 ? 8 - length.size() : 0, ' ') + length;
		text.reserve(text.size() + bytes.size() * 2 + bytes.size() / 36 + 2);
		for (std::size_t i = 0; i < bytes.size(); ++i)
		{
			// Each line holds 36 bytes, which is 72 hex digits.
			if (i % 36 == 0)
				text.push_back('\n');
			text.push_back(kHex[bytes[i] >> 4]);
			text.push_back(kHex[bytes[i] & 0x0F]);
		}
		text.push_back('\n');
		return text;
	}

	std::string RawProfileBytes(std::vector<std::uint8_t> const& text, std::vector<std::uint8_t>& bytes)
	{
		// past the line feeds before the type, the type and the line feed after it
		auto const type = std::find_if(text.begin(), text.end(), [](std::uint8_t c) { return c != '\n'; });
		// at rests on the line feed after the type, which the whitespace skip below passes over.
		std::size_t at = static_cast<std::size_t>(std::find(type, text.end(), '\n') - text.begin());
		std::size_t length = 0;
		while (at < text.size() && IsSpace(text[at]))
			++at;
		std::size_t digits = 0;
		for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 10; ++at, ++digits)
			length = length * 10 + static_cast<std::size_t>(text[at] - '0');
		// At most 10 digits are read. Each byte needs two digits, so a length above half the text
		// cannot be met.
		if (digits == 0 || length > text.size() / 2)
			return "no length, or a length beyond its digits";
		// A length of 0 (as some writers state it) takes every digit there is, as exiftool
		// reads it.
		bool const stated = length != 0;
		bytes.reserve(stated ? length : (text.size() - at) / 2);
		int high = -1;
		// Reading stops once the stated length is reached, so any text after it is ignored.
		for (; at < text.size() && (!stated || bytes.size() < length); ++at)
		{
			if (IsSpace(text[at]))
				continue;
			int const digit = HexDigit(text[at]);
			if (digit < 0)
				return "not hexadecimal digits";
			// Whitespace may fall even between the two digits of one byte.
			if (high < 0)
			{
				high = digit;
			}
			else
			{
				bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
				high = -1;
			}
		}
		if (stated && bytes.size() != length)
			return "fewer digits than its length";
		if (high >= 0)
			return "an odd number of digits";
		return {};
	}

} // namespace Wendale::ImageIO
