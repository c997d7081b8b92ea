#pragma once

#include <cstdint>

namespace Wendale::ImageIO
{

	// 16-bit files hold 0..65535; the host holds 0..32768. Both directions round so that
	// file -> host -> file returns the host value's file value unchanged, and host -> file
	// -> host is the identity.
	constexpr std::uint16_t FileToHost16(std::uint32_t fileValue)
	{
		return static_cast<std::uint16_t>((fileValue * 32768u + 32767u) / 65535u);
	}

	constexpr std::uint16_t HostToFile16(std::uint32_t hostValue)
	{
		return static_cast<std::uint16_t>((hostValue * 65535u + 16384u) / 32768u);
	}

	// Host 16-bit (0..32768) to 8-bit (0..255), rounded to nearest.
	constexpr std::uint8_t Host16To8(std::uint32_t hostValue)
	{
		return static_cast<std::uint8_t>((hostValue * 255u + 16384u) / 32768u);
	}

} // namespace Wendale::ImageIO
