// The one factory of lockable memory blocks.
//
// ManufactureLockableMemory(n) returns a new, unlocked block (owned by the
// caller) whose GetSize() is n; it reserves GetPaddedSize(n) bytes and every
// lock returns the 32-byte aligned address inside them. Contents start
// undefined. The factory is a replaceable hook: by default blocks live on the
// heap; the host layer installs its host-backed factory with an XScopedFactory
// for the length of a filter call, and tests install counting variants.

#pragma once

#include <atomic>
#include <memory>

#include <boost/noncopyable.hpp>

#include "XLockableMemory.h"

class XDelegatedMemory
{
public:
	typedef XLockableMemory* (*XFactory)(unsigned long n);

	static XLockableMemory* ManufactureLockableMemory(unsigned long n);

	// Installs a factory (null restores the heap factory); returns the previous one.
	static XFactory SetFactory(XFactory factory);
	static XFactory GetFactory();

	// The default factory: a new XHeapLockableMemory.
	static XLockableMemory* ManufactureHeapLockableMemory(unsigned long n);

	// Installs a factory for the life of the object, then restores the previous one.
	class XScopedFactory : private boost::noncopyable
	{
	public:
		explicit XScopedFactory(XFactory factory);
		~XScopedFactory();

	private:
		XFactory _previous;
	};
};

// A heap block; its allocation failure raises the "image too large" error.
class XHeapLockableMemory : public XLockableMemory
{
public:
	explicit XHeapLockableMemory(unsigned long n);

	unsigned long GetSize() const override;
	char* IncrementLock() override;
	// Asserts that a lock is held.
	void DecrementLock() override;
	int GetLockCount() const;

private:
	unsigned long _size;
	std::unique_ptr<char[]> _reserved;
	std::atomic<int> _lockCount;
};
