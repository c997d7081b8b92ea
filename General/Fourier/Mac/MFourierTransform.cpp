/*
 * Implements the one- and two-dimensional transform interface over vDSP's split-complex FFT
 * routines. Each transform first checks that its extents are powers of two, then counts itself
 * through XScratch. It fetches or creates a cached FFTSetup sized for its largest log2 extent,
 * then hands the ring's split view and a per-thread scratch block to a vDSP routine. The setup
 * cache is a mutex-guarded map inside the engine, and the engine is a single function-local static
 * shared by XFFT2D and XFFT1D. In one dimension only the forward real out-of-place transform runs.
 */
#include "MFourierTransform.h"

#include "XException.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace XFFT
{
	namespace
	{
		// Floats of the scratch block every transform makes for the platform routine.
		int const scratchFloats = 32768;

		// Matches fft2d_zript and fft2d_zipt, so RunInPlace can take either one, and
		// XOutOfPlaceRoutine does the same for fft2d_zropt and fft2d_zopt; the direction argument
		// selects forward or inverse.
		typedef void (*XInPlaceRoutine)(FFTSetup, DSPSplitComplex const*, vDSP_Stride, vDSP_Stride,
										DSPSplitComplex const*, vDSP_Length, vDSP_Length, FFTDirection);
		typedef void (*XOutOfPlaceRoutine)(FFTSetup, DSPSplitComplex const*, vDSP_Stride, vDSP_Stride,
										   DSPSplitComplex const*, vDSP_Stride, vDSP_Stride, DSPSplitComplex const*,
										   vDSP_Length, vDSP_Length, FFTDirection);

		// A transform covers its ring only when every extent is a power of two
		// of at least 2; anything else is refused before memory is touched.
		template <int N>
		void CheckTransformExtents(XMathVector<N, int> const& extents)
		{
			// For example, extents 128 and 256 pass, while 1 and 96 fail the assertion.
			for (int k = 0; k < N; ++k)
				XASSERT(extents[k] >= 2 && IsPowerOf2(extents[k]));
		}

		// Counts XScratch constructions, one per transform that gets past its extent checks;
		// relaxed order is enough for a plain tally.
		std::atomic<unsigned long> transformCount(0);

		// The scratch block of the calling thread's transforms: made on its first
		// transform and kept for the thread's life. The platform routine uses it
		// only during the call, so one block per thread serves every transform
		// without touching the host's serialised memory suite.
		class XScratch
		{
		public:
			XScratch() { transformCount.fetch_add(1, std::memory_order_relaxed); }
			DSPSplitComplex const* Get() const
			{
				// Both thread_local objects are made on the first Get in each thread; realp is the
				// first 16384 floats and imagp the second 16384.
				thread_local std::unique_ptr<float[]> const block(new float[scratchFloats]);
				thread_local DSPSplitComplex const split{block.get(), block.get() + scratchFloats / 2};
				return &split;
			}
		};

		template <class Ring>
		void RunInPlace(MFourierTransform const& engine, Ring const& ring, XInPlaceRoutine routine,
						FFTDirection direction)
		{
			// The check comes before the counter is bumped and before any setup is fetched.
			CheckTransformExtents(ring.GetExtents());
			XScratch const scratch;
			XMathVector<2, int> const log2 = GetLog2OfPowerOf2(ring.GetExtents());
			// A single setup serves both axes, so it must cover the longer one: extents 512 x 256
			// give log2 (9, 8) and a setup for 9.
			FFTSetup const setup = engine.GetSetup(static_cast<unsigned long>(std::max(log2[0], log2[1])));
			DSPSplitComplex const split = ring.GetSplitComplex();
			routine(setup, &split, 1, 0, scratch.Get(), vDSP_Length(log2[0]), vDSP_Length(log2[1]), direction);
		}

		template <class Source, class Destination>
		void RunOutOfPlace(MFourierTransform const& engine, Source const& source, Destination const& destination,
						   XOutOfPlaceRoutine routine, FFTDirection direction)
		{
			// The extents must match exactly; after that, only the source's extents are checked.
			XASSERT(source.GetExtents() == destination.GetExtents());
			CheckTransformExtents(source.GetExtents());
			XScratch const scratch;
			XMathVector<2, int> const log2 = GetLog2OfPowerOf2(source.GetExtents());
			FFTSetup const setup = engine.GetSetup(static_cast<unsigned long>(std::max(log2[0], log2[1])));
			DSPSplitComplex const from = source.GetSplitComplex();
			DSPSplitComplex const to = destination.GetSplitComplex();
			routine(setup, &from, 1, 0, &to, 1, 0, scratch.Get(), vDSP_Length(log2[0]), vDSP_Length(log2[1]),
					direction);
		}

		// Marked noreturn so that the one-dimensional stubs with return types need no return
		// statement.
		[[noreturn]] void FailUnsupportedOneDimensionalTransform()
		{
			XFailAssertion(__FILE__, __LINE__);
		}
	}

	MFourierTransform::MFourierTransform()
	{
	}

	MFourierTransform::~MFourierTransform()
	{
		// Destroys every cached setup under the lock; for the static engine this runs at process
		// exit.
		XSetupCache::XWriteLock lock(_setups);
		for (auto const& entry : *lock)
			destroy_fftsetup(entry.second);
	}

	OpaqueFFTSetup* MFourierTransform::GetSetup(unsigned long log2Length) const
	{
		// The lock is held across both the lookup and the creation, so two threads asking for the
		// same new length cannot both create a setup.
		XSetupCache::XWriteLock lock(_setups);
		std::map<unsigned long, OpaqueFFTSetup*>& setups = *lock;
		auto found = setups.find(log2Length);
		if (found != setups.end())
			return found->second;
		OpaqueFFTSetup* setup = create_fftsetup(log2Length, kFFTRadix2);
		// A null setup throws before anything is stored, so a later call tries again.
		if (!setup)
			throw XOSErrException(-108);
		setups.emplace(log2Length, setup);
		return setup;
	}

	unsigned long MFourierTransform::GetTransformCount()
	{
		return transformCount.load(std::memory_order_relaxed);
	}

	std::vector<unsigned long> MFourierTransform::GetCachedSetupLengths() const
	{
		XSetupCache::XWriteLock lock(_setups);
		std::vector<unsigned long> lengths;
		for (auto const& entry : *lock)
			lengths.push_back(entry.first);
		return lengths;
	}

	// ---- two dimensions ----

	void MFourierTransform::DoForwardTransform(XSpatialReal<2> const& source,
											   XFrequencyHermitian<2> const& destination) const
	{
		RunOutOfPlace(*this, source, destination, fft2d_zropt, kFFTDirection_Forward);
	}

	XFrequencyHermitian<2> MFourierTransform::DoForwardTransformInPlace(XSpatialReal<2> const& ring) const
	{
		RunInPlace(*this, ring, fft2d_zript, kFFTDirection_Forward);
		// The result reuses the same extents and data pointer under the other ring type; nothing
		// is copied.
		return XFrequencyHermitian<2>(ring.GetExtents(), ring.GetData());
	}

	void MFourierTransform::DoForwardTransform(XSpatialComplex<2> const& source,
											   XFrequencyFull<2> const& destination) const
	{
		RunOutOfPlace(*this, source, destination, fft2d_zopt, kFFTDirection_Forward);
	}

	XFrequencyFull<2> MFourierTransform::DoForwardTransformInPlace(XSpatialComplex<2> const& ring) const
	{
		RunInPlace(*this, ring, fft2d_zipt, kFFTDirection_Forward);
		return XFrequencyFull<2>(ring.GetExtents(), ring.GetData());
	}

	void MFourierTransform::DoInverseTransform(XFrequencyHermitian<2> const& source,
											   XSpatialReal<2> const& destination) const
	{
		RunOutOfPlace(*this, source, destination, fft2d_zropt, kFFTDirection_Inverse);
	}

	XSpatialReal<2> MFourierTransform::DoInverseTransformInPlace(XFrequencyHermitian<2> const& ring) const
	{
		RunInPlace(*this, ring, fft2d_zript, kFFTDirection_Inverse);
		return XSpatialReal<2>(ring.GetExtents(), ring.GetData());
	}

	void MFourierTransform::DoInverseTransform(XFrequencyFull<2> const& source,
											   XSpatialComplex<2> const& destination) const
	{
		RunOutOfPlace(*this, source, destination, fft2d_zopt, kFFTDirection_Inverse);
	}

	XSpatialComplex<2> MFourierTransform::DoInverseTransformInPlace(XFrequencyFull<2> const& ring) const
	{
		RunInPlace(*this, ring, fft2d_zipt, kFFTDirection_Inverse);
		return XSpatialComplex<2>(ring.GetExtents(), ring.GetData());
	}

	float MFourierTransform::GetForwardScaling(XMathVector<2, int> const&) const
	{
		// The 0.5 offsets the factor of two that vDSP's real forward FFTs leave in their output;
		// complex forward transforms need no factor, so they use 1.
		return 0.5f;
	}

	float MFourierTransform::GetInverseScaling(XMathVector<2, int> const& extents) const
	{
		// For 512 x 256 this is 1/131072, so GetTotalScaling gives 0.5/131072.
		return 1.0f / static_cast<float>(extents.GetElementProduct());
	}

	float MFourierTransform::GetForwardScalingForComplex(XMathVector<2, int> const&) const
	{
		return 1.0f;
	}

	// ---- one dimension ----

	void MFourierTransform::DoForwardTransform(XSpatialReal<1> const& source,
											   XFrequencyHermitian<1> const& destination) const
	{
		XASSERT(source.GetExtents() == destination.GetExtents());
		CheckTransformExtents(source.GetExtents());
		XScratch const scratch;
		// A single extent of 1024 gives log2 10, and a setup is fetched for that length.
		unsigned long const log2 = static_cast<unsigned long>(GetLog2OfPowerOf2(source.GetExtents())[0]);
		FFTSetup const setup = GetSetup(log2);
		DSPSplitComplex const from = source.GetSplitComplex();
		DSPSplitComplex const to = destination.GetSplitComplex();
		fft_zropt(setup, &from, 1, &to, 1, scratch.Get(), log2, kFFTDirection_Forward);
	}

	XFrequencyHermitian<1> MFourierTransform::DoForwardTransformInPlace(XSpatialReal<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	void MFourierTransform::DoForwardTransform(XSpatialComplex<1> const&, XFrequencyFull<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	XFrequencyFull<1> MFourierTransform::DoForwardTransformInPlace(XSpatialComplex<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	void MFourierTransform::DoInverseTransform(XFrequencyHermitian<1> const&, XSpatialReal<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	XSpatialReal<1> MFourierTransform::DoInverseTransformInPlace(XFrequencyHermitian<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	void MFourierTransform::DoInverseTransform(XFrequencyFull<1> const&, XSpatialComplex<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	XSpatialComplex<1> MFourierTransform::DoInverseTransformInPlace(XFrequencyFull<1> const&) const
	{
		FailUnsupportedOneDimensionalTransform();
	}

	float MFourierTransform::GetForwardScaling(XMathVector<1, int> const&) const
	{
		return 0.5f;
	}

	float MFourierTransform::GetInverseScaling(XMathVector<1, int> const& extents) const
	{
		// An extent of 1024 gives 1/1024.
		return 1.0f / static_cast<float>(extents[0]);
	}

	float MFourierTransform::GetForwardScalingForComplex(XMathVector<1, int> const&) const
	{
		return 1.0f;
	}

	MFourierTransform& GetTransformer()
	{
		// Built on the first call in a thread-safe way, and destroyed at exit through the
		// destructor above.
		static MFourierTransform transformer;
		return transformer;
	}
}

// Both wrappers return the same engine, each through its own base class.
XFFT::XFourierTransform<2>& XFFT2D::GetTransformer()
{
	return XFFT::GetTransformer();
}

XFFT::XFourierTransform<1>& XFFT1D::GetTransformer()
{
	return XFFT::GetTransformer();
}
