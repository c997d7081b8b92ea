#pragma once

#include <boost/shared_ptr.hpp>

#include "XFilterThatUsesAnOTF.h"
#include "XFrequencyHermetian.h"
#include "XOTFParameters.h"
#include "XPSAlgorithm.h"
#include "XParametersThatCanProvideOTFInformation.h"

// The algorithm base of the filters that work with a defocus OTF (focus
// correction deblurs, lens blur blurs). It adds to the host layer's algorithm:
//  - the tile size and working pyramid level of a request, and the square
//    tile box at the working level that the product filters;
//  - a cache of one frequency-domain filter, reused only for the same OTF
//    parameters (kind, strength at its level, camera values) and the same
//    tile size, and of the parameter set the product last used;
//  - the tiling of full processing: tiles of the full-processing size spaced
//    so that neighbours overlap by 2.75 OTF diameters.
// The caches are mutable: the host layer's processing interface is const.
class XPSAlgorithmThatUsesAnOTF : public XPSAlgorithm
{
public:
	XPSAlgorithmThatUsesAnOTF();
	~XPSAlgorithmThatUsesAnOTF() override;

	// Fails an assertion for a level above 0; an empty map is left alone.
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
	XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const& parameters) const override;

	// The product fills the map at the output level from the input at the
	// working level, over the tile box (at the working level).
	virtual void SpecificProcessInToDstSelf(XPSPixelMap& map, int outputLevel, int workingLevel,
											XMathRectInt<2, int> const& tileBox,
											XSelfDescriber const& parameters) const = 0;
	virtual boost::shared_ptr<XFilterThatUsesAnOTF>
	GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const = 0;
	// Called after every rebuild of the filter; does nothing here.
	virtual void DoAdditionalUpdatesToOTFFilterFor(XOTFParameters const& otf,
												   XMathRectInt<2, int> const& tileBox) const;

	boost::shared_ptr<XFilterThatUsesAnOTF> GetFilter() const { return _filter; }
	void SetFilter(boost::shared_ptr<XFilterThatUsesAnOTF> const& filter) const { _filter = filter; }
	bool HasCachedParameters() const { return static_cast<bool>(_cachedParameters); }
	// Fails an assertion when none are cached.
	XParametersThatCanProvideOTFInformation const& GetCachedParameters() const;
	void SetCachedParameters(boost::shared_ptr<XParametersThatCanProvideOTFInformation> const& parameters) const;

	static bool DoParamsGiveSameOTF(XOTFParameters const& a, XOTFParameters const& b);
	// True when the cached filter was built for these OTF parameters (at their
	// level) and a tile of the box's extents.
	bool IsOTFFilterOKFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox) const;
	// Builds the filter for the OTF parameters over the tile box's extents; the
	// cache keeps its previous filter when building fails.
	void UpdateOTFFilterFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox) const;
	void ResetOTFFilterIfNecessary(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox) const;

	// The preview tile size: 512 when the map grown by 40 exceeds 256 on an
	// axis, else 256.
	static unsigned int GetTileSizeForQuickProcessing(XMathRectInt<2, int> const& area);

private:
	mutable boost::shared_ptr<XParametersThatCanProvideOTFInformation> _cachedParameters;
	mutable boost::shared_ptr<XFilterThatUsesAnOTF> _filter;
	// What the cached filter was built from.
	mutable boost::shared_ptr<XOTFParameters> _filterOTF;
};
