/*
 * Requests the host's output pixels for a rectangle cut to the selection. It reuses the record's
 * current output rectangle when that already covers the request, and views the host's output
 * buffer as a pixel map.
 */
#include "XPSOutputImageLock.h"

#include "XPSAdvanceState.h"
#include "XPSFilterRecordLock.h"
#include "XPSSelectionLock.h"

bool XPSOutputImageLock::lockIsInPlace = false;

namespace
{
	VRect* GetBigOutRect(FilterRecord* record)
	{
		return record->bigDocumentData != nullptr ? &record->bigDocumentData->outRect : nullptr;
	}
}

XPSOutputImageLock::XPSOutputImageLock(XMathRect<2, int> const& rect)
	: _inPlace(lockIsInPlace),
	  _helper(&GetPSFilterRecord()->outRect, GetBigOutRect(GetPSFilterRecord()), XPSHelperForIOLock::Get1AsFixed())
{
	// Cutting to the selection first keeps the request inside the area that will be written. No
	// rate is set, since output is at full size.
	XMathRectInt<2, int> const request =
		MakeMathRectInt(rect).GetIntersection(XPSSelectionLock::GetSelectionBoundsAtLevel0());
	// Only a rectangle the current request does not cover rewrites the record and involves the
	// host.
	if (!_helper.HasRectThatContains(request))
	{
		_helper.SetRectSlot(request);
		SetOutputHiAndLowPlanesToSetAllPossibleData();
		XPSAdvanceStateSynchroniser advance;
	}
}

XPSPixelMap XPSOutputImageLock::GetImagePixelMap()
{
	FilterRecord const* record = GetPSFilterRecord();
	return MakePixelMapOfHostBuffer(_helper.GetRectSlot(), record->outData, record->outRowBytes, record->outColumnBytes,
									record->outPlaneBytes, record->outLoPlane, record->outHiPlane);
}

void XPSOutputImageLock::SetOutputHiAndLowPlanesToSetAllPossibleData()
{
	FilterRecord* record = GetPSFilterRecord();
	record->outLoPlane = 0;
	record->outHiPlane = static_cast<int16_t>(record->planes - 1);
}
