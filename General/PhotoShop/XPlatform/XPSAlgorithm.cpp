/*
 * Runs a filter's processing over the host's image in two ways. Full processing cuts the filter
 * rectangle into the product's tiles, locks each tile as output, lets the product fill it at level
 * 0 and steps a progress bar per tile. Preview processing fills a pixel map at any pyramid level,
 * limited to the selection and then masked by it against the unprocessed input. Two static helpers
 * derive, from an OTF diameter scaled by the expansion factors, the full-processing tile side and
 * the preview's working level.
 */
#include "XPSAlgorithm.h"

#include <cmath>

#include "XException.h"
#include "XOTFParameters.h"
#include "XPSFilterRecordLock.h"
#include "XPSGetStuffFromFilterRecord.h"
#include "XPSInputImageLock.h"
#include "XPSOutputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XPSProgressBar.h"
#include "XPSSelectionLock.h"
#include "XStringConversions.h"
#include "XUsefulMaths.h"

// The border a full-processing tile reserves for the blur, in OTF diameters; it also sets the
// widest blur accepted.
float const XPSAlgorithm::finalExpansionFactor = 2.75f;
// The preview margin in OTF diameters; half of it is used as the margin around the area.
float const XPSAlgorithm::proxyExpansionFactor = 1.5f;

namespace
{
	// A non-negative float truncated toward zero to unsigned; negatives and NaN
	// count as 0, values beyond the range saturate.
	unsigned int TruncateToUnsigned(float x)
	{
		// A NaN fails every comparison, so this test sends NaN to 0 along with negatives and zero.
		if (!(x > 0.0f))
			return 0;
		// 4294967296 is 2^32, the first float past the unsigned range; casting it or anything
		// larger would be undefined.
		if (x >= 4294967296.0f)
			return 0xFFFFFFFFu;
		return static_cast<unsigned int>(x);
	}

	unsigned int const kLargestTile = 1024;
	unsigned int const kSmallestTile = 256;
}

XPSAlgorithm::XPSAlgorithm() : _isAutomation(false)
{
}

XPSAlgorithm::~XPSAlgorithm() = default;

void XPSAlgorithm::SetIsAutomation(XSelfDescriber const&, bool automated)
{
	_isAutomation = automated;
}

void XPSAlgorithm::ProcessInToOutputImage(XSelfDescriber const& parameters) const
{
	XMathRectInt<2, int> const area = GetOurFilterRect();
	XTilingHelper<2> const tiling = GetTilingHelper(area, parameters);
	XMathRectInt<2, int> const tiles = tiling.GetTilesUnderCells(area);
	// An empty filter rectangle gives no tiles, so the progress bar has no steps and the loop
	// never runs.
	std::size_t const count = tiles.IsEmpty() ? 0 : tiles.GetCount();
	XPSProgressBar progress(static_cast<unsigned int>(count), false);
	for (std::size_t i = 0; i < count; ++i)
	{
		// Tile i is taken in raster order, and the tiling maps it back to the pixel cells it
		// covers.
		XMathRectInt<2, int> const cells = tiling.GetCellsUnderTile(tiles.GetCellFromRasterIndex(i));
		XPSOutputImageLock output(cells);
		XPSPixelMap map = output.GetImagePixelMap();
		ProcessInToDstSelf(map, 0, parameters, false);
		progress.Increment();
	}
}

void XPSAlgorithm::ProcessInToDstWithMasking(XPSPixelMap& map, int level, XSelfDescriber const& parameters,
											 bool quick) const
{
	XASSERT(level <= 0);
	// Only the part of the map within the selection's bounds at this level is handed to the
	// product.
	XPSPixelMap selected = map.GetIntersection(XPSSelectionLock::GetSelectionBoundsAtLevel(level));
	ProcessInToDstSelf(selected, level, parameters, quick);
	ApplyMasking(map, level);
}

void XPSAlgorithm::ApplyMasking(XPSPixelMap& map, int level) const
{
	XPSInputImageLock input(map.GetBounds(), level);
	XPSPixelMap const unprocessed = input.GetImagePixelMap();
	XPSSelectionLock selection(map.GetBounds(), level);
	// Blends the processed pixels with the input through the selection's raster. Pixels outside
	// the selection bounds are not covered by that raster, so the input is copied back over them.
	MaskPixelMap(selection.GetSelectionRasterSpace(), map, unprocessed);
	ApplyFunctionOutsideRect([&unprocessed](XPSPixelMap const& part) { CopyPixelMap(unprocessed, part); }, map,
							 selection.GetSelectionBounds());
}

// Worked example: a diameter of 20 gives a border of 55 and a side of 220, rounded up to 256 and
// clamped to 256. The core is (256-55)/256, about 0.79, so 256 is returned. A diameter of 400
// gives a border of 1100, which the clamp of 1024 cannot hold, so the core is negative and the
// call throws.
unsigned int XPSAlgorithm::GetTileSizeForFullProcessing(XMathRectInt<2, int> const&, int, XOTFParameters const& otf)
{
	float const diameter = otf.GetOTFDiameter();
	unsigned int const border = TruncateToUnsigned(diameter * finalExpansionFactor);
	unsigned int side = TruncateToUnsigned(static_cast<float>(border) * 4.0f);
	side = GetRoundUpToPowerOf2(side);
	side = XMin(kLargestTile, XMax(kSmallestTile, side));
	// The subtraction is done in long long because the border can exceed the side.
	float const core =
		static_cast<float>(static_cast<long long>(side) - static_cast<long long>(border)) / static_cast<float>(side);
	if (core <= 0.1f)
	{
		// The widest blur whose border leaves more than a tenth of the largest tile.
		unsigned int const widest = TruncateToUnsigned(0.9f * kLargestTile / finalExpansionFactor);
		throw XExceptionWithString(
			"the blur is too wide to process: its diameter of " +
			MakeUnlimitedPrecisionStringFrom(static_cast<unsigned long>(TruncateToUnsigned(diameter))) +
			" pixels is above the limit of " + MakeUnlimitedPrecisionStringFrom(static_cast<unsigned long>(widest)) +
			" pixels");
	}
	return side;
}

int XPSAlgorithm::GetWorkingLevelForQuickProcessing(XMathRectInt<2, int> const& area, int level,
													XOTFParameters const& otf, unsigned int previewSize)
{
	XASSERT(previewSize > 0);
	unsigned int const margin = TruncateToUnsigned(otf.GetOTFDiameter() * proxyExpansionFactor) >> 1;
	XMathVector<2, int> const extents = area.GetDilate(static_cast<int>(margin)).GetExtents();
	float const largest = XMax(static_cast<float>(extents[0]), static_cast<float>(extents[1]));
	// Example: grown extents of 1030 by 630 with a preview size of 512 give log2(2.01), which
	// rounds up to 2. From level 0 the working level is -2. An area smaller than the preview gives
	// a negative c, and the min keeps the requested level.
	float const c = std::ceil(std::log2(largest / static_cast<float>(previewSize)));
	float const chosen = XMin(static_cast<float>(level) - c, 0.0f, static_cast<float>(level));
	// -15 is the lowest level GetRateFromLevel accepts. The chosen value is whole after ceil, so
	// the cast is exact.
	int working = chosen < -15.0f ? -15 : static_cast<int>(chosen);
	// Only during a filter call can the input bounds be asked for. Levels are raised until the
	// image keeps at least one pixel.
	if (XPSFilterRecordLock::HasFilterRecord())
	{
		while (working < 0 && XPSInputImageLockBase::GetInputImageBoundsAtLevel(working).IsEmpty())
			++working;
	}
	return working;
}
