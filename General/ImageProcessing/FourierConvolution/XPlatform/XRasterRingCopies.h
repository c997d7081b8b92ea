// Copies between a float raster view and a real image of the same extents,
// the view's left corner being the image's cell (0, 0). Views whose rows are
// contiguous go row by row through the platform's pair conversions (the split
// layout keeps a row's even samples in one half of the block and its odd ones
// in the other); any other view through the ring sweep.
#pragma once

#include "XRasterSpace.h"
#include "XSpatialReal.h"

void CopyRasterToSpatialReal(XRasterSpace<2, float> const& raster, XFFT::XSpatialReal<2> const& image);
void CopySpatialRealToRaster(XFFT::XSpatialReal<2> const& image, XRasterSpace<2, float> const& raster);
