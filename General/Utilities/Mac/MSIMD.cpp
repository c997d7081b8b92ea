/*
 * Each operation forwards to one Accelerate vector call, converting the int count to vDSP_Length.
 * Strides are in elements, and the caller's arguments go to the platform in the order given.
 */
#include "MSIMD.h"

#include "Accelerate.h"

namespace MSIMD
{
	void Add(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n)
	{
		vadd(first, firstStride, second, secondStride, out, outStride, vDSP_Length(n));
	}

	void AddConstant(float c, float* p, int n)
	{
		// The scalar is passed by address, and the array is both the input and the output at unit
		// stride.
		vDSP_vsadd(p, 1, &c, p, 1, vDSP_Length(n));
	}

	void Div(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n)
	{
		// vDSP_vdiv divides its second vector by its first, so out receives second / first.
		vDSP_vdiv(first, firstStride, second, secondStride, out, outStride, vDSP_Length(n));
	}

	void Mul(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n)
	{
		vmul(first, firstStride, second, secondStride, out, outStride, vDSP_Length(n));
	}

	void SMul(float const* a, int aStride, float s, float* out, int outStride, int n)
	{
		vsmul(a, aStride, &s, out, outStride, vDSP_Length(n));
	}

	void Sub(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n)
	{
		// The platform subtraction takes its first vector from its second, so out receives second
		// - first.
		vsub(first, firstStride, second, secondStride, out, outStride, vDSP_Length(n));
	}

	void Sq(float const* a, int aStride, float* out, int outStride, int n)
	{
		vsq(a, aStride, out, outStride, vDSP_Length(n));
	}

	void Log(float* p, int n)
	{
		// The count is passed by address as an int, and the logarithm is written back over the
		// input.
		vvlogf(p, p, &n);
	}

	void Exp(float* p, int n)
	{
		vvexpf(p, p, &n);
	}

	void ComplexMul(float const* a, int aStride, float* b, int bStride, int m)
	{
		// Each buffer holds m real parts followed by m imaginary parts; the const_cast is needed
		// only because the split complex type holds non-const pointers, and a is only read.
		DSPSplitComplex const A{const_cast<float*>(a), const_cast<float*>(a) + m};
		DSPSplitComplex const B{b, b + m};
		// The product is written over b, and the final 1 asks for a plain multiply rather than one
		// using the conjugate of a.
		zvmul(&A, aStride, &B, bStride, &B, bStride, vDSP_Length(m), 1);
	}
}
