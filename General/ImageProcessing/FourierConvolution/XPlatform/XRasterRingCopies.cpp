/*
 * Copies a float raster to and from a real image held in split layout. When the raster's rows are
 * contiguous, each row's interleaved pairs go through the platform's ctoz and ztoc conversions.
 * Any other raster goes through the generic ring copy instead.
 */
#include "XRasterRingCopies.h"

#include "XSweepRing.h"
#include "vDSP.h"

namespace
{
	bool HasContiguousRows(XRasterSpace<2, float> const& raster)
	{
		// An x step of 1 means that adjacent cells of a row are adjacent floats in memory.
		return raster.GetSteps()[0] == 1;
	}

	// Calls f(row of the raster, split row of the image, pairs per row) for every row.
	template <class RowFunction>
	void ForEachRow(XRasterSpace<2, float> const& raster, XFFT::XSpatialReal<2> const& image, RowFunction f)
	{
		XMathVector<2, int> const extents = image.GetExtents();
		XASSERT(raster.GetBounds().GetExtents() == extents);
		// Row y's even samples start at y·W/2 in the first half of the block, and its odd samples
		// start count/2 further on. On 8 x 4, row 2's evens start at 8 and its odds at 24.
		std::size_t const half = std::size_t(extents[0]) / 2;
		std::size_t const odd = image.GetCount() / 2;
		XMathVector<2, int> const left = raster.GetBounds().GetLeft();
		for (int y = 0; y < extents[1]; ++y)
		{
			float* const even = image.GetData() + std::size_t(y) * half;
			DSPSplitComplex split{even, even + odd};
			f(raster.GetAddressOfCell(left + MakeVector(0, y)), split, half);
		}
	}
}

void CopyRasterToSpatialReal(XRasterSpace<2, float> const& raster, XFFT::XSpatialReal<2> const& image)
{
	if (!HasContiguousRows(raster))
	{
		image.CopyIn(XFFT::MakeRingForRasterSpace(raster));
		return;
	}
	// A stride of 2 reads each row as pairs: the first float of each pair goes to the even half
	// and the second to the odd half.
	ForEachRow(raster, image, [](float* row, DSPSplitComplex const& split, std::size_t pairs) {
		ctoz(reinterpret_cast<DSPComplex const*>(row), 2, &split, 1, pairs);
	});
}

void CopySpatialRealToRaster(XFFT::XSpatialReal<2> const& image, XRasterSpace<2, float> const& raster)
{
	if (!HasContiguousRows(raster))
	{
		XFFT::MakeRingForRasterSpace(raster).CopyIn(image);
		return;
	}
	ForEachRow(raster, image, [](float* row, DSPSplitComplex const& split, std::size_t pairs) {
		ztoc(&split, 1, reinterpret_cast<DSPComplex*>(row), 2, pairs);
	});
}
