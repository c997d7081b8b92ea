/*
 * Reaches the host's suites through the current filter record. XPSSharedHandle holds a host handle
 * in a boost::shared_ptr<void> whose deleter is DeleteHandle. The constructor locks the handle
 * once, and the deleter unlocks and disposes it when the last owner goes, if a filter record is
 * still present. GetHandleForEXIF asks the property suite for the EXIF property under the host's
 * signature and wraps a returned handle in an XPSSharedHandle.
 */
#include "XPSSuitesForFilter.h"

#include "DebugStr.h"
#include "XException.h"
#include "XPSFilterRecordLock.h"

WPHandleProcs* GetPSHandleSuite()
{
	WPHandleProcs* procs = GetPSFilterRecord()->handleProcs;
	XASSERT(procs != nullptr);
	return procs;
}

WPPropertyProcs* GetPSPropertySuite()
{
	WPPropertyProcs* procs = GetPSFilterRecord()->propertyProcs;
	XASSERT(procs != nullptr);
	return procs;
}

void ShowMessageThroughHost(std::string const& text)
{
	WPBasicSuite* basic = sSPBasic;
	void const* acquired = nullptr;
	// The suite is released only after a successful acquire, and it is released even when the
	// acquired pointer is null.
	if (basic == nullptr || basic->acquireSuite(kWPMessageSuiteName, kWPMessageSuiteVersion, &acquired) != kWPNoError)
		return;
	if (acquired != nullptr)
		static_cast<WPMessageSuite const*>(acquired)->showMessage(text.c_str());
	basic->releaseSuite(kWPMessageSuiteName, kWPMessageSuiteVersion);
}

// The deleter is installed even for a null handle. DeleteHandle returns at once for null.
XPSSharedHandle::XPSSharedHandle(WPHandle handle) : _handle(static_cast<void*>(handle), &XPSSharedHandle::DeleteHandle)
{
	if (handle != nullptr)
		GetPSHandleSuite()->lock(handle, 0);
}

WPHandle XPSSharedHandle::GetHandle() const
{
	return static_cast<WPHandle>(_handle.get());
}

char* XPSSharedHandle::GetData() const
{
	WPHandle const handle = GetHandle();
	if (handle == nullptr)
		return nullptr;
	// The handle stays locked from its taking over; this lock only asks for the
	// address and is given back at once, so the host's lock count stays even.
	WPHandleProcs* procs = GetPSHandleSuite();
	char* data = procs->lock(handle, 0);
	procs->unlock(handle);
	return data;
}

unsigned long XPSSharedHandle::GetSize() const
{
	WPHandle const handle = GetHandle();
	if (handle == nullptr)
		return 0;
	int64_t const size = GetPSHandleSuite()->getSize(handle);
	// A size of zero or below from the host gives 0.
	return size > 0 ? static_cast<unsigned long>(size) : 0;
}

void XPSSharedHandle::DeleteHandle(void* handle)
{
	if (handle == nullptr)
		return;
	// A handle outliving its call cannot reach the host any more: it leaks
	// rather than failing on the way out.
	if (!XPSFilterRecordLock::HasFilterRecord() || GetPSFilterRecord()->handleProcs == nullptr)
	{
		DebugStr("Host handle released outside a filter call: leaked.");
		return;
	}
	WPHandleProcs* procs = GetPSFilterRecord()->handleProcs;
	// This unlock balances the single lock taken in the constructor, and it comes before dispose.
	procs->unlock(static_cast<WPHandle>(handle));
	procs->dispose(static_cast<WPHandle>(handle));
}

boost::shared_ptr<XPSSharedHandle> GetHandleForEXIF()
{
	try
	{
		uint32_t const signature = GetPSFilterRecord()->hostSignature;
		intptr_t simple = 0;
		WPHandle handle = nullptr;
		WPStatus const status = GetPSPropertySuite()->getProperty(
			signature != 0 ? signature : WP_FOURCC('8', 'B', 'I', 'M'), kWPPropertyEXIF, 0, &simple, &handle);
		if (status != kWPNoError || handle == nullptr)
			return boost::shared_ptr<XPSSharedHandle>();
		return boost::shared_ptr<XPSSharedHandle>(new XPSSharedHandle(handle));
	}
	catch (XException const&)
	{
		return boost::shared_ptr<XPSSharedHandle>();
	}
}
