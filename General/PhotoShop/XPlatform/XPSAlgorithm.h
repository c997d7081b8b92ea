#pragma once

#include <boost/shared_ptr.hpp>

#include "XMathRect.h"
#include "XPSPixelMap.h"
#include "XPersistantDataReaderWriter.h"
#include "XSelfDescriber.h"
#include "XTilingHelper.h"

class XOTFParameters;

// The abstract algorithm of a filter. A product supplies how one pixel map is
// processed at a pyramid level, how the filter area is cut into tiles and how
// its parameters are made; the base runs full processing (every tile into the
// host's output, with progress and cancel) and preview processing (one pixel
// map at any level, restricted to the selection and masked by it).
class XPSAlgorithm
{
public:
	XPSAlgorithm();
	virtual ~XPSAlgorithm();

	// Level 0 is full size, -n a 1/2^n sub-sampled view; levels above 0 fail an
	// assertion.
	virtual void ProcessInToDstWithMasking(XPSPixelMap& map, int level, XSelfDescriber const& parameters,
										   bool quick) const;
	virtual void ProcessInToOutputImage(XSelfDescriber const& parameters) const;
	virtual boost::shared_ptr<XSelfDescriber>
	ManufactureParameters(XPersistantDataReaderWriter const& storage) const = 0;
	virtual void SetIsAutomation(XSelfDescriber const& parameters, bool automated);
	// Reads the input of the map's area at the level and writes the result into the map.
	virtual void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters,
									bool quick) const = 0;
	virtual void ApplyMasking(XPSPixelMap& map, int level) const;
	virtual XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area,
											 XSelfDescriber const& parameters) const = 0;

	bool IsAutomation() const { return _isAutomation; }

	// The side of a square full-processing tile for a blur: 256 to 1024, a power
	// of two. A blur too wide for the largest tile is refused with a message.
	static unsigned int GetTileSizeForFullProcessing(XMathRectInt<2, int> const& area, int level,
													 XOTFParameters const& otf);
	// The level at which a preview of the area should be computed so that the
	// area, grown by the blur's margin, fits the preview size; never above the
	// requested level or 0, and never so low that the image loses every pixel.
	static int GetWorkingLevelForQuickProcessing(XMathRectInt<2, int> const& area, int level, XOTFParameters const& otf,
												 unsigned int previewSize);

	static float const finalExpansionFactor;
	static float const proxyExpansionFactor;

protected:
	bool _isAutomation;
};
