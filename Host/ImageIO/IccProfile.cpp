#include "IccProfile.h"

#include <cstring>

#include "ImageFileWarnings.h"
#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	std::vector<std::uint8_t> ReadableIccProfile(std::vector<std::uint8_t> profile, std::string const& path)
	{
		constexpr std::size_t kHeaderBytes = 128;
		if (profile.empty())
			return profile;
		if (profile.size() > kLargestMetadataBytes)
		{
			WarnAboutImageFile(path, "ICC profile too large (" + MoreThanTheLargestMetadata() + "); left out");
			return {};
		}
		if (profile.size() < kHeaderBytes)
		{
			WarnIccProfileLeftOut(path, "shorter than its header");
			return {};
		}
		std::uint32_t const declared = (std::uint32_t{profile[0]} << 24) | (std::uint32_t{profile[1]} << 16) |
									   (std::uint32_t{profile[2]} << 8) | std::uint32_t{profile[3]};
		if (declared > profile.size())
		{
			WarnIccProfileLeftOut(path, "truncated: " + std::to_string(profile.size()) + " of " +
											std::to_string(declared) + " bytes");
			return {};
		}
		if (std::memcmp(&profile[36], "acsp", 4) != 0)
		{
			WarnIccProfileLeftOut(path, "no ICC signature in its header");
			return {};
		}
		return profile;
	}

	void WarnIccProfileLeftOut(std::string const& path, std::string const& reason)
	{
		WarnAboutImageFile(path, "ICC profile damaged (" + reason + "); left out");
	}

} // namespace Wendale::ImageIO
