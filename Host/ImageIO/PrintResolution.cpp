#include "PrintResolution.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Wendale::ImageIO
{
	namespace
	{

		constexpr double kMetresPerInch = 0.0254;

		std::uint32_t Whole(double value, double largest)
		{
			return static_cast<std::uint32_t>(std::clamp(std::round(value), 1.0, largest));
		}

		// Pixels per inch from pixels per metre, a whole number where the metres could have
		// come from one: whole pixels per metre are off by at most 0.0127 per inch.
		double PerInch(std::uint32_t perMetre)
		{
			double const perInch = perMetre * kMetresPerInch;
			return std::abs(perInch - std::round(perInch)) <= 0.5 * kMetresPerInch ? std::round(perInch) : perInch;
		}

	} // namespace

	PrintResolution ResolutionFromPixelsPerMetre(std::uint32_t x, std::uint32_t y)
	{
		double const perInchX = PerInch(x), perInchY = PerInch(y);
		if (perInchX == std::round(perInchX) && perInchY == std::round(perInchY))
			return {perInchX, perInchY, ResolutionUnit::Inch};
		return {x / 100.0, y / 100.0, ResolutionUnit::Centimetre};
	}

	WholeDensity PixelsPerMetre(PrintResolution const& resolution)
	{
		double const toMetres = resolution.unit == ResolutionUnit::Inch         ? 1 / kMetresPerInch
								: resolution.unit == ResolutionUnit::Centimetre ? 100.0
																				: 1.0;
		constexpr double kLargest = 2147483647.0;
		return {Whole(resolution.x * toMetres, kLargest), Whole(resolution.y * toMetres, kLargest)};
	}

	PrintResolution JfifDensity(PrintResolution const& resolution)
	{
		PrintResolution own{static_cast<double>(Whole(resolution.x, 65535.0)),
							static_cast<double>(Whole(resolution.y, 65535.0)), resolution.unit};
		if (resolution.unit == ResolutionUnit::None)
			return own;
		// (pixels per centimetre are 2.54 times fewer than per inch)
		double const toOther =
			resolution.unit == ResolutionUnit::Inch ? 1 / (100 * kMetresPerInch) : 100 * kMetresPerInch;
		PrintResolution const other{static_cast<double>(Whole(resolution.x * toOther, 65535.0)),
									static_cast<double>(Whole(resolution.y * toOther, 65535.0)),
									resolution.unit == ResolutionUnit::Inch ? ResolutionUnit::Centimetre
																			: ResolutionUnit::Inch};
		// how far each is from the resolution, relative to it, in the resolution's unit
		auto const off = [&](PrintResolution const& density, double toOwn) {
			return std::max(std::abs(density.x * toOwn - resolution.x) / resolution.x,
							std::abs(density.y * toOwn - resolution.y) / resolution.y);
		};
		return off(other, 1 / toOther) < off(own, 1) ? other : own;
	}

	std::optional<ResolutionUnit> ResolutionUnitOfCode(std::uint32_t code)
	{
		constexpr ResolutionUnit kUnits[] = {ResolutionUnit::None, ResolutionUnit::Inch, ResolutionUnit::Centimetre};
		if (code < 1 || code > std::size(kUnits))
			return std::nullopt;
		return kUnits[code - 1];
	}

	std::uint16_t CodeOfResolutionUnit(ResolutionUnit unit)
	{
		return unit == ResolutionUnit::Inch ? 2 : unit == ResolutionUnit::Centimetre ? 3 : 1;
	}

} // namespace Wendale::ImageIO
