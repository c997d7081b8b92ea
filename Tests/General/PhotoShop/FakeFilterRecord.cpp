/*
 * Fakes a host filter record: the constructor resets the static logs and counters and installs
 * callbacks that append to them, so each fixture starts from clean state. Advance-state takes no
 * arguments, so a file-scope pointer to the newest instance tells it which record's rectangles to
 * log; only one instance can be current, and its destructor clears the pointer. SetImage and
 * SetFilterRect write both the 16-bit record and the 32-bit block, and Publish creates its lock at
 * most once, deleted with the fixture.
 */
#include "FakeFilterRecord.h"

#include <cstddef>

std::vector<int> FakeFilterRecord::progressReports;
int FakeFilterRecord::abortPolls = 0;
int FakeFilterRecord::abortOnPoll = 0;
std::vector<FakeFilterRecord::Request> FakeFilterRecord::requests;
WPStatus FakeFilterRecord::advanceStatus = kWPNoError;

namespace
{
	VRect MakeVRect(Rect const& r)
	{
		VRect v;
		v.top = r.top;
		v.left = r.left;
		v.bottom = r.bottom;
		v.right = r.right;
		return v;
	}

	void RecordProgress(int32_t done, int32_t total)
	{
		// A report on the 0 to 1000 scale is kept as its count and any other scale as -1; for
		// example (250, 1000) records 250 and (5, 10) records -1.
		FakeFilterRecord::progressReports.push_back(total == 1000 ? done : -1);
	}

	uint8_t AnswerAbort()
	{
		++FakeFilterRecord::abortPolls;
		// With abortOnPoll 3, polls 1 and 2 answer 0 and every later poll answers 1; 0 never
		// aborts.
		return FakeFilterRecord::abortOnPoll != 0 && FakeFilterRecord::abortPolls >= FakeFilterRecord::abortOnPoll;
	}

	FakeFilterRecord* current = nullptr;

	WPStatus RecordRequest()
	{
		FilterRecord const& r = current->record;
		FakeFilterRecord::Request request;
		// Takes the 32-bit rectangles once UseBigDocument has set bigDocumentData, otherwise
		// widens the 16-bit ones.
		request.outRect = r.bigDocumentData ? r.bigDocumentData->outRect : MakeVRect(r.outRect);
		request.maskRect = r.bigDocumentData ? r.bigDocumentData->maskRect : MakeVRect(r.maskRect);
		request.inRect = r.bigDocumentData ? r.bigDocumentData->inRect : MakeVRect(r.inRect);
		request.maskRate = r.maskRate;
		request.inputRate = r.inputRate;
		FakeFilterRecord::requests.push_back(request);
		return FakeFilterRecord::advanceStatus;
	}
}

FakeFilterRecord::FakeFilterRecord() : record(), _lock(nullptr)
{
	progressReports.clear();
	abortPolls = 0;
	abortOnPoll = 0;
	record.progressProc = &RecordProgress;
	record.abortProc = &AnswerAbort;
	record.advanceState = &RecordRequest;
	requests.clear();
	advanceStatus = kWPNoError;
	_big = WPBigDocumentData();
	current = this;
}

void FakeFilterRecord::UseBigDocument()
{
	record.bigDocumentData = &_big;
}

void FakeFilterRecord::SetImage(int width, int height, long mode, int planes)
{
	record.imageSize.width = static_cast<int16_t>(width);
	record.imageSize.height = static_cast<int16_t>(height);
	_big.imageSize.width = width;
	_big.imageSize.height = height;
	record.imageMode = static_cast<int16_t>(mode);
	record.planes = static_cast<int16_t>(planes);
	SetFilterRect(0, 0, width, height);
}

void FakeFilterRecord::SetFilterRect(int left, int top, int right, int bottom)
{
	record.filterRect.left = static_cast<int16_t>(left);
	record.filterRect.top = static_cast<int16_t>(top);
	record.filterRect.right = static_cast<int16_t>(right);
	record.filterRect.bottom = static_cast<int16_t>(bottom);
	_big.filterRect.left = left;
	_big.filterRect.top = top;
	_big.filterRect.right = right;
	_big.filterRect.bottom = bottom;
}

FakeFilterRecord::~FakeFilterRecord()
{
	delete _lock;
	current = nullptr;
}

void FakeFilterRecord::Publish()
{
	if (_lock == nullptr)
		_lock = new XPSFilterRecordLock(&record, kWPSelectorStart);
}
