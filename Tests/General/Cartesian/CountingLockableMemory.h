// A heap memory factory for tests that counts live blocks and held locks.
// Install it with XDelegatedMemory::XScopedFactory(&CountingLockableMemory::Manufacture).

#pragma once

#include <atomic>

#include "XDelegatedMemory.h"

namespace Wendale::TestSupport
{

	// Wraps heap lockable memory so tests can count, across all instances, the blocks alive, the
	// locks held now and the locks ever taken. Each count is a function-local static atomic, so it
	// exists before its first use and is shared by every block. Manufacture is the function handed
	// to the scoped factory, so blocks made while that factory is installed are counted.
	class CountingLockableMemory : public XHeapLockableMemory
	{
	public:
		explicit CountingLockableMemory(unsigned long n) : XHeapLockableMemory(n) { ++LiveBlocks(); }
		~CountingLockableMemory() override { --LiveBlocks(); }

		char* IncrementLock() override
		{
			++HeldLocks();
			// Never decremented, so a test can tell that a lock was taken even after it has been
			// released.
			++LocksTaken();
			return XHeapLockableMemory::IncrementLock();
		}
		void DecrementLock() override
		{
			--HeldLocks();
			XHeapLockableMemory::DecrementLock();
		}

		static XLockableMemory* Manufacture(unsigned long n) { return new CountingLockableMemory(n); }

		static std::atomic<int>& LiveBlocks()
		{
			static std::atomic<int> count(0);
			return count;
		}
		static std::atomic<int>& HeldLocks()
		{
			static std::atomic<int> count(0);
			return count;
		}
		static std::atomic<int>& LocksTaken()
		{
			static std::atomic<int> count(0);
			return count;
		}
	};

}
