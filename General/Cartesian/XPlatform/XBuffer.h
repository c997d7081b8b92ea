// Typed buffers over shared lockable blocks. Copies share the block; the
// elements are addressed through an XBufferLock while it lives.

#pragma once

#include "XCheckedSize.h"
#include "XLockableMemory.h"

template <class T>
class XBuffer
{
public:
	// Holds no block.
	XBuffer() {}
	// A shared block of count elements; a byte count too large raises the
	// "image too large" error.
	explicit XBuffer(unsigned long count) : _memory(GetCheckedProduct(count, sizeof(T))) {}

	// The shared block, to lock (or to clone).
	XSharedLockableMemory& GetMemory() { return _memory; }
	XSharedLockableMemory const& GetMemory() const { return _memory; }
	// Element count.
	unsigned long GetSize() const { return _memory.GetSize() / sizeof(T); }

private:
	XSharedLockableMemory _memory;
};

template <class T>
class XBufferLock : public XMemoryLock
{
public:
	explicit XBufferLock(XBuffer<T>& buffer) : XMemoryLock(buffer.GetMemory()) {}
	T* GetData() const { return reinterpret_cast<T*>(GetMemory()); }
};
