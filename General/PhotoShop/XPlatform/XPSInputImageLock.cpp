/*
 * Serves input pixels of a box at a pyramid level in one of two ways. The facade rounds the box
 * out to 100-pixel multiples. If the result fits inside the image at that level, it views the
 * host's input buffer directly. Otherwise it fills a buffer of its own with mirrored copies,
 * fetched by one direct request covering every image area the mirrors draw from. A direct request
 * reuses the record's current rectangle and rate when they already cover the box, and only
 * otherwise rewrites the record.
 */
#include "XPSInputImageLock.h"

#include "XException.h"
#include "XPSAdvanceState.h"
#include "XPSFilterRecordLock.h"
#include "XPSPixelMapFunctions.h"

namespace
{
	VRect* GetBigInRect(FilterRecord* record)
	{
		return record->bigDocumentData != nullptr ? &record->bigDocumentData->inRect : nullptr;
	}
}

// ---- base ----

XPSInputImageLockBase::~XPSInputImageLockBase() = default;

XMathRectInt<2, int> XPSInputImageLockBase::GetInputImageBounds() const
{
	return GetInputImageBoundsAtLevel(GetLevel());
}

XMathRectInt<2, int> XPSInputImageLockBase::GetInputImageBoundsAtLevel0()
{
	int width = 0;
	int height = 0;
	GetWholeImageSize(width, height);
	return XMathRectInt<2, int>(MakeVector<int>(width, height));
}

XMathRectInt<2, int> XPSInputImageLockBase::GetInputImageBoundsAtLevel(int level)
{
	return GetResampleRectBy(GetInputImageBoundsAtLevel0(), level);
}

bool XPSInputImageLockBase::IsRectGoingToRequirePadding(XMathRectInt<2, int> const& box, int level)
{
	// Any part of the box outside the image at that level means padding. For example, with an
	// image 1000 wide at level 0, the box 900..1100 needs it and 0..1000 does not.
	return !GetInputImageBoundsAtLevel(level).Contains(box);
}

// ---- facade ----

XPSInputImageLock::XPSInputImageLock(XMathRectInt<2, int> const& box, int level)
{
	// Rounding out makes the box (130, 40)-(250, 90) into (100, 0)-(300, 100).
	XMathRectInt<2, int> const quantised = box.GetQuantiseOut(MakeVector<int>(100, 100));
	// The test runs on the rounded box, so a box inside the image can still take the mirrored
	// path. For example, in an image 950 wide, a box ending at 940 rounds to 1000.
	if (IsRectGoingToRequirePadding(quantised, level))
		_lock.reset(new XPSInputImageLockUsingLockedPixelBuffer(quantised, level));
	else
		_lock.reset(new XPSInputImageLockUsingInputImage(quantised, level));
}

XPSPixelMap XPSInputImageLock::GetImagePixelMap()
{
	return _lock->GetImagePixelMap();
}

int XPSInputImageLock::GetLevel() const
{
	return _lock->GetLevel();
}

// ---- direct ----

bool XPSInputImageLockUsingInputImage::lockIsInPlace = false;

XPSInputImageLockUsingInputImage::XPSInputImageLockUsingInputImage(XMathRectInt<2, int> const& box, int level)
	: _inPlace(lockIsInPlace),
	  _helper(&GetPSFilterRecord()->inRect, GetBigInRect(GetPSFilterRecord()), GetPSFilterRecord()->inputRate)
{
	XASSERT(level >= -15 && level <= 0);
	// The facade never sends a box outside the image here. Such a box comes only from a direct
	// construction, and then the host is asked to pad by repeating edge pixels.
	if (IsRectGoingToRequirePadding(box, level))
	{
		XASSERT(HasHostThatCanPad());
		GetPSFilterRecord()->inputPadding = kWPPaddingEdgeReplicate;
	}
	// When the rate already matches and the rectangle covers the box, the record is left as it is,
	// so nearby requests share one host buffer.
	if (!(_helper.HasRateThatMatchesLevel(level) && _helper.HasRectThatContains(box)))
	{
		_helper.SetRectSlot(box);
		_helper.SetRateSlotFromLevel(level);
		// All planes are requested, for example 0..3 for a four-plane image, so one request serves
		// every channel.
		SetInputHiAndLowPlanesToGetAllPossibleData();
		// Made only after the rectangle, rate and planes are all set, so the request it passes on
		// is complete.
		XPSAdvanceStateSynchroniser advance;
	}
}

