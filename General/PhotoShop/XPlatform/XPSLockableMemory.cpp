/*
 * Backs lockable blocks with host buffers. Each block gets a buffer padded beyond its size, is
 * locked for addressing, and yields an aligned address inside it. All four host calls share one
 * mutex. Unlock and release first check that a filter call is still active.
 */
#include "XPSLockableMemory.h"

#include "DebugStr.h"
#include "XException.h"
#include "XPSException.h"
#include "XPSFilterRecordLock.h"

boost::mutex XPSLockableMemory::_mutex;

namespace
{
	WPBufferProcs* GetBufferProcs()
	{
		WPBufferProcs* procs = GetPSFilterRecord()->bufferProcs;
		if (procs == nullptr)
			throw XPSException(XPSException::kMissingHostInformation);
		return procs;
	}

	// Releasing after the call that made a block has ended cannot reach the host;
	// the block is reported as leaked instead of failing on the way out.
	bool CanReachHost()
	{
		if (XPSFilterRecordLock::HasFilterRecord() && GetPSFilterRecord()->bufferProcs != nullptr)
			return true;
		DebugStr("Host memory released outside a filter call: leaked.");
		return false;
	}
}

XPSLockableMemory::XPSLockableMemory(unsigned long n) : _buffer(nullptr), _size(n)
{
	// GetSize still reports n; the padding only leaves room to align the address.
	AllocateBuffer(_buffer, GetPaddedSize(n));
}

XPSLockableMemory::~XPSLockableMemory()
{
	FreeBuffer(_buffer);
}

unsigned long XPSLockableMemory::GetSize() const
{
	return _size;
}

char* XPSLockableMemory::IncrementLock()
{
	// The host's address is moved up to alignment, and the padding keeps the aligned block inside
	// the buffer.
	return GetAlignedAddress(LockBuffer(_buffer));
}

void XPSLockableMemory::DecrementLock()
{
	UnlockBuffer(_buffer);
}

XLockableMemory* XPSLockableMemory::Manufacture(unsigned long n)
{
	return new XPSLockableMemory(n);
}

void XPSLockableMemory::AllocateBuffer(PSBuffer*& buffer, unsigned long bytes)
{
	boost::mutex::scoped_lock lock(_mutex);
	WPStatus const status = GetBufferProcs()->allocate(bytes, &buffer);
	if (status != kWPNoError || buffer == nullptr)
	{
		// Cleared on failure so the caller is never left holding a buffer the host refused.
		buffer = nullptr;
		throw XPSException(XPSException::kOutOfHostMemory);
	}
}

char* XPSLockableMemory::LockBuffer(PSBuffer*& buffer)
{
	boost::mutex::scoped_lock lock(_mutex);
	char* address = GetBufferProcs()->lock(buffer, 0);
	XASSERT(address != nullptr);
	return address;
}

void XPSLockableMemory::UnlockBuffer(PSBuffer*& buffer)
{
	boost::mutex::scoped_lock lock(_mutex);
	if (CanReachHost())
		GetPSFilterRecord()->bufferProcs->unlock(buffer);
}

void XPSLockableMemory::FreeBuffer(PSBuffer*& buffer)
{
	boost::mutex::scoped_lock lock(_mutex);
	if (buffer != nullptr && CanReachHost())
		GetPSFilterRecord()->bufferProcs->release(buffer);
	// Nulled even when the host is out of reach, so freeing again does nothing.
	buffer = nullptr;
}
