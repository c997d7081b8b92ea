#include "EmbeddedPictures.h"

#include <algorithm>

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
		// Far more marker segments than a camera's preview has before its first scan
		// (quantisation and Huffman tables, restart interval, a few application segments).
		constexpr int kMostSegmentsBeforeTheScan = 64;

		bool IsFrameHeader(std::uint8_t marker)
		{
			return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
		}

		// Where the headers of the JPEG stream whose SOI is at `start` end (after its first scan's
		// header), or kNotFound when the bytes there are not such a stream.
		std::size_t HeadersEnd(std::vector<std::uint8_t> const& bytes, std::size_t start)
		{
			std::size_t const size = bytes.size();
			std::size_t at = start + 2;
			bool framed = false;
			for (int segment = 0; segment < kMostSegmentsBeforeTheScan; ++segment)
			{
				while (at + 1 < size && bytes[at] == 0xFF && bytes[at + 1] == 0xFF)
					++at; // fill bytes
				if (at + 4 > size || bytes[at] != 0xFF)
					return kNotFound;
				std::uint8_t const marker = bytes[at + 1];
				std::size_t const length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
				if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD9) || length < 2 || length > size - at - 2)
					return kNotFound;
				std::uint8_t const* body = bytes.data() + at + 4;
				if (IsFrameHeader(marker))
				{
					if (length < 8)
						return kNotFound;
					unsigned const precision = body[0], width = (unsigned{body[3]} << 8) | body[4],
								   components = body[5];
					if ((precision != 8 && precision != 12 && precision != 16) || width == 0 || components == 0 ||
						components > 4 || length != 8 + 3 * std::size_t{components})
						return kNotFound;
					framed = true;
				}
				else if (marker == 0xDA)
				{
					unsigned const components = length > 2 ? body[0] : 0;
					if (!framed || components == 0 || components > 4 || length != 6 + 2 * std::size_t{components})
						return kNotFound;
					return at + 2 + length;
				}
				at += 2 + length;
			}
			return kNotFound;
		}

		std::size_t Find(std::vector<std::uint8_t> const& bytes, std::size_t from, std::uint8_t first,
						 std::uint8_t second)
		{
			for (std::size_t at = from; at + 1 < bytes.size(); ++at)
				if (bytes[at] == first && bytes[at + 1] == second)
					return at;
			return kNotFound;
		}

		bool Overlaps(std::size_t begin, std::size_t end,
					  std::vector<std::pair<std::uint64_t, std::uint64_t>> const& ranges)
		{
			return std::any_of(ranges.begin(), ranges.end(),
							   [&](auto const& range) { return begin < range.second && range.first < end; });
		}

	} // namespace

	std::size_t BlankJpegStreams(std::vector<std::uint8_t>& bytes,
								 std::vector<std::pair<std::uint64_t, std::uint64_t>> const& fixed)
	{
		std::size_t blanked = 0;
		// The last search for an EOI: where it started and what it found. Streams are taken in
		// order, so a search is only repeated past what the last one found.
		std::size_t searchedFrom = kNotFound, endMarker = kNotFound;
		for (std::size_t at = Find(bytes, 0, 0xFF, 0xD8); at != kNotFound; at = Find(bytes, at, 0xFF, 0xD8))
		{
			std::size_t const headersEnd = HeadersEnd(bytes, at);
			if (headersEnd == kNotFound || Overlaps(at, headersEnd, fixed))
			{
				++at;
				continue;
			}
			if (searchedFrom == kNotFound || searchedFrom > headersEnd ||
				(endMarker != kNotFound && endMarker < headersEnd))
			{
				searchedFrom = headersEnd;
				endMarker = Find(bytes, headersEnd, 0xFF, 0xD9);
			}
			std::size_t end = endMarker == kNotFound ? headersEnd : endMarker + 2;
			if (Overlaps(at, end, fixed))
				end = headersEnd;
			std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end),
					  std::uint8_t{0});
			++blanked;
			at = end;
		}
		return blanked;
	}

} // namespace Wendale::ImageIO
