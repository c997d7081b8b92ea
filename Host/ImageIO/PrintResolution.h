#pragma once

#include <cstdint>
#include <optional>

namespace Wendale::ImageIO
{

	// The size a picture is meant to print at: pixels per unit across (x) and down (y), both
	// positive. Without a unit the two give only the pixels' aspect ratio.
	enum class ResolutionUnit { None, Inch, Centimetre };
	struct PrintResolution
	{
		double x = 0;
		double y = 0;
		ResolutionUnit unit = ResolutionUnit::Inch;
	};

	// The unit a TIFF or EXIF ResolutionUnit code names (1 none, 2 inch, 3 centimetre); nothing
	// for another code. A JFIF header's density unit is that code less one.
	std::optional<ResolutionUnit> ResolutionUnitOfCode(std::uint32_t code);
	// The TIFF or EXIF ResolutionUnit code of a unit.
	std::uint16_t CodeOfResolutionUnit(ResolutionUnit unit);

	// What a TIFF writer states where the picture gives no resolution: 72 pixels per inch.
	constexpr PrintResolution kUsualTiffResolution{72, 72, ResolutionUnit::Inch};

	// A resolution in whole pixels per unit, as JPEG's JFIF header (per inch or centimetre,
	// up to 65535) and PNG's pHYs chunk (per metre) hold it.
	struct WholeDensity
	{
		std::uint32_t x = 0;
		std::uint32_t y = 0;
	};

	// The resolution of a PNG file's pHYs chunk in pixels per metre: in inches where that is a
	// whole number of pixels per inch (as far as whole pixels per metre tell: 2835 is 72 dpi),
	// else in centimetres.
	PrintResolution ResolutionFromPixelsPerMetre(std::uint32_t x, std::uint32_t y);
	// The pHYs chunk's values: pixels per metre, or for a resolution without a unit the ratio
	// itself; at least 1 and at most 2^31 - 1, as PNG allows.
	WholeDensity PixelsPerMetre(PrintResolution const& resolution);
	// The JFIF header's density: whole pixels (1..65535) per inch or per centimetre, in the unit
	// whose whole numbers come the closer to the resolution (28.34 per centimetre, as some
	// programs state 72 per inch, is 72 per inch rather than 28 per centimetre, 71.12 per
	// inch; 30 per centimetre stays so), its own where they come as close; without a unit, the
	// ratio rounded.
	PrintResolution JfifDensity(PrintResolution const& resolution);

} // namespace Wendale::ImageIO
