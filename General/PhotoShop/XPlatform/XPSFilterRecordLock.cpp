/*
 * Keeps the host's records for the current entry-point call in static members and publishes the
 * basic suite globally. The constructor asserts no lock is open, counts the call and clears both
 * record pointers. It then publishes the about record or the filter record depending on the
 * selector. The destructor clears everything, so the getters' assertions catch any use after the
 * call.
 */
#include "XPSFilterRecordLock.h"

#include "XException.h"

bool XPSFilterRecordLock::isLocked = false;
FilterRecord* XPSFilterRecordLock::filterRecord = nullptr;
AboutRecord* XPSFilterRecordLock::aboutRecord = nullptr;
bool XPSFilterRecordLock::using32BitCoordinates = false;
unsigned long XPSFilterRecordLock::callNumber = 0;
WPBasicSuite* sSPBasic = nullptr;

XPSFilterRecordLock::XPSFilterRecordLock(FilterRecord* record, short selector)
{
	XASSERT(!isLocked);
	XASSERT(record != nullptr);
	isLocked = true;
	// Counted even for the about selector.
	++callNumber;
	aboutRecord = nullptr;
	filterRecord = nullptr;
	using32BitCoordinates = false;
	if (selector == kWPSelectorAbout)
	{
		// For the about selector, the host's pointer is read as an about record.
		aboutRecord = reinterpret_cast<AboutRecord*>(record);
		sSPBasic = aboutRecord->basicSuite;
	}
	else
	{
		filterRecord = record;
		if (record->bigDocumentData != nullptr)
		{
			// Tells the host the plug-in reads the 32-bit rectangles. Every reader here then picks
			// bigDocumentData's fields.
			record->bigDocumentData->pluginUsing32BitCoordinates = 1;
			using32BitCoordinates = true;
		}
		sSPBasic = record->basicSuite;
	}
}

unsigned long XPSFilterRecordLock::GetCallNumber()
{
	return callNumber;
}

XPSFilterRecordLock::~XPSFilterRecordLock()
{
	isLocked = false;
	filterRecord = nullptr;
	aboutRecord = nullptr;
	using32BitCoordinates = false;
	sSPBasic = nullptr;
}

FilterRecord* XPSFilterRecordLock::GetFilterRecord()
{
	XASSERT(filterRecord != nullptr);
	return filterRecord;
}

AboutRecord* XPSFilterRecordLock::GetAboutRecord()
{
	XASSERT(aboutRecord != nullptr);
	return aboutRecord;
}

bool XPSFilterRecordLock::Using32BitCoordinates()
{
	XASSERT(!using32BitCoordinates || (filterRecord != nullptr && filterRecord->bigDocumentData != nullptr));
	return using32BitCoordinates;
}

bool XPSFilterRecordLock::HasFilterRecord()
{
	return filterRecord != nullptr;
}

FilterRecord* GetPSFilterRecord()
{
	return XPSFilterRecordLock::GetFilterRecord();
}
