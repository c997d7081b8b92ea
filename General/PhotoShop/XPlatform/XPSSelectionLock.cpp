/*
 * Gives scoped access to the host's selection mask. The constructor cuts the requested rectangle
 * to the selection bounds at the level. Only when the host's current mask rate and rectangle don't
 * already cover that request does it set new slots and run an advance-state synchroniser.
 * GetSelectionRasterSpace then views maskData over the helper's rectangle slot.
 */
#include "XPSSelectionLock.h"

#include "XException.h"
#include "XPSAdvanceState.h"
#include "XPSFilterRecordLock.h"

bool XPSSelectionLock::lockIsInPlace = false;

namespace
{
	VRect* GetBigMaskRect(FilterRecord* record)
	{
		return record->bigDocumentData != nullptr ? &record->bigDocumentData->maskRect : nullptr;
	}
}

XPSSelectionLock::XPSSelectionLock(XMathRect<2, int> const& rect, int level)
	: _inPlace(lockIsInPlace),
	  _helper(&GetPSFilterRecord()->maskRect, GetBigMaskRect(GetPSFilterRecord()), GetPSFilterRecord()->maskRate)
{
	XASSERT(level >= -15 && level <= 0);
	// Parts of the rectangle outside the selection bounds at this level are never requested from
	// the host.
	XMathRectInt<2, int> const request = MakeMathRectInt(rect).GetIntersection(GetSelectionBoundsAtLevel(level));
	// A mask already fetched at the same rate over a covering rectangle is reused without another
	// advance-state round trip.
	if (!(_helper.HasRateThatMatchesLevel(level) && _helper.HasRectThatContains(request)))
	{
		_helper.SetRateSlotFromLevel(level);
		_helper.SetRectSlot(request);
		XPSAdvanceStateSynchroniser advance;
	}
}

XRasterSpace<2, unsigned char const> XPSSelectionLock::GetSelectionRasterSpace() const
{
	static unsigned char const pixelInSelection = 255;
	FilterRecord const* record = GetPSFilterRecord();
	XMathRectInt<2, int> const bounds = _helper.GetRectSlot();
	if (record->maskData == nullptr)
		return XRasterSpace<2, unsigned char const>(bounds, XMathVector<2, int>::Get0Vector(), &pixelInSelection);
	// One byte per mask cell: x steps by 1 and y steps by maskRowBytes.
	return MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(bounds, MakeVector<int>(1, record->maskRowBytes),
															static_cast<unsigned char const*>(record->maskData));
}

XMathRectInt<2, int> XPSSelectionLock::GetSelectionBounds() const
{
	// The level is recovered from the rate slot, so the bounds match the level at which the mask
	// was fetched.
	return GetSelectionBoundsAtLevel(_helper.GetLevelFromRateSlot());
}

XMathRectInt<2, int> XPSSelectionLock::GetSelectionBoundsAtLevel0()
{
	return GetOurFilterRect();
}

XMathRectInt<2, int> XPSSelectionLock::GetSelectionBoundsAtLevel(int level)
{
	return GetResampleRectBy(GetSelectionBoundsAtLevel0(), level);
}
