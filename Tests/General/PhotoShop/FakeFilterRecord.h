#pragma once

#include <vector>

#include "PluginAPI.h"
#include "XPSFilterRecordLock.h"

// A filter record for unit tests of the host layer that need no image:
// records progress reports and requests, answers abort after a chosen number
// of polls and advance-state with a chosen status, and is published for the
// fixture's lifetime. Tests that read image data run against the host
// stand-in instead.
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

	// What the record asked for at each advance-state call.
	struct Request
	{
		VRect outRect;
		VRect maskRect;
		WPSamplingRate maskRate;
		VRect inRect;
		WPSamplingRate inputRate;
	};
	static std::vector<Request> requests;
	// The status the next advance-state calls answer.
	static WPStatus advanceStatus;

	// Gives the record 32-bit coordinates.
	void UseBigDocument();
	void SetImage(int width, int height, long mode, int planes);
	void SetFilterRect(int left, int top, int right, int bottom);

	// Publishes the record as the current filter call's.
	void Publish();

private:
	XPSFilterRecordLock* _lock;
	WPBigDocumentData _big;
};
