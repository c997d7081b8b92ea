// Colour conversions on raster views.
//
// RGB views are 3-D views of 8- or 16-bit samples whose axis 2 is the channel
// (0 red, 1 green, 2 blue; the channel stride is the view's step on axis 2, so
// interleaved and planar storage are handled alike). Luminance planes are 2-D
// views of float, 8- or 16-bit samples; LRG views are 3-D float views with one
// channel (L) or four (L and the residuals r - L, g - L, b - L). Every function
// works over the intersection of its views' bounds, row by row, and writes the
// caller's samples through the destination view.
//
// Luminance Y = (0.299148 R + 0.586656 G) + 0.114072 B in single precision; the
// weights sum to 0.999876, so white is 254 on an 8-bit plane and 32763 on a
// 16-bit plane. Luminance into integer planes truncates; the writers that turn
// a float colour back into integer RGB samples round to nearest, so that a round
// trip through float returns every sample unchanged. A channel count outside a
// function's table fails an assertion before anything is written.

#pragma once

#include "XRasterSpace.h"

extern float const kLuminanceWeightRed;
extern float const kLuminanceWeightGreen;
extern float const kLuminanceWeightBlue;

// Weighted luminance of the RGB samples, scaled to the destination's full scale.
// S is 8- or 16-bit; D is float, 8- or 16-bit.
template <class S, class D>
void CopyLuminanceComponentFromRGB(XRasterSpace<3, S> const& rgb, XRasterSpace<2, D> luminance);

// Gives each RGB pixel the new (normalised) luminance by adding one clamped
// offset to all three channels; asserts exactly 3 channels.
template <class T>
void ChangeLuminanceComponentOfRGB(XRasterSpace<2, float> const& luminance, XRasterSpace<3, T> rgb);

// The colour vectors of a view as a three-axis float view: the same cells, a
// third axis of extent 3 for the vector's elements.
XRasterSpace<3, float> GetElementView(XRasterSpace<2, XMathVector<3, float>> const& colours);

// Normalised colour vectors to RGB samples, clamped to [0, 1]; asserts 3 channels.
template <class T>
void CopyCFloatVectorToRGB(XRasterSpace<2, XMathVector<3, float>> const& colours, XRasterSpace<3, T> rgb);

// 1 or 3 source channels into 1 or 4 LRG channels.
template <class T>
void CopyRGBToLRG(XRasterSpace<3, T> const& source, XRasterSpace<3, float> lrg);

// 1 or 4 LRG channels into 1 or 3 destination channels.
template <class T>
void CopyLRGToRGB(XRasterSpace<3, float> const& lrg, XRasterSpace<3, T> destination);
