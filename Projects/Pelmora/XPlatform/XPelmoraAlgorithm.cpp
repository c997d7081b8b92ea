/*
 * Runs the filter over a pixel map tile by tile. The parameters are scaled to the map's level, and
 * the filter's kernel is rebuilt only when sigma or amount changed. Each tile's filtered luminance
 * fills part of one luminance raster, and that raster then replaces the luminance of the input
 * copied into the map.
 */
#include "XPelmoraAlgorithm.h"

#include <cmath>

#include "XException.h"
#include "XOrvaneParameters.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XRasterBuffer.h"

XPelmoraAlgorithm::XPelmoraAlgorithm()
	: _filter(new XHomomorphicFilter(MakeVectorOf<2>(XHomomorphicFilter::kBlockSide)))
{
}

XPelmoraAlgorithm::~XPelmoraAlgorithm()
{
}

boost::shared_ptr<XSelfDescriber>
XPelmoraAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	return XOrvaneParameters().ManufactureFromReader(&storage);
}

int XPelmoraAlgorithm::GetTileSide(float sigma)
{
	// Sigma 60 gives context 180 and side 332; sigma 100 gives side 300. The assertion keeps the
	// side positive, so sigma must stay below about 170.7.
	float const context = 3.0f * sigma;
	XASSERT(context >= 0.0f && context < static_cast<float>(XHomomorphicFilter::kBlockSide));
	return XHomomorphicFilter::kBlockSide - static_cast<int>(context);
}

XTilingHelper<2> XPelmoraAlgorithm::GetTilingHelper(XMathRectInt<2, int> const& area,
													XSelfDescriber const& parameters) const
{
	XOrvaneParameters const& p = dynamic_cast<XOrvaneParameters const&>(parameters);
	// The tiling helper uses the stored sigma, that of level 0.
	int const side = GetTileSide(p.GetSigma());
	XMathVector<2, int> const extents = MakeVectorOf<2>(side);
	return XTilingHelper<2>(XMathRectInt<2, int>(MakeRectFromLeftAndExtents(area.GetLeft(), extents)), extents);
}

void XPelmoraAlgorithm::UpdateKernel(XOrvaneParameters const& atLevel) const
{
	float const sigma = atLevel.GetSigma();
	float const amount = atLevel.GetAmount();
	// An unset (NaN) record compares unequal.
	if (sigma != _filter->GetPreviousSigmaValue() || amount != _filter->GetPreviousApplyAmount())
	{
		// The kernel stays in the filter between calls, so previews with unchanged settings skip
		// the rebuild. The values are recorded only after the build.
		_filter->RecalculateGaussian(sigma, amount);
		_filter->SetPreviousSigmaValue(sigma);
		_filter->SetPreviousApplyAmount(amount);
	}
}

void XPelmoraAlgorithm::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool) const
{
	XASSERT(level <= 0);
	XOrvaneParameters const& p = dynamic_cast<XOrvaneParameters const&>(parameters);
	XMathRectInt<2, int> const bounds = map.GetBounds();
	// An empty map returns before the kernel is touched.
	if (bounds.IsEmpty())
		return;
	boost::shared_ptr<XOrvaneParameters> const atLevel = p.GetParamsAtLevel(level);
	UpdateKernel(*atLevel);

	XLockedRasterBuffer<2, float> luminance(bounds);
	_filter->SetLevel(level);
	XMathVector<2, int> const side = MakeVectorOf<2>(GetTileSide(atLevel->GetSigma()));
	// The tiles start at the map's own first cell, not at the image origin. Each one is clipped to
	// the map, so the tiles at the right and bottom edges can be narrower.
	XTilingHelper<2> const tiles(XMathRectInt<2, int>(MakeRectFromLeftAndExtents(bounds.GetLeft(), side)), side);
	XMathRectInt<2, int> const indices = tiles.GetTilesUnderCells(bounds);
	for (std::size_t i = 0, n = indices.GetCount(); i < n; ++i)
	{
		XMathRectInt<2, int> const tile =
			tiles.GetCellsUnderTile(indices.GetCellFromRasterIndex(i)).GetIntersection(bounds);
		_filter->DoTileFiltering(luminance.GetSpace().GetIntersection(tile));
	}

	// The input is read only after every tile is filtered. Copying it supplies the chrominance,
	// and the luminance raster then overwrites the luminance.
	XPSInputImageLock input(bounds, level);
	CopyPixelMap(input.GetImagePixelMap(), map);
	ChangeLuminanceComponentOfPixelMap<float>(luminance.GetSpace(), map);
}
