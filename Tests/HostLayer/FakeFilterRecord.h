#pragma once

#include <vector>

#include "PluginAPI.h"
#include "XPSFilterRecordLock.h"

// A filter record for unit tests of the host layer: records progress reports,
// answers abort after a chosen number of polls, and is published for the
// fixture's lifetime.
class FakeFilterRecord
{
public:
	FakeFilterRecord();
	~FakeFilterRecord();

	FilterRecord record;
	static std::vector<int> progressReports;
	static int abortPolls;
	// Abort is answered on this poll (1-based); 0 never.
	static int abortOnPoll;

	// Publishes the record as the current filter call's.
	void Publish();

private:
	XPSFilterRecordLock* _lock;
};
