#pragma once

#include "PluginAPI.h"

// Publishes the host's record for exactly one call of the entry point. Only
// one may exist at a time; closing it clears what it published, so nothing can
// reach a record that the host may already have freed.
class XPSFilterRecordLock
{
public:
	XPSFilterRecordLock(FilterRecord* record, short selector);
	~XPSFilterRecordLock();

	XPSFilterRecordLock(XPSFilterRecordLock const&) = delete;
	XPSFilterRecordLock& operator=(XPSFilterRecordLock const&) = delete;

	// Each fails an assertion when nothing of its kind is published.
	static FilterRecord* GetFilterRecord();
	static AboutRecord* GetAboutRecord();
	static bool Using32BitCoordinates();
	// Whether a filter record is published (a filter call is in progress).
	static bool HasFilterRecord();
	// Counts the calls of the entry point: what is known of one call's
	// document is kept under its number.
	static unsigned long GetCallNumber();

private:
	static bool isLocked;
	static FilterRecord* filterRecord;
	static AboutRecord* aboutRecord;
	static bool using32BitCoordinates;
	static unsigned long callNumber;
};

FilterRecord* GetPSFilterRecord();

// The host's basic suite of the current call (null when none is published).
extern WPBasicSuite* sSPBasic;
