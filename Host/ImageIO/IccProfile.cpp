#include "IccProfile.h"

#include <algorithm>
#include <cstring>

#include "ImageFileWarnings.h"
#include "TiffStructure.h"

namespace Wendale::ImageIO
{

	namespace
	{

		constexpr std::size_t kHeaderBytes = 128;

		// Whether the profile reads whole within its first `size` bytes: its tag table (the count
		// of tags after the header, then 12 bytes a tag) and every tag's data lie within them; of
		// a profile of version 4 or later, whose tags' data are padded to whole words, `size` is
		// whole words too.
		bool ReadsWholeWithin(std::vector<std::uint8_t> const& profile, std::uint32_t size)
		{
			constexpr std::uint64_t kTagTableBytes = kHeaderBytes + 4;
			constexpr std::uint64_t kTagBytes = 12;
			if (size < kTagTableBytes)
				return false;
			std::uint64_t const tags = ReadU32(&profile[kHeaderBytes], ByteOrder::BigEndian);
			if (kTagTableBytes + kTagBytes * tags > size)
				return false;
			for (std::uint64_t tag = 0; tag < tags; ++tag)
			{
				std::uint8_t const* const entry = &profile[kTagTableBytes + kTagBytes * tag];
				std::uint64_t const offset = ReadU32(entry + 4, ByteOrder::BigEndian);
				std::uint64_t const bytes = ReadU32(entry + 8, ByteOrder::BigEndian);
				if (offset + bytes > size)
					return false;
			}
			return profile[8] < 4 || size % 4 == 0;
		}

	} // namespace

	std::vector<std::uint8_t> ReadableIccProfile(std::vector<std::uint8_t> profile, std::string const& path)
	{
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
		std::uint32_t const declared = ReadU32(profile.data(), ByteOrder::BigEndian);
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
		if (declared < profile.size())
		{
			// Zeros past the size are a writer's padding, and the profile is what lies within its
			// size where it reads whole there; anything else leaves in doubt which size is right.
			bool const padded =
				std::all_of(profile.begin() + declared, profile.end(), [](std::uint8_t byte) { return byte == 0; });
			if (!padded || !ReadsWholeWithin(profile, declared))
			{
				WarnIccProfileLeftOut(path, "its header gives " + std::to_string(declared) + " bytes of its " +
												std::to_string(profile.size()));
				return {};
			}
			profile.resize(declared);
		}
		return profile;
	}

	void WarnIccProfileLeftOut(std::string const& path, std::string const& reason)
	{
		WarnAboutImageFile(path, "ICC profile damaged (" + reason + "); left out");
	}

} // namespace Wendale::ImageIO
