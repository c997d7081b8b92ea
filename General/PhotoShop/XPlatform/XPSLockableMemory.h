#pragma once

#include <boost/thread/mutex.hpp>

#include "PluginAPI.h"
#include "XLockableMemory.h"

// A lockable block held in a buffer of the host's buffer suite, locked in the
// host only while it is addressed, so the host may move or page out the
// others. Every call into the buffer suite, from any thread, is serialised by
// one mutex. Blocks can be made, locked and freed only during a filter call.
class XPSLockableMemory : public XLockableMemory
{
public:
	// Allocates n + 32 bytes from the host; a refusal raises the host layer's
	// out-of-memory error.
	explicit XPSLockableMemory(unsigned long n);
	~XPSLockableMemory() override;

	unsigned long GetSize() const override;
	char* IncrementLock() override;
	void DecrementLock() override;

	// The memory factory the host layer installs for the length of a call.
	static XLockableMemory* Manufacture(unsigned long n);

	static void AllocateBuffer(PSBuffer*& buffer, unsigned long bytes);
	static char* LockBuffer(PSBuffer*& buffer);
	static void UnlockBuffer(PSBuffer*& buffer);
	static void FreeBuffer(PSBuffer*& buffer);

private:
	PSBuffer* _buffer;
	unsigned long _size;
	static boost::mutex _mutex;
};
