/*
 * Backs the fake filter record: its progress and abort callbacks write to static counters, each
 * construction resets them, and Publish wraps the record in a start-selector lock that the
 * destructor frees.
 */
#include "FakeFilterRecord.h"

std::vector<int> FakeFilterRecord::progressReports;
int FakeFilterRecord::abortPolls = 0;
int FakeFilterRecord::abortOnPoll = 0;

namespace
{
void RecordProgress(int32_t done, int32_t total)
{
	// A report counts only against a total of 1000; any other total is logged as -1.
	FakeFilterRecord::progressReports.push_back(total == 1000 ? done : -1);
}

uint8_t AnswerAbort()
{
	++FakeFilterRecord::abortPolls;
	// Abort is answered on the chosen poll and on every later poll. For example, abortOnPoll 3
	// gives false, false, true, true.
	return FakeFilterRecord::abortOnPoll != 0 && FakeFilterRecord::abortPolls >= FakeFilterRecord::abortOnPoll;
}
}

FakeFilterRecord::FakeFilterRecord()
	: record()
	, _lock(nullptr)
{
	progressReports.clear();
	abortPolls = 0;
	abortOnPoll = 0;
	record.progressProc = &RecordProgress;
	record.abortProc = &AnswerAbort;
}

FakeFilterRecord::~FakeFilterRecord()
{
	delete _lock;
}

void FakeFilterRecord::Publish()
{
	// Later calls keep the first lock.
	if (_lock == nullptr)
		_lock = new XPSFilterRecordLock(&record, kWPSelectorStart);
}
