#pragma once

#include "PluginAPI.h"
#include "XMathRect.h"
#include "XPSPixelMap.h"
#include "XPSRectConversions.h"
#include "XRasterSpace.h"

// Image facts and rectangles of the current filter record, read in the
// coordinate width the call uses.

long GetImageMode();
int GetImagePlanesNumber();
// The larger of the layer and non-layer colour planes.
int GetColourPlanes();
// Bytes per sample of the image mode.
int GetColourDepth();
// True when the image has channels beyond its mode's colour planes.
bool XPSImageHasAdditionalChannels();
// The whole image; a zero width or height fails an assertion.
void GetWholeImageSize(int& width, int& height);
XMathRectInt<2, int> GetOurFilterRect();
XMathRectInt<2, int> GetOurMaskRect();
// Empties the output request and forgets the output data.
void ResetOutData();
// The host's selection data over the mask rectangle.
XRasterSpace<2, char> XPSMaskDataToRasterSpace();

// Asks the host for the whole output image and views it; a host error
// becomes an XOSErrException carrying the status.
template <class T>
XRasterSpace<3, T> XPSOutDataToRasterSpace();
XPSPixelMap GetPSOutputDataPixelMap();

// The host's buffer of a request as a pixel map in the image's mode. Column and
// plane steps the host left at 0 are those of interleaved planes lo..hi; extra
// planes are skipped by the column step.
XPSPixelMap MakePixelMapOfHostBuffer(XMathRectInt<2, int> const& bounds, void* data, int32_t rowBytes,
									 int32_t columnBytes, int32_t planeBytes, int loPlane, int hiPlane);

// Sampling rate of a pyramid level, 2^(16 - level), for -15 <= level <= 0.
WPSamplingRate GetRateFromLevel(int level);

// Reads and writes one kind of request (input, selection or output) in the
// record: its rectangle in the width in use, and its sampling rate.
class XPSHelperForIOLock
{
public:
	// The record's 16-bit rectangle and its 32-bit form (null without
	// big-document data), and the rate field of the request.
	XPSHelperForIOLock(Rect* rect16, VRect* rect32, WPSamplingRate& rateSlot);

	WPSamplingRate GetRateSlot() const { return _rateSlot; }
	void SetRateSlot(WPSamplingRate rate) { _rateSlot = rate; }
	XMathRectInt<2, int> GetRectSlot() const;
	void SetRectSlot(XMathRectInt<2, int> const& box);

	void SetRateSlotFromLevel(int level);
	// Fails an assertion unless the rate is a power of two of at least 1.0.
	int GetLevelFromRateSlot() const;
	bool HasRateThatMatchesLevel(int level) const;
	bool HasRectThatContains(XMathRectInt<2, int> const& box) const;

	// The stand-in rate slot of the output request, which has no rate.
	static WPSamplingRate& Get1AsFixed();

private:
	void* _rectSlot;
	bool _using32Bit;
	WPSamplingRate& _rateSlot;
};
