/*
 * Turns a processing request into a working level and a square tile box at that level, then hands
 * both to the product. Quick requests take the preview tile size and level; full ones keep the
 * level and size the tile from the level-0 OTF. The product is expected to call
 * ResetOTFFilterIfNecessary, which rebuilds the one cached frequency-domain filter through
 * UpdateOTFFilterFor only when IsOTFFilterOKFor rejects it. Full processing is tiled with tiles
 * spaced by their size minus an overlap of 2.75 diameters.
 */
#include "XPSAlgorithmThatUsesAnOTF.h"

#include "XException.h"
#include "XFocalBlurOTFGenerator.h"
#include "XFourierTypeBuffer.h"

namespace
{
	unsigned int const kSmallPreviewTile = 256;
	unsigned int const kLargePreviewTile = 512;
	int const kPreviewTileMargin = 40;

	XParametersThatCanProvideOTFInformation const& GetOTFInformation(XSelfDescriber const& parameters)
	{
		// A reference dynamic_cast throws std::bad_cast when the parameters are not of this kind.
		return dynamic_cast<XParametersThatCanProvideOTFInformation const&>(parameters);
	}

	// Overlap of neighbouring full-processing tiles: 2.75 diameters, truncated.
	int GetOverlap(XOTFParameters const& otf)
	{
		float const overlap = XPSAlgorithm::finalExpansionFactor * otf.GetOTFDiameter();
		// Negative and NaN products give no overlap. A diameter of 20 gives 55.
		return overlap > 0.0f ? static_cast<int>(overlap) : 0;
	}
}

XPSAlgorithmThatUsesAnOTF::XPSAlgorithmThatUsesAnOTF() = default;

XPSAlgorithmThatUsesAnOTF::~XPSAlgorithmThatUsesAnOTF() = default;

unsigned int XPSAlgorithmThatUsesAnOTF::GetTileSizeForQuickProcessing(XMathRectInt<2, int> const& area)
{
	XMathVector<2, int> const extents = area.GetExtents();
	int const limit = static_cast<int>(kSmallPreviewTile);
	// Example: a 220-wide map gives 260 > 256, so 512; a 216 by 200 map stays at 256.
	return extents[0] + kPreviewTileMargin > limit || extents[1] + kPreviewTileMargin > limit ? kLargePreviewTile
																							  : kSmallPreviewTile;
}

void XPSAlgorithmThatUsesAnOTF::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters,
												   bool quick) const
{
	XASSERT(level <= 0);
	XMathRectInt<2, int> const bounds = map.GetBounds();
	if (bounds.IsEmpty())
		return;
	XParametersThatCanProvideOTFInformation const& information = GetOTFInformation(parameters);
	unsigned int tileSize;
	int working = level;
	// Quick processing uses the OTF at the requested level. Full processing keeps the working
	// level equal to the requested one and always sizes the tile from the level-0 OTF.
	if (quick)
	{
		tileSize = GetTileSizeForQuickProcessing(bounds);
		working =
			GetWorkingLevelForQuickProcessing(bounds, level, *information.GetOTFParametersAtLevel(level), tileSize);
	}
	else
		tileSize = GetTileSizeForFullProcessing(bounds, level, *information.GetOTFParametersAtLevel0());
	XMathVector<2, int> const tileExtents = XMathVector<2, int>::GetVectorOf(static_cast<int>(tileSize));
	// The working level is never above the requested one, so the shift is non-negative. For
	// example, level -1 with working -3 sub-samples by 4; in full processing the factor is 1.
	XMathRectInt<2, int> const atWorkingLevel = bounds.GetSubSample(1u << (level - working));
	XMathRectInt<2, int> const tileBox = GetRoundOutToExtentsOf(atWorkingLevel, tileExtents);
	// The box must be exactly one tile; the product filters it as a whole.
	XASSERT(tileBox.GetExtents() == tileExtents);
	SpecificProcessInToDstSelf(map, level, working, tileBox, parameters);
}

