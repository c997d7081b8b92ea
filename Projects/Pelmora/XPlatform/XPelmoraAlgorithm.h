// The shadow-recovery algorithm: the homomorphic filter on the luminance,
// written back into the input pixels with their chrominance kept.
//
// Full processing cuts the filter rectangle into square tiles of side
// t = 512 - trunc(3 * sigma), each filtered inside the 512 x 512 block centred
// on it, which leaves about one and a half sigma of context on every side. A
// pixel map at level L (a preview pane, of any size) is cut the same way,
// into tiles of side 512 - trunc(3 * sigma * 2^L) from its first cell, so a
// preview has the context of the full result at that level.
#pragma once

#include <boost/scoped_ptr.hpp>

#include "XHomomorphicFilter.h"
#include "XPSAlgorithm.h"

class XOrvaneParameters;

class XPelmoraAlgorithm : public XPSAlgorithm
{
public:
	XPelmoraAlgorithm();
	~XPelmoraAlgorithm() override;

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	// Level above 0: a failed assertion. The quick flag is ignored.
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
	XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const& parameters) const override;

	// 512 - trunc(3 * sigma); a sigma outside 0..170 fails an assertion.
	static int GetTileSide(float sigma);

	// The filter, for tests that count its kernel builds.
	XHomomorphicFilter& GetFilter() const { return *_filter; }

private:
	void UpdateKernel(XOrvaneParameters const& atLevel) const;

	boost::scoped_ptr<XHomomorphicFilter> _filter;
};
