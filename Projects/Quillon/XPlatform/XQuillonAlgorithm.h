#pragma once

#include <vector>

#include "XNoiseFilterParameters.h"
#include "XPSAlgorithm.h"
#include "XSpaceSupplier.h"

class XQuillonParamRegistry;

// The noise filter's algorithm. It keeps one noise-filter chain per pyramid
// level and kind of image, built on first use and kept for the object's life,
// so that previews after a change of the noise levels, and previews of the
// same area, reuse the forward transforms already computed. Every chain reads
// the noise levels from the one parameters field, which each request sets.
// Levels below the bottom level are served unfiltered. Full processing runs in
// tiles of 400 x 400 from the filter rectangle's left corner.
//
// Chains hold unguarded state: the object is used from one thread.
class XQuillonAlgorithm : public XPSAlgorithm
{
public:
	static int const kTileSide = 400;

	XQuillonAlgorithm();

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
	XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const& parameters) const override;

	static XNoiseFilterParameters GetFilterParamsFromParamRegistry(XQuillonParamRegistry const& registry);

	// The chain of a level (0 or below), made on first use.
	XFloatSupplier& GetGreyFilter(int level) const;
	XCSupplier& GetColourFilter(int level) const;

	std::size_t GetGreyFilterCount() const { return _greyFilters.size(); }
	std::size_t GetColourFilterCount() const { return _colourFilters.size(); }

private:
	mutable XNoiseFilterParameters _parameters;
	mutable std::vector<boost::shared_ptr<XFloatSupplier>> _greyFilters;
	mutable std::vector<boost::shared_ptr<XCSupplier>> _colourFilters;
};
