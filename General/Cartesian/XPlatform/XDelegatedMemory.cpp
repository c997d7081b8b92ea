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

XDelegatedMemory::XScopedFactory::XScopedFactory(XFactory factory) : mPrevious(SetFactory(factory))
{
}

XDelegatedMemory::XScopedFactory::~XScopedFactory()
{
	SetFactory(mPrevious);
}

XHeapLockableMemory::XHeapLockableMemory(unsigned long n)
	: mSize(n), mReserved(new (std::nothrow) char[GetPaddedSize(n)]), mLockCount(0)
{
	if (!mReserved)
		ThrowSizeTooLarge();
}

unsigned long XHeapLockableMemory::GetSize() const
{
	return mSize;
}

char* XHeapLockableMemory::IncrementLock()
{
	++mLockCount;
	return GetAlignedAddress(mReserved.get());
}

void XHeapLockableMemory::DecrementLock()
{
	XASSERT(mLockCount > 0);
	--mLockCount;
}

int XHeapLockableMemory::GetLockCount() const
{
	return mLockCount;
}
