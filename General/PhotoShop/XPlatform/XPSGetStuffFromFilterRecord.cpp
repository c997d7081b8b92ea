/*
 * Reads the filter record of the current call: mode, planes, image size and rectangles. Each
 * reader takes the 32-bit fields of bigDocumentData when the lock switched them on, and the 16-bit
 * fields otherwise. It also wraps host buffers as raster spaces and pixel maps, and
 * XPSOutDataToRasterSpace asks the host for the whole output image. XPSHelperForIOLock holds
 * whichever rectangle slot matches the coordinate mode, along with a sampling-rate slot kept as a
 * pyramid level.
 */
#include "XPSGetStuffFromFilterRecord.h"

#include "XException.h"
#include "XPSFilterRecordLock.h"
#include "XUsefulMaths.h"

long GetImageMode()
{
	return GetPSFilterRecord()->imageMode;
}

int GetImagePlanesNumber()
{
	return GetPSFilterRecord()->planes;
}

int GetColourPlanes()
{
	FilterRecord const* record = GetPSFilterRecord();
	// The colour planes are the larger of the layer and non-layer plane counts.
	return XMax<int>(record->inLayerPlanes, record->inNonLayerPlanes);
}

int GetColourDepth()
{
	return XPSPixelMap::GetColourDepth(GetImageMode());
}

bool XPSImageHasAdditionalChannels()
{
	long const mode = GetImageMode();
	int const colourPlanes = GetColourPlanes();
	// Extra channels are present when the plane count differs from what the mode's count gives, or
	// when the mode is multichannel.
	return colourPlanes != WPPlaneCountOfMode(static_cast<int16_t>(mode), static_cast<int16_t>(colourPlanes)) ||
		   mode == kWPModeMultichannel;
}

void GetWholeImageSize(int& width, int& height)
{
	width = 0;
	height = 0;
	FilterRecord const* record = GetPSFilterRecord();
	if (XPSFilterRecordLock::Using32BitCoordinates())
	{
		width = record->bigDocumentData->imageSize.width;
		height = record->bigDocumentData->imageSize.height;
	}
	else
	{
		width = record->imageSize.width;
		height = record->imageSize.height;
	}
	XASSERT(width > 0 && height > 0);
}

XMathRectInt<2, int> GetOurFilterRect()
{
	FilterRecord const* record = GetPSFilterRecord();
	if (XPSFilterRecordLock::Using32BitCoordinates())
		return MakeMathRectFromPSVRect(record->bigDocumentData->filterRect);
	return MakeMathRectFromPSRect(record->filterRect);
}

XMathRectInt<2, int> GetOurMaskRect()
{
	FilterRecord const* record = GetPSFilterRecord();
	if (XPSFilterRecordLock::Using32BitCoordinates())
		return MakeMathRectFromPSVRect(record->bigDocumentData->maskRect);
	return MakeMathRectFromPSRect(record->maskRect);
}

void ResetOutData()
{
	FilterRecord* record = GetPSFilterRecord();
	if (XPSFilterRecordLock::Using32BitCoordinates())
		record->bigDocumentData->outRect = VRect();
	else
		record->outRect = Rect();
	// Clears the output request so the next advance delivers no output.
	record->outData = nullptr;
}

XRasterSpace<2, char> XPSMaskDataToRasterSpace()
{
	FilterRecord const* record = GetPSFilterRecord();
	// The mask raster steps 1 per pixel and maskRowBytes per row.
	return MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(GetOurMaskRect(), MakeVector<int>(1, record->maskRowBytes),
															static_cast<char*>(record->maskData));
}

template <class T>
XRasterSpace<3, T> XPSOutDataToRasterSpace()
{
	// Must be called with T matching the image depth. It requests every plane over the whole
	// image, sets the 16-bit rectangle always and the 32-bit one when it is in use, and throws on
	// a failed advance.
	XASSERT(GetColourDepth() == static_cast<int>(sizeof(T)));
	FilterRecord* record = GetPSFilterRecord();
	int width = 0;
	int height = 0;
	GetWholeImageSize(width, height);
	int const planes = record->planes;
	record->outLoPlane = 0;
	record->outHiPlane = static_cast<int16_t>(planes - 1);
	XMathRectInt<2, int> const whole(MakeVector<int>(width, height));
	record->outRect = MakePSRectFromMathRect(whole);
	if (XPSFilterRecordLock::Using32BitCoordinates())
		record->bigDocumentData->outRect = MakePSVRectFromMathRect(whole);
	WPStatus const status = record->advanceState();
	if (status != kWPNoError)
		XTHROW_WITH_FILE_AND_LINE(XOSErrException(status));
	XMathRectInt<3, int> const bounds(MakeVector<int>(width, height, planes));
	return MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(
		bounds, MakeVector<int>(planes, record->outRowBytes / static_cast<int>(sizeof(T)), 1),
		static_cast<T*>(record->outData));
}