XTilingHelper<2> XPSAlgorithmThatUsesAnOTF::GetTilingHelper(XMathRectInt<2, int> const& area,
															XSelfDescriber const& parameters) const
{
	boost::shared_ptr<XOTFParameters> const otf = GetOTFInformation(parameters).GetOTFParametersAtLevel0();
	int const tileSize = static_cast<int>(GetTileSizeForFullProcessing(area, 0, *otf));
	// Example: a diameter of 20 gives 256-pixel tiles with an overlap of 55, so tiles start every
	// 201 pixels.
	XMathVector<2, int> const spacing = XMathVector<2, int>::GetVectorOf(tileSize - GetOverlap(*otf));
	// The first cell is one spacing square at the area's left corner; the tiling repeats it from
	// there.
	XMathRectInt<2, int> const origin(area.GetLeft(), area.GetLeft() + spacing);
	return XTilingHelper<2>(origin, spacing);
}

void XPSAlgorithmThatUsesAnOTF::DoAdditionalUpdatesToOTFFilterFor(XOTFParameters const&,
																  XMathRectInt<2, int> const&) const
{
}

XParametersThatCanProvideOTFInformation const& XPSAlgorithmThatUsesAnOTF::GetCachedParameters() const
{
	XASSERT(_cachedParameters);
	return *_cachedParameters;
}

void XPSAlgorithmThatUsesAnOTF::SetCachedParameters(
	boost::shared_ptr<XParametersThatCanProvideOTFInformation> const& parameters) const
{
	_cachedParameters = parameters;
}

bool XPSAlgorithmThatUsesAnOTF::DoParamsGiveSameOTF(XOTFParameters const& a, XOTFParameters const& b)
{
	return a.MyOTFParametersAreTheSameAs(b);
}

bool XPSAlgorithmThatUsesAnOTF::IsOTFFilterOKFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox) const
{
	// A filter is reused only while parameters are cached and both the filter and what it was
	// built from are present.
	if (!HasCachedParameters() || !_filter || !_filterOTF)
		return false;
	if (_filter->GetTileSize() != tileBox.GetExtents())
		return false;
	// Against what the filter was built from: a filter made for a preview at
	// another level is not the one asked for, even when the parameter set is.
	return DoParamsGiveSameOTF(otf, *_filterOTF);
}

void XPSAlgorithmThatUsesAnOTF::UpdateOTFFilterFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox) const
{
	boost::shared_ptr<XFilterThatUsesAnOTF> filter;
	{
		// The spectrum exists only inside the locked buffer, so the filter is generated from it
		// within this scope.
		XFFT::XLockedFourierTypeBuffer<XFFT::XFrequencyHermitian<2>> buffer(tileBox.GetExtents());
		XFFT::XFrequencyHermitian<2> spectrum = buffer.GetFourierType();
		XFocalBlurOTFGenerator().GenerateOTF(spectrum, otf);
		filter = GenerateFilterFromOTF(spectrum);
	}
	// The filter's parameters are kept as a copy of their own kind.
	boost::shared_ptr<XOTFParameters> built;
	// Copying through the base type would slice off the derived values, and the later comparison
	// would then see only the base part.
	if (XStoksethOTFParameters const* stokseth = dynamic_cast<XStoksethOTFParameters const*>(&otf))
		built.reset(new XStoksethOTFParameters(*stokseth));
	else
		built.reset(new XOTFParameters(otf));
	// The cache changes only after every step that could throw, and the filter and its parameters
	// change together.
	SetFilter(filter);
	_filterOTF = built;
	DoAdditionalUpdatesToOTFFilterFor(otf, tileBox);
}

void XPSAlgorithmThatUsesAnOTF::ResetOTFFilterIfNecessary(XOTFParameters const& otf,
														  XMathRectInt<2, int> const& tileBox) const
{
	if (!IsOTFFilterOKFor(otf, tileBox))
		UpdateOTFFilterFor(otf, tileBox);
}
