// The transform chain of the homomorphic filter, on the platform's in-place
// real 2-D transform. Its forward result is twice the discrete Fourier
// transform and its inverse is unnormalised, so the chain scales by 1/2 and by
// 1/n: with a kernel of ones the block comes back as it went in (plus the
// logarithm's offset).
#include "XHomomorphicFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Accelerate.h"
#include "XException.h"
#include "XRasterFunctions.h"

namespace
{
	// Releases the transform setup however the chain ends.
	struct SetupOwner
	{
		explicit SetupOwner(FFTSetup s) : setup(s) {}
		~SetupOwner() { destroy_fftsetup(setup); }
		SetupOwner(SetupOwner const&) = delete;
		SetupOwner& operator=(SetupOwner const&) = delete;
		FFTSetup setup;
	};

	vDSP_Length Log2Of(int length)
	{
		return static_cast<vDSP_Length>(std::max(0.0f, std::log(static_cast<float>(length)) / std::log(2.0f)));
	}
}

void XHomomorphicFilter::DoFiltering(XRasterSpace<2, float> const& out, XRasterSpace<2, float> const& work)
{
	XMathVector<2, int> const extents = work.GetBounds().GetExtents();
	XASSERT(extents == _kernel.GetBounds().GetExtents());
	XASSERT(work.GetSteps()[0] == 1 && work.GetSteps()[1] == extents[0]);
	int const w = extents[0];
	int const h = extents[1];
	int const n = w * h;
	vDSP_Length const lw = Log2Of(w);
	vDSP_Length const lh = Log2Of(h);

	XPSBuffer<float> bufferA(static_cast<unsigned long>(n));
	XPSBufferLock<float> lockA(bufferA);
	float* a = lockA.GetData();
	DSPSplitComplex const A{a, a + n / 2};
	float* image = work.GetAddressOfCell(work.GetBounds().GetLeft());
	ctoz(reinterpret_cast<DSPComplex const*>(image), 2, &A, 1, vDSP_Length(n / 2));
	simd.VectorLog(a, 1, n);
	{
		SetupOwner const owner(create_fftsetup(std::max(lw, lh), kFFTRadix2));
		if (!owner.setup)
			throw std::bad_alloc();
		fft2d_zrip(owner.setup, &A, 1, 0, lw, lh, kFFTDirection_Forward);
		simd.VectorSMulInplace(0.5f, a, 1, n);
		XPSBufferLock<float> kernel(_packedKernel);
		simd.VectorMulInplace(kernel.GetData(), 1, a, 1, n);
		fft2d_zrip(owner.setup, &A, 1, 0, lw, lh, kFFTDirection_Inverse);
	}
	simd.VectorSMulInplace(1.0f / static_cast<float>(n), a, 1, n);
	simd.VectorExp(a, 1, n);
	ztoc(&A, 1, reinterpret_cast<DSPComplex*>(image), 2, vDSP_Length(n / 2));
	Copy(work, out);
}