template XRasterSpace<3, unsigned char> XPSOutDataToRasterSpace<unsigned char>();
template XRasterSpace<3, unsigned short> XPSOutDataToRasterSpace<unsigned short>();

XPSPixelMap GetPSOutputDataPixelMap()
{
	// A depth of 1 byte is read as unsigned char; any other depth as unsigned short.
	if (GetColourDepth() == 1)
		return XPSPixelMap(XPSOutDataToRasterSpace<unsigned char>(), GetImageMode());
	return XPSPixelMap(XPSOutDataToRasterSpace<unsigned short>(), GetImageMode());
}

XPSPixelMap MakePixelMapOfHostBuffer(XMathRectInt<2, int> const& bounds, void* data, int32_t rowBytes,
									 int32_t columnBytes, int32_t planeBytes, int loPlane, int hiPlane)
{
	int const depth = GetColourDepth();
	XPSPixelMap map;
	map.imageMode = GetPSFilterRecord()->imageMode;
	map.bounds = MakePSVRectFromMathRect(bounds);
	map.rowBytes = rowBytes;
	// A zero column step means interleaved planes. For example, planes 0 to 2 at depth 1 give 3
	// bytes per pixel, and a zero plane step gives the depth.
	map.columnBytes = columnBytes != 0 ? columnBytes : (hiPlane - loPlane + 1) * depth;
	map.planeBytes = planeBytes != 0 ? planeBytes : depth;
	map.baseAddress = data;
	return map;
}

WPSamplingRate GetRateFromLevel(int level)
{
	XASSERT(level >= -15 && level <= 0);
	// Example: level 0 gives 65536, the one that Get1AsFixed returns, and level -3 gives 1 << 19,
	// eight times that.
	return static_cast<WPSamplingRate>(1u << (16 - level));
}

XPSHelperForIOLock::XPSHelperForIOLock(Rect* rect16, VRect* rect32, WPSamplingRate& rateSlot)
	: _rectSlot(nullptr), _using32Bit(XPSFilterRecordLock::Using32BitCoordinates()), _rateSlot(rateSlot)
{
	// The coordinate mode is fixed at construction, and the slot of the other mode may be null.
	_rectSlot = _using32Bit ? static_cast<void*>(rect32) : static_cast<void*>(rect16);
	XASSERT(_rectSlot != nullptr);
}

XMathRectInt<2, int> XPSHelperForIOLock::GetRectSlot() const
{
	if (_using32Bit)
		return MakeMathRectFromPSVRect(*static_cast<VRect const*>(_rectSlot));
	return MakeMathRectFromPSRect(*static_cast<Rect const*>(_rectSlot));
}

void XPSHelperForIOLock::SetRectSlot(XMathRectInt<2, int> const& box)
{
	if (_using32Bit)
		*static_cast<VRect*>(_rectSlot) = MakePSVRectFromMathRect(box);
	else
		*static_cast<Rect*>(_rectSlot) = MakePSRectFromMathRect(box);
}

void XPSHelperForIOLock::SetRateSlotFromLevel(int level)
{
	_rateSlot = GetRateFromLevel(level);
}

int XPSHelperForIOLock::GetLevelFromRateSlot() const
{
	unsigned int const rate = _rateSlot;
	XASSERT(rate >= 65536u && IsPowerOf2(rate));
	// Inverse of GetRateFromLevel: a rate of 2^(16-n) maps back to level -n.
	return 16 - GetHighestBitPosition(rate);
}

bool XPSHelperForIOLock::HasRateThatMatchesLevel(int level) const
{
	// The range is checked first so that GetRateFromLevel's assertion is not reached.
	return level >= -15 && level <= 0 && _rateSlot == GetRateFromLevel(level);
}

bool XPSHelperForIOLock::HasRectThatContains(XMathRectInt<2, int> const& box) const
{
	return GetRectSlot().Contains(box);
}

WPSamplingRate& XPSHelperForIOLock::Get1AsFixed()
{
	static WPSamplingRate oneAsFixed = 65536;
	return oneAsFixed;
}
