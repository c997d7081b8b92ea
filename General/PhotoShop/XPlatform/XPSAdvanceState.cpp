#include "XPSAdvanceState.h"

#include <exception>

#include "XException.h"
#include "XPSException.h"
#include "XPSFilterRecordLock.h"

int XPSAdvanceStateSynchroniser::advanceStateBlocks = 0;

void AdvancePSState()
{
	FilterRecord* record = GetPSFilterRecord();
	XASSERT(record->advanceState != nullptr);
	WPStatus const status = record->advanceState();
	if (status == kWPUserCancelled)
		throw XPSException(XPSException::kUserCancel);
	if (status != kWPNoError)
		XTHROW_WITH_FILE_AND_LINE(XOSErrException(status));
}

XPSAdvanceStateSynchroniser::XPSAdvanceStateSynchroniser() : _uncaughtAtConstruction(std::uncaught_exceptions())
{
	++advanceStateBlocks;
}

XPSAdvanceStateSynchroniser::~XPSAdvanceStateSynchroniser() noexcept(false)
{
	if (std::uncaught_exceptions() > _uncaughtAtConstruction)
	{
		advanceStateBlocks = 0;
		return;
	}
	if (advanceStateBlocks == 0)
		return;
	if (--advanceStateBlocks == 0)
		AdvanceStateNow();
}

void XPSAdvanceStateSynchroniser::AdvanceStateNow()
{
	advanceStateBlocks = 0;
	AdvancePSState();
}
