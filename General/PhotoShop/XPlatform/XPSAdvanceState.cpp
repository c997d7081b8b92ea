#include "XPSAdvanceState.h"

#include <exception>

#include "XException.h"
#include "XPSException.h"
#include "XPSFilterRecordLock.h"

int XPSAdvanceStateSynchroniser::advanceStateBlocks = 0;

namespace
{
	// Empties the input, output and selection requests, so that the next lock
	// of any area asks the host again instead of viewing buffers that hold
	// nothing of what was asked.
	void ForgetUndeliveredRequests(FilterRecord& record)
	{
		record.inRect = record.outRect = record.maskRect = Rect{};
		if (record.bigDocumentData != nullptr)
			record.bigDocumentData->inRect = record.bigDocumentData->outRect = record.bigDocumentData->maskRect =
				VRect{};
	}
}

void AdvancePSState()
{
	FilterRecord* record = GetPSFilterRecord();
	XASSERT(record->advanceState != nullptr);
	WPStatus const status = record->advanceState();
	if (status != kWPNoError)
		ForgetUndeliveredRequests(*record);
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
		// The requests made inside the failing scope never reach the host.
		if (advanceStateBlocks != 0 && XPSFilterRecordLock::HasFilterRecord())
			ForgetUndeliveredRequests(*GetPSFilterRecord());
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
