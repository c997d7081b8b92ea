/*
 * Checks the buffers that own the floats behind Fourier rings: how many floats each ring type asks
 * for, how copies of a locked buffer share one block and count their locks, and how a shared copy
 * of a block outlives its first buffer and can be read as another ring type. It also checks where
 * bad extents are refused. GetLockCount reaches through the buffer's memory decorator to the heap
 * memory beneath it to read the lock count.
 */
#include "XDelegatedMemory.h"
#include "XFourierTypeBuffer.h"
#include "XFrequencyFull.h"
#include "XFrequencyHermetian.h"
#include "XSpatialRealBuffer.h"

#include <gtest/gtest.h>

using namespace XFFT;

namespace
{
	template <class T>
	int GetLockCount(XFourierTypeBuffer<T>& buffer)
	{
		// The static_cast takes the memory to be the lockable decorator without checking. The
		// dynamic_cast below, on a reference, throws std::bad_cast if the inner memory is not heap
		// lockable memory.
		auto& shared = static_cast<XLockableMemoryDecorator&>(buffer.GetBuffer().GetMemory());
		return dynamic_cast<XHeapLockableMemory&>(shared.GetLockableMemory()).GetLockCount();
	}
}

TEST(FourierBuffers, HoldTheFloatCountOfTheirRingType)
{
	XMathVector<2, int> const extents = MakeVector(8, 4);
	// With 8 x 4 extents, a full spectrum needs a real and an imaginary float for each of 32
	// cells, so 64 floats. The Hermitian half spectrum and the real image each pack into 32
	// floats.
	EXPECT_EQ(XFourierTypeBuffer<XFrequencyFull<2>>(extents).GetBuffer().GetSize(), 64u);
	EXPECT_EQ(XFourierTypeBuffer<XFrequencyHermitian<2>>(extents).GetBuffer().GetSize(), 32u);
	EXPECT_EQ(XFourierTypeBuffer<XSpatialReal<2>>(extents).GetBuffer().GetSize(), 32u);
	EXPECT_EQ(XFourierTypeBuffer<XSpatialReal<1>>(MakeVector(8)).GetBuffer().GetSize(), 8u);
}

TEST(FourierBuffers, CopiesOfALockedBufferShareTheBlockAndEachHoldsALock)
{
	XLockedFourierTypeBuffer<XSpatialReal<2>> buffer(MakeVector(4, 2));
	EXPECT_EQ(GetLockCount(buffer), 1);
	{
		XLockedFourierTypeBuffer<XSpatialReal<2>> copy(buffer);
		// The copy adds a second lock on the same block. Its destruction at the closing brace
		// drops the count back to 1.
		EXPECT_EQ(GetLockCount(buffer), 2);
		copy.GetFourierType().SetCell(5.0f, 1, 1);
		EXPECT_EQ(buffer.GetFourierType().GetCell(1, 1), 5.0f);
	}
	EXPECT_EQ(GetLockCount(buffer), 1);
}

TEST(FourierBuffers, ASharedCopyKeepsTheBlockAliveAndReinterpretsIt)
{
	XBuffer<float> shared;
	{
		XFourierTypeBuffer<XSpatialReal<2>> image(MakeVector(4, 2));
		XFourierTypeBufferLock<XSpatialReal<2>> lock(image);
		lock.GetFourierType().SetCell(3.0f, 0, 0);
		shared = image.GetSharedCopyOfBuffer();
	}
	// The Hermitian ring over the same floats reads the origin as a purely real cell, so the 3
	// written before comes back as (3, 0).
	XFourierTypeBuffer<XFrequencyHermitian<2>> spectrum(MakeVector(4, 2), shared);
	XFourierTypeBufferLock<XFrequencyHermitian<2>> lock(spectrum);
	EXPECT_EQ(lock.GetFourierType().GetCell(0, 0), std::complex<float>(3.0f, 0.0f));
}

TEST(FourierBuffers, ExtentsAreCheckedByRealImageBuffersAndSpectrumRings)
{
	// 48 is not a power of two, so the buffer refuses it.
	EXPECT_THROW(XSpatialRealBuffer<2>(MakeVector(64, 48)), XAssertionFailedException);
	EXPECT_NO_THROW(XSpatialRealBuffer<2>(MakeVector(64, 32)));

	XFourierTypeBuffer<XFrequencyHermitian<2>> odd(MakeVector(6, 4));
	XFourierTypeBufferLock<XFrequencyHermitian<2>> lock(odd);
	// 6 is not a power of two. The buffer and its lock are still made, but getting the ring
	// asserts.
	EXPECT_THROW(lock.GetFourierType(), XAssertionFailedException);
}
