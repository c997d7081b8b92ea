// Lockable memory blocks.
//
// A block must be locked before its bytes are addressed; the address a lock
// returns is valid while that lock lives. Every lock is taken through a scoped
// XMemoryLock so that each is given up exactly once. Concrete blocks come from
// XDelegatedMemory::ManufactureLockableMemory. Usable addresses are 32-byte
// aligned: a block reserves GetPaddedSize(n) bytes and hands out
// GetAlignedAddress of the reserved area's start.

#pragma once

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

class XLockableMemory : private boost::noncopyable
{
public:
	virtual ~XLockableMemory();
	// A new block (owned by the caller) holding a copy of this one's bytes.
	virtual XLockableMemory* ManufactureClone();
	// Usable size in bytes.
	virtual unsigned long GetSize() const = 0;
	// Takes one lock; returns the first usable byte.
	virtual char* IncrementLock() = 0;
	virtual void DecrementLock() = 0;

	// n + 32: the bytes reserved for n usable bytes (checked against overflow).
	static unsigned long GetPaddedSize(unsigned long n);
	// The first multiple of 32 strictly above p.
	static char* GetAlignedAddress(char* p);
	// Takes a lock on another block.
	static char* IncrementLockOn(XLockableMemory& other);
};

// A block that forwards to another one.
class XLockableMemoryDecorator : public XLockableMemory
{
public:
	unsigned long GetSize() const override;
	char* IncrementLock() override;
	void DecrementLock() override;
	virtual XLockableMemory& GetLockableMemory() const = 0;
};

// A reference-counted block: copies share it, GetClone makes a deep copy.
// Using one that holds no block fails through the boost assertion hook.
class XSharedLockableMemory : public XLockableMemoryDecorator
{
public:
	XSharedLockableMemory();
	// A new block of n bytes from the memory factory.
	explicit XSharedLockableMemory(unsigned long n);
	// Takes ownership of the block.
	explicit XSharedLockableMemory(XLockableMemory* memory);
	XSharedLockableMemory(XSharedLockableMemory const& other);
	XSharedLockableMemory& operator=(XSharedLockableMemory const& other);

	XSharedLockableMemory GetClone() const;
	XLockableMemory& GetLockableMemory() const override;

private:
	boost::shared_ptr<XLockableMemory> _memory;
};

// A scoped lock; a copy takes a further lock of its own.
class XMemoryLock
{
public:
	explicit XMemoryLock(XLockableMemory& memory);
	XMemoryLock(XMemoryLock const& other);
	XMemoryLock& operator=(XMemoryLock const&) = delete;
	virtual ~XMemoryLock();

	char* GetMemory() const { return _address; }

private:
	XLockableMemory& _memory;
	char* _address;
};
