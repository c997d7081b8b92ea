/*
 * Exercises aligned lockable memory, buffers and raster buffers under a fixture that installs the
 * counting factory for each test's lifetime. The fixture records the live block count first; its
 * destructor then checks that no lock is still held and that every block made was freed. This runs
 * after each test body's locals are gone. Tests outside the fixture use whatever factory is
 * installed, and check the thrown errors.
 */
#include <cstdint>
#include <cstring>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "CountingLockableMemory.h"
#include "XBuffer.h"
#include "XDelegatedMemory.h"
#include "XException.h"
#include "XRasterBuffer.h"

using namespace Wendale::TestSupport;

namespace
{
	bool IsAligned32(void const* p)
	{
		return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
	}

	class Memory : public ::testing::Test
	{
	protected:
		Memory() : _factory(&CountingLockableMemory::Manufacture)
		{
			// Taken after the factory is installed and before the test body, so only blocks made
			// by this test are compared.
			_blocksBefore = CountingLockableMemory::LiveBlocks();
		}
		~Memory() override
		{
			EXPECT_EQ(CountingLockableMemory::HeldLocks(), 0);
			EXPECT_EQ(CountingLockableMemory::LiveBlocks(), _blocksBefore);
		}

		// A member is destroyed after the destructor body, so the factory is still installed while
		// the counts are checked.
		XDelegatedMemory::XScopedFactory _factory;
		int _blocksBefore;
	};

	TEST(LockableMemory, AlignedAddressIsAlwaysStrictlyAbove)
	{
		alignas(64) char area[128];
		for (int offset = 0; offset < 40; ++offset)
		{
			char* const p = area + offset;
			char* const a = XLockableMemory::GetAlignedAddress(p);
			EXPECT_TRUE(IsAligned32(a));
			// The aligned address is always strictly above the pointer, and at most 32 bytes above
			// it.
			EXPECT_GT(a, p);
			EXPECT_LE(a, p + 32);
		}
		// An already aligned area still moves up a full 32 bytes.
		EXPECT_EQ(XLockableMemory::GetAlignedAddress(area), area + 32);
		// The padding is 32 bytes, enough for the largest shift: 100 + 32 = 132. Adding the
		// padding to ~0ul would overflow, and that throws.
		EXPECT_EQ(XLockableMemory::GetPaddedSize(100), 132u);
		EXPECT_THROW(XLockableMemory::GetPaddedSize(~0ul), XException);
	}

	TEST_F(Memory, ZeroElementBufferCanBeLocked)
	{
		XBuffer<float> buffer(0);
		EXPECT_EQ(buffer.GetSize(), 0u);
		XBufferLock<float> lock(buffer);
		EXPECT_TRUE(IsAligned32(lock.GetData()));
		// Even with no elements, the lock gives an aligned pointer and counts as one held lock.
		EXPECT_EQ(CountingLockableMemory::HeldLocks(), 1);
	}

	TEST_F(Memory, LocksNestAndCopiesTakeTheirOwnLock)
	{
		XBuffer<int> buffer(4);
		XBufferLock<int> outer(buffer);
		{
			XBufferLock<int> inner(buffer);
			XMemoryLock copy(inner);
			// The outer lock, the inner lock and the copy each hold one.
			EXPECT_EQ(CountingLockableMemory::HeldLocks(), 3);
			inner.GetData()[2] = 7;
		}
		EXPECT_EQ(CountingLockableMemory::HeldLocks(), 1);
		// Both locks reach the same block, so the write through inner shows through outer.
		EXPECT_EQ(outer.GetData()[2], 7);
	}

	TEST_F(Memory, CopiesShareAndClonesDoNot)
	{
		XBuffer<int> a(3);
		XBuffer<int> shared = a;
		{
			XBufferLock<int> lock(a);
			lock.GetData()[0] = 1;
		}
		XSharedLockableMemory deep = a.GetMemory().GetClone();
		{
			XBufferLock<int> lock(a);
			lock.GetData()[0] = 2;
			XBufferLock<int> viaShared(shared);
			EXPECT_EQ(viaShared.GetData()[0], 2);
			XMemoryLock viaDeep(deep);
			// The clone was taken after the first write and before the second, so it still holds
			// 1.
			EXPECT_EQ(reinterpret_cast<int*>(viaDeep.GetMemory())[0], 1);
		}
		EXPECT_EQ(deep.GetSize(), 3 * sizeof(int));
	}

