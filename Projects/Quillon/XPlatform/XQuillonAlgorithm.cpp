/*
 * Runs the noise filter over one pixel map at one pyramid level. ProcessInToDstSelf copies the
 * registry's levels into the shared parameters field, then picks the colour or grey chain for that
 * level and writes the chain's output for the map's bounds into the map. GetFilter builds each
 * chain lazily in a vector indexed by minus the level, so each level's chain is made once and
 * reused by later requests. GetTilingHelper sets the tile size for full processing.
 */
#include "XQuillonAlgorithm.h"

#include "XPSGetStuffFromFilterRecord.h"
#include "XPSPixelMapFunctions.h"
#include "XPSSpaceSupplierFromInputImage.h"
#include "XQuillonParamRegistry.h"
#include "XSpaceSupplierThatNoiseFilters.h"

namespace
{
	// Entry -level of the vector, made on first use: the chain for the level,
	// or the plain input below the bottom level.
	template <class T>
	XSpaceSupplier<2, T>& GetFilter(std::vector<boost::shared_ptr<XSpaceSupplier<2, T>>>& filters,
									XNoiseFilterParameters const& parameters, int level)
	{
		// Levels are 0 or below, and the slot index is the level negated: level -2 uses slot 2.
		// Growing the vector fills new slots with null pointers, which mark chains not yet made.
		XASSERT(level <= 0);
		std::size_t const index = static_cast<std::size_t>(-level);
		if (filters.size() <= index)
			filters.resize(index + 1);
		boost::shared_ptr<XSpaceSupplier<2, T>>& entry = filters[index];
		if (!entry)
		{
			boost::shared_ptr<XSpaceSupplier<2, T>> const input =
				MakeSharedSupplier(new XPSSpaceSupplierFromInputImage<T>(level));
			// Below the bottom level the entry is the raw input, so those levels are served
			// unfiltered. Otherwise a filter chain wraps that same input.
			if (level < XNoiseFilterParameters::GetBottomLevel())
				entry = input;
			else
				entry = MakeSharedSupplier(new XSpaceSupplierThatNoiseFilters<T, T>(parameters, input, level));
		}
		return *entry;
	}

	template <class T, class Write>
	void Filter(XSpaceSupplier<2, T>& filter, XPSPixelMap& map, Write const& write)
	{
		// The supplier's output is locked for exactly the map's bounds, and write then converts
		// those floats into the map's own samples.
		XLockedRasterBuffer<2, T> result(filter.GetSpace(map.GetBounds()));
		write(result.GetSpace(), map);
	}
}

XQuillonAlgorithm::XQuillonAlgorithm()
{
}

boost::shared_ptr<XSelfDescriber>
XQuillonAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	return XQuillonParamRegistry().ManufactureFromReader(&storage);
}

XNoiseFilterParameters XQuillonAlgorithm::GetFilterParamsFromParamRegistry(XQuillonParamRegistry const& registry)
{
	XNoiseFilterParameters p;
	// Negative or non-finite registry values reach the filter as 0.
	p.SetLumaNoise(XQuillonParamRegistry::GetUsableNoiseLevel(registry.GetLuminance()));
	p.SetChromaNoise(XQuillonParamRegistry::GetUsableNoiseLevel(registry.GetChrominance()));
	return p;
}

XFloatSupplier& XQuillonAlgorithm::GetGreyFilter(int level) const
{
	return GetFilter(_greyFilters, _parameters, level);
}

XCSupplier& XQuillonAlgorithm::GetColourFilter(int level) const
{
	return GetFilter(_colourFilters, _parameters, level);
}

void XQuillonAlgorithm::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& p, bool) const
{
	long const mode = GetImageMode();
	XASSERT(XPSPixelMap::GetChannelCount(mode) == map.GetChannelCount());
	// The reference dynamic_cast throws std::bad_cast if the parameters are of another class.
	XQuillonParamRegistry const& registry = dynamic_cast<XQuillonParamRegistry const&>(p);
	// The levels are stored before the empty-bounds return, so they follow the latest registry
	// even when nothing is drawn.
	_parameters = GetFilterParamsFromParamRegistry(registry);
	if (map.GetBounds().IsEmpty())
		return;
	// Colour modes go through the colour chain, and every other mode goes through the grey chain.
	if (XPSPixelMap::IsGloriousTechnicolorTM(mode))
		Filter(GetColourFilter(level), map, CopyCFloatVectorToPixelMap);
	else
		Filter(GetGreyFilter(level), map, CopyFloatLuminanceToPixelMap);
}

XTilingHelper<2> XQuillonAlgorithm::GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const&) const
{
	// The tiling rectangle starts at the area's left corner and spans kTileSide in both
	// directions, which gives 400 x 400 tiles.
	return XTilingHelper<2>(
		XMathRectInt<2, int>(MakeRectFromLeftAndExtents(area.GetLeft(), MakeVector(kTileSide, kTileSide))));
}
