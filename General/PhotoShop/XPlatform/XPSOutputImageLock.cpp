#include "XPSOutputImageLock.h"

#include "XException.h"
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
	: _helper(&GetPSFilterRecord()->outRect, GetBigOutRect(GetPSFilterRecord()), XPSHelperForIOLock::Get1AsFixed())
{
	XASSERT(!lockIsInPlace);
	lockIsInPlace = true;
	try
	{
		XMathRectInt<2, int> const request = MakeMathRectInt(rect).GetIntersection(
			XPSSelectionLock::GetSelectionBoundsAtLevel0());
		if (!_helper.HasRectThatContains(request))
		{
			_helper.SetRectSlot(request);
			SetOutputHiAndLowPlanesToSetAllPossibleData();
			XPSAdvanceStateSynchroniser advance;
		}
	}
	catch (...)
	{
		lockIsInPlace = false;
		throw;
	}
}

XPSOutputImageLock::~XPSOutputImageLock()
{
	lockIsInPlace = false;
}

XPSPixelMap XPSOutputImageLock::GetImagePixelMap()
{
	FilterRecord const* record = GetPSFilterRecord();
	int const depth = GetColourDepth();
	int const planes = record->outHiPlane - record->outLoPlane + 1;
	XPSPixelMap map;
	map.imageMode = record->imageMode;
	map.bounds = MakePSVRectFromMathRect(_helper.GetRectSlot());
	map.rowBytes = record->outRowBytes;
	map.columnBytes = record->outColumnBytes != 0 ? record->outColumnBytes : planes * depth;
	map.planeBytes = record->outPlaneBytes != 0 ? record->outPlaneBytes : depth;
	map.baseAddress = record->outData;
	return map;
}

void XPSOutputImageLock::SetOutputHiAndLowPlanesToSetAllPossibleData()
{
	FilterRecord* record = GetPSFilterRecord();
	record->outLoPlane = 0;
	record->outHiPlane = static_cast<int16_t>(record->planes - 1);
}
