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

	// An 8-bit greyscale image the record delivers as input: pixel (x, y)
	// holds value(x, y), delivered by point sampling at the requested level.
	void SetGreyImage(int width, int height, unsigned char (*value)(int x, int y));

	// Gives the record 32-bit coordinates.
	void UseBigDocument();
	void SetImage(int width, int height, long mode, int planes);
	void SetFilterRect(int left, int top, int right, int bottom);

	// Publishes the record as the current filter call's.
	void Publish();

private:
	XPSFilterRecordLock* _lock;
	WPBigDocumentData _big;
	unsigned char (*_value)(int, int);
	std::vector<unsigned char> _input;

public:
	// Fills the input buffer for the record's current input request.
	void Deliver();
};
