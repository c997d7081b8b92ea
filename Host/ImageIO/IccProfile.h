#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Wendale::ImageIO
{

	// The ICC profile an image read from `path` carries: the profile when it is whole (at least
	// its 128-byte header with the profile signature 'acsp', and as long as the header says);
	// empty, with a warning line naming `path`, when it is damaged, for a colour manager must
	// not read past its end, or larger than kLargestMetadataBytes.
	std::vector<std::uint8_t> ReadableIccProfile(std::vector<std::uint8_t> profile, std::string const& path);

	// Says that the file's profile could not be put together and was left out.
	void WarnIccProfileLeftOut(std::string const& path, std::string const& reason);

} // namespace Wendale::ImageIO
