// Normalisation of a real, even OTF held in a packed half spectrum, in place:
// its point-spread function (the inverse transform) is raised to at least the
// floor and scaled to unit sum, so that the spectrum is 1 at zero frequency.
#pragma once

#include "XFrequencyHermetian.h"
#include "XSpatialReal.h"

void NormaliseOTFWithFloor(XFFT::XFrequencyHermitian<2> const& spectrum, float floor);

// The single-precision sum of a real image over its read bounds.
float GetSumOfSpatialReal(XFFT::XSpatialReal<2> const& image);
