/*
 * Keeps one process-wide factory pointer in an atomic, so that manufacturing, replacing and
 * reading it are each a single atomic step. SetFactory turns null into the heap factory, so the
 * pointer is never null. XScopedFactory restores whatever factory its constructor displaced. Heap
 * blocks reserve the padded size and hand out the aligned address on every lock.
 */
#include "XDelegatedMemory.h"

#include <new>

#include "XCheckedSize.h"
#include "XException.h"

namespace
{
	std::atomic<XDelegatedMemory::XFactory> gFactory(&XDelegatedMemory::ManufactureHeapLockableMemory);
}

XLockableMemory* XDelegatedMemory::ManufactureLockableMemory(unsigned long n)
{
	return gFactory.load()(n);
}

XDelegatedMemory::XFactory XDelegatedMemory::SetFactory(XFactory factory)
{
	// exchange returns the factory that was displaced; XScopedFactory keeps it and puts it back
	// later.
	return gFactory.exchange(factory != nullptr ? factory : &ManufactureHeapLockableMemory);
}

XDelegatedMemory::XFactory XDelegatedMemory::GetFactory()
{
	return gFactory.load();
}

XLockableMemory* XDelegatedMemory::ManufactureHeapLockableMemory(unsigned long n)
{
	return new XHeapLockableMemory(n);
}

XDelegatedMemory::XScopedFactory::XScopedFactory(XFactory factory) : _previous(SetFactory(factory))
{
}

// Each scope restores only the factory it displaced, so nested scopes unwind correctly only when
// they end in reverse order of construction.
XDelegatedMemory::XScopedFactory::~XScopedFactory()
{
	SetFactory(_previous);
}

XHeapLockableMemory::XHeapLockableMemory(unsigned long n)
	: _size(n), _reserved(new (std::nothrow) char[GetPaddedSize(n)]), _lockCount(0)
{
	// The nothrow new yields null on failure, which becomes the "image too large" error instead of
	// std::bad_alloc.
	if (!_reserved)
		ThrowSizeTooLarge();
}

unsigned long XHeapLockableMemory::GetSize() const
{
	return _size;
}

char* XHeapLockableMemory::IncrementLock()
{
	++_lockCount;
	// The lock count never changes the address, so every lock of a block returns the same pointer.
	return GetAlignedAddress(_reserved.get());
}

void XHeapLockableMemory::DecrementLock()
{
	XASSERT(_lockCount > 0);
	--_lockCount;
}

int XHeapLockableMemory::GetLockCount() const
{
	return _lockCount;
}