XPSPixelMap XPSInputImageLockUsingInputImage::GetImagePixelMap()
{
	FilterRecord const* record = GetPSFilterRecord();
	// The map covers the record's whole rectangle, which can be larger than the box when an
	// earlier request was reused.
	return MakePixelMapOfHostBuffer(_helper.GetRectSlot(), record->inData, record->inRowBytes, record->inColumnBytes,
									record->inPlaneBytes, record->inLoPlane, record->inHiPlane);
}

int XPSInputImageLockUsingInputImage::GetLevel() const
{
	return _helper.GetLevelFromRateSlot();
}

bool XPSInputImageLockUsingInputImage::HasHostThatCanPad()
{
	return GetPSFilterRecord()->hostSupportsPadding != 0;
}

void XPSInputImageLockUsingInputImage::SetInputHiAndLowPlanesToGetAllPossibleData()
{
	FilterRecord* record = GetPSFilterRecord();
	record->inLoPlane = 0;
	record->inHiPlane = static_cast<int16_t>(record->planes - 1);
}

// ---- padded ----

XPSInputImageLockUsingLockedPixelBuffer::XPSInputImageLockUsingLockedPixelBuffer(XMathRectInt<2, int> const& box,
																				 int level)
	: _level(level)
{
	XASSERT(level >= -15 && level <= 0);
	_buffer.reset(new XPSLockedPixelBuffer(box, GetImageMode()));
	// First pass: the functor collects the image rectangles that the mirrored parts of the buffer
	// draw from.
	XTilingHelper<2> const tiler = GetInputImageMirroredTilingHelper(level);
	XFindUnionOfRectsFunctor sources;
	ApplyFunctionToAllMirrorsOfOriginTile(sources, tiler, _buffer->GetBounds());
	// No source rectangle means nothing to copy, and the buffer stays as allocated.
	if (!sources.HasRectUnion())
		return;
	// One direct request for the union of sources. It lives while the copies below run, and
	// because it is a direct lock, no other direct lock can exist meanwhile.
	XPSInputImageLockUsingInputImage direct(sources.GetRectUnion(), level);
	XPSPixelMap const source = direct.GetImagePixelMap();
	// Second pass: each mirrored part of the buffer is copied from the matching part of the
	// source.
	ApplyFunctionToAllMirrorsOfOriginTile([&source](XPSPixelMap const& part) { CopyPixelMap(source, part); }, tiler,
										  _buffer->GetPixelMap());
}

XPSPixelMap XPSInputImageLockUsingLockedPixelBuffer::GetImagePixelMap()
{
	return _buffer->GetPixelMap();
}

int XPSInputImageLockUsingLockedPixelBuffer::GetLevel() const
{
	return _level;
}

bool XPSInputImageLockUsingLockedPixelBuffer::IsBufferIsOkForRectAtLevel(XMathRectInt<2, int> const& box,
																		 int level) const
{
	// A buffer for another level fails even when its bounds cover the box, because pixel sizes
	// differ between levels.
	return _buffer && _level == level && _buffer->GetBounds().Contains(box);
}

XTilingHelper<2> XPSInputImageLockUsingLockedPixelBuffer::GetInputImageMirroredTilingHelper(int level)
{
	XMathRectInt<2, int> const image = GetInputImageBoundsAtLevel(level);
	// An image with no pixel at this level cannot be mirrored: callers choose
	// levels at which each axis keeps at least one pixel.
	XASSERT(!image.IsEmpty());
	return XTilingHelper<2>::GetSymmetryTilerForInputRect(image);
}

// Both fields live on the heap and are shared, so copies of the functor taken by the mirror walk
// update the one union read afterwards.
XPSInputImageLockUsingLockedPixelBuffer::XFindUnionOfRectsFunctor::XFindUnionOfRectsFunctor()
	: _union(new XMathRectInt<2, int>(XMathRectInt<2, int>::Get0Rect())), _hasUnion(new bool(false))
{
}

void XPSInputImageLockUsingLockedPixelBuffer::XFindUnionOfRectsFunctor::operator()(
	XMathRectInt<2, int> const& box) const
{
	// Empty boxes are skipped, so they can neither start nor widen the union.
	if (box.IsEmpty())
		return;
	*_union = *_hasUnion ? XMathRectInt<2, int>(GetOutersection(*_union, box)) : box;
	*_hasUnion = true;
}

bool XPSInputImageLockUsingLockedPixelBuffer::XFindUnionOfRectsFunctor::HasRectUnion() const
{
	return *_hasUnion;
}

XMathRectInt<2, int> XPSInputImageLockUsingLockedPixelBuffer::XFindUnionOfRectsFunctor::GetRectUnion() const
{
	return *_union;
}
