#pragma once

#include <cstdint>

#include "XBlurFilter.h"
#include "XGaussianNumberGenerator.h"
#include "XKestraneParameters.h"
#include "XPSAlgorithmThatUsesAnOTF.h"
#include "XRasterBuffer.h"

// Float samples over a box of cells, on memory kept while the box's extents
// stay the same, so that the tiles of a run do not each take and touch fresh
// host memory.
class FloatScratch
{
public:
	XRasterSpace<2, float> GetSpaceOver(XMathRectInt<2, int> const& cells);

private:
	boost::shared_ptr<XLockedRasterBuffer<2, float>> _buffer;
};

// The lens-blur filter's algorithm. Each channel of the tile box is blurred at
// the working level with the defocus OTF of that level (so a preview looks as
// blurred as the result) and written to the output level, every working
// sample filling a 2^(L - W) block. Then, when the grain amount is above 1e-5,
// normal grain with that standard deviation (of full scale) is added to the
// luminance, the colour kept.
//
// The grain of a destination comes from a noise field over exactly its cells,
// drawn from the seed of its place (the run seed and its top-left cell): no
// two tiles share grain, and full processing gives the same grain whatever
// the order of its tiles. The field is kept while the destination, the grain
// amount and the run seed stay the same, so a preview redrawn unchanged keeps
// its grain.
class XDovrelAlgorithm : public XPSAlgorithmThatUsesAnOTF
{
public:
	XDovrelAlgorithm();
	~XDovrelAlgorithm() override;

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	void SetIsAutomation(XSelfDescriber const& parameters, bool automated) override;
	void SpecificProcessInToDstSelf(XPSPixelMap& map, int outputLevel, int workingLevel,
									XMathRectInt<2, int> const& tileBox,
									XSelfDescriber const& parameters) const override;
	boost::shared_ptr<XFilterThatUsesAnOTF>
	GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const override;

	// Whether the noise field serves a destination of these cells.
	bool IsNoiseDataOKFor(XKestraneParameters const& parameters, XMathRectInt<2, int> const& cells) const;
	void UpdateNoiseDataFor(XKestraneParameters const& parameters, XMathRectInt<2, int> const& cells) const;
	void FilterIntoDstWithCachedData(XMathRectInt<2, int> const& tileBox, XPSPixelMap& map, int outputLevel,
									 int workingLevel) const;
	// Adds the noise field to the luminance of the map's cells.
	void AddNoiseToDst(XPSPixelMap& map) const;
	XBlurFilter& GetBlurFilter() const;
	XGaussianNumberGenerator<float> const& GetGenerator() const { return _generator; }

	// The float raster into one channel of the map, scaled back to its samples.
	static void CopyRasterSpaceToChannelWithNormalisation(XRasterSpace<2, float> const& source, XPSPixelMap map,
														  unsigned int channel);

	// Grain amounts up to this add nothing.
	static float const kSmallestGrain;

private:
	// The noise field covers _noiseCells.
	mutable FloatScratch _noiseField;
	mutable XMathRectInt<2, int> _noiseCells;
	mutable FloatScratch _work;
	mutable FloatScratch _luminance;
	XGaussianNumberGenerator<float> _generator;
	mutable float _noiseGrain;
	mutable std::uint32_t _noiseSeed;
};
