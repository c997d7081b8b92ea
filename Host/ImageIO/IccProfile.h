#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wendale::ImageIO
{

	// The ICC profile an image read from `path` carries: the profile when it is whole (at least
	// its 128-byte header with the profile signature 'acsp', and as long as the header says);
	// one longer than its header says, where the bytes past that size are zeros and its tag
	// table and tags lie within it, cut to that size; empty, with a warning line naming `path`,
	// when it is damaged (a colour manager must not read past its end, and every output is to
	// hold one and the same profile), or larger than kLargestMetadataBytes.
	std::vector<std::uint8_t> ReadableIccProfile(std::vector<std::uint8_t> profile, std::string const& path);

	// Says that the file's profile could not be put together and was left out.
	void WarnIccProfileLeftOut(std::string const& path, std::string const& reason);

} // namespace Wendale::ImageIO
