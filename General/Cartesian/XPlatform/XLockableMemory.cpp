/*
 * Implements what all lockable blocks share. This covers cloning through the current factory, the
 * padding and alignment arithmetic, forwarding by decorators, shared ownership and scoped locks.
 */
#include "XLockableMemory.h"

#include <cstdint>
#include <cstring>

#include "XCheckedSize.h"
#include "XDelegatedMemory.h"

namespace
{
	// GetAlignedAddress masks with kAlignment - 1, which works only for a power of two.
	unsigned long const kAlignment = 32;
}

XLockableMemory::~XLockableMemory()
{
}

XLockableMemory* XLockableMemory::ManufactureClone()
{
	unsigned long const n = GetSize();
	XLockableMemory* clone = XDelegatedMemory::ManufactureLockableMemory(n);
	// If a lock or the copy throws, the new block is deleted before rethrowing, so the caller
	// never owns a half-made clone.
	try
	{
		XMemoryLock from(*this);
		XMemoryLock to(*clone);
		if (n != 0)
			std::memcpy(to.GetMemory(), from.GetMemory(), n);
	}
	catch (...)
	{
		delete clone;
		throw;
	}
	return clone;
}

unsigned long XLockableMemory::GetPaddedSize(unsigned long n)
{
	return GetCheckedSum(n, kAlignment);
}

char* XLockableMemory::GetAlignedAddress(char* p)
{
	// Adding 32 before masking always moves forward. For example, p = 0x1000 gives 0x1020 (offset
	// 32), and p = 0x1001 gives 0x1020 (offset 31). The offset is therefore 1 to 32, and the 32
	// padding bytes keep n usable bytes inside the reservation.
	std::uintptr_t const a = (reinterpret_cast<std::uintptr_t>(p) + kAlignment) & ~std::uintptr_t(kAlignment - 1);
	return p + (a - reinterpret_cast<std::uintptr_t>(p));
}

char* XLockableMemory::IncrementLockOn(XLockableMemory& other)
{
	return other.IncrementLock();
}

unsigned long XLockableMemoryDecorator::GetSize() const
{
	return GetLockableMemory().GetSize();
}

char* XLockableMemoryDecorator::IncrementLock()
{
	return IncrementLockOn(GetLockableMemory());
}

void XLockableMemoryDecorator::DecrementLock()
{
	GetLockableMemory().DecrementLock();
}

XSharedLockableMemory::XSharedLockableMemory()
{
}

XSharedLockableMemory::XSharedLockableMemory(unsigned long n) : _memory(XDelegatedMemory::ManufactureLockableMemory(n))
{
}

XSharedLockableMemory::XSharedLockableMemory(XLockableMemory* memory) : _memory(memory)
{
}

// The copy shares the same block rather than duplicating it; GetClone is the deep copy.
XSharedLockableMemory::XSharedLockableMemory(XSharedLockableMemory const& other)
	: XLockableMemoryDecorator(), _memory(other._memory)
{
}

XSharedLockableMemory& XSharedLockableMemory::operator=(XSharedLockableMemory const& other)
{
	_memory = other._memory;
	return *this;
}

XSharedLockableMemory XSharedLockableMemory::GetClone() const
{
	return XSharedLockableMemory(GetLockableMemory().ManufactureClone());
}

XLockableMemory& XSharedLockableMemory::GetLockableMemory() const
{
	return *_memory;
}

XMemoryLock::XMemoryLock(XLockableMemory& memory) : _memory(memory), _address(memory.IncrementLock())
{
}

// The copy takes a lock of its own, so each destructor gives up exactly one lock.
XMemoryLock::XMemoryLock(XMemoryLock const& other) : _memory(other._memory), _address(other._memory.IncrementLock())
{
}

XMemoryLock::~XMemoryLock()
{
	_memory.DecrementLock();
	_address = nullptr;
}