	TEST_F(Memory, RasterBufferLockGivesTightViewAtLeftCell)
	{
		XRasterBuffer<2, float> buffer(XMathRectInt<2, int>(MakeVector(-2, 5), MakeVector(3, 9)));
		XRasterBufferLock<2, float> lock(buffer);
		XRasterSpace<2, float> const view = lock.GetSpace();
		// The bounds are 5 by 4, so packing is tight: x step 1, y step 5, and 20 cells.
		EXPECT_EQ(view.GetSteps(), MakeVector(1, 5));
		EXPECT_EQ(view.GetAddressOfCell(MakeVector(-2, 5)), lock.GetMemory());
		EXPECT_EQ(buffer.GetBuffer().GetSize(), 20u);

		XRasterBuffer<2, float> copy = buffer;
		XRasterBufferLock<2, float> copyLock(copy);
		view[MakeVector(0, 6)] = 3.5f;
		// Copying a raster buffer shares its memory, so a write through the first view shows in
		// the copy.
		EXPECT_EQ(copyLock.GetSpace()[MakeVector(0, 6)], 3.5f);
	}

	TEST_F(Memory, LockedRasterBufferFromViewIsAnIndependentCopy)
	{
		float samples[6] = {1, 2, 3, 4, 5, 6};
		XMathRectInt<2, int> const bounds(MakeVector(1, 0), MakeVector(3, 2));
		XRasterSpace<2, float> const source(bounds, samples);
		XLockedRasterBuffer<2, float> locked(source);
		samples[0] = 100;
		EXPECT_EQ(locked.GetBounds(), bounds);
		EXPECT_EQ(locked.GetSpace()[MakeVector(1, 0)], 1.0f);
		// The source is 2 cells wide from x = 1, so cell (2, 1) is sample 1 + 1 * 2 = 3, value 4.
		// Changing samples[0] after construction has no effect on the copy.
		EXPECT_EQ(locked.GetSpace()[MakeVector(2, 1)], 4.0f);
		EXPECT_EQ(CountingLockableMemory::HeldLocks(), 1);
	}

	TEST_F(Memory, ColourRasterBuffersHoldThreeFloatVectors)
	{
		XLockedRasterBuffer<2, XMathVector<3, float>> colours(XMathRectInt<2, int>(MakeVector(2, 2)));
		colours.GetSpace()[MakeVector(1, 1)] = MakeVector(0.1f, 0.2f, 0.3f);
		boost::shared_ptr<XLockedRasterBuffer<2, XMathVector<3, float>>> shared(
			new XLockedRasterBuffer<2, XMathVector<3, float>>(
				static_cast<XRasterBuffer<2, XMathVector<3, float>>&>(colours)));
		EXPECT_EQ(shared->GetSpace()[MakeVector(1, 1)], MakeVector(0.1f, 0.2f, 0.3f));
		// The shared buffer is built from the first one's raster buffer part and takes a second
		// lock on the same memory.
		EXPECT_EQ(CountingLockableMemory::HeldLocks(), 2);
	}

	TEST(UnsetBuffers, LockingFailsThroughTheBoostHook)
	{
		XBuffer<float> empty;
		// Locking a buffer that was never given a size throws a boost::shared_ptr to the
		// exception.
		EXPECT_THROW(XBufferLock<float> lock(empty), boost::shared_ptr<XException>);
		XRasterBuffer<2, float> unset;
		EXPECT_TRUE(unset.GetBounds().IsEmpty());
		typedef XRasterBufferLock<2, float> Lock;
		EXPECT_THROW(Lock lock(unset), boost::shared_ptr<XException>);
	}

	TEST(UnsetBuffers, TooLargeSizesRaiseAClearError)
	{
		// ~0ul / 4 doubles would take more bytes than an unsigned long can count.
		EXPECT_THROW(XBuffer<double>(~0ul / 4), XException);
		// 2e9 * 2e9 * 8 = 3.2e19 cells, more than 64 bits can hold.
		XMathRectInt<3, int> const huge(MakeVector(0, 0, 0), MakeVector(2000000000, 2000000000, 8));
		EXPECT_THROW((XRasterBuffer<3, float>(huge)), XException);
		// The step for the third axis would be 70000 * 70000, more than an int can hold.
		EXPECT_THROW((XRasterSpace<3, float>::GetStepsForTightRasterPacking(MakeVector(70000, 70000, 3))), XException);
	}
} // namespace
