/*
 * Forwards progress to the host: a fraction of 0.2505 becomes 250 of 1000, truncated. The abort
 * callback is polled after each report, also when the host gives no progress callback.
 */
#include "XPSProgressBar.h"

#include "XPSException.h"
#include "XPSFilterRecordLock.h"

XPSProgressBar::XPSProgressBar(unsigned int steps, bool hidden) : XProgressBarWithSubRange(steps, hidden)
{
}

void XPSProgressBar::SetOveralProgressFraction(float fraction)
{
	FilterRecord* record = GetPSFilterRecord();
	float const scaled = fraction * 1000.0f;
	if (record->progressProc != nullptr)
		record->progressProc(static_cast<int32_t>(scaled), 1000);
	if (record->abortProc != nullptr && record->abortProc())
		throw XPSException(XPSException::kUserCancel);
}
