/*
 * Wraps each element-wise operation in a check of the processor kind. Kinds 1 and 6 hand the
 * arrays to MSIMD. The loop kinds run a strided scalar loop through BinaryLoop or UnaryLoop with a
 * small operation function. The in-place variants reuse the out-of-place ones, passing the target
 * array as both the second operand and the output.
 */
#include "XSIMD.h"

#include <cmath>
#include <cstddef>

#include "MSIMD.h"
#include "XException.h"
#include "XSystemInformation.h"

float const XSIMD::kLogOffset = 0.000001f;

namespace
{
	// The product is taken in ptrdiff_t so that a large index times a stride cannot overflow int,
	// and a negative stride gives negative offsets.
	inline std::ptrdiff_t At(int i, int stride)
	{
		return std::ptrdiff_t(i) * stride;
	}

	template <class F>
	void BinaryLoop(float const* first, int firstStride, float const* second, int secondStride, float* out,
					int outStride, int n, F f)
	{
		for (int i = 0; i < n; ++i)
			out[At(i, outStride)] = f(first[At(i, firstStride)], second[At(i, secondStride)]);
	}

	template <class F>
	void UnaryLoop(float* p, int stride, int n, F f)
	{
		for (int i = 0; i < n; ++i)
			p[At(i, stride)] = f(p[At(i, stride)]);
	}

	template <class F>
	void UnaryLoop(float const* a, int aStride, float* out, int outStride, int n, F f)
	{
		for (int i = 0; i < n; ++i)
			out[At(i, outStride)] = f(a[At(i, aStride)]);
	}

	float Plus(float x, float y)
	{
		return x + y;
	}
	float Times(float x, float y)
	{
		return x * y;
	}
	// The operand order matches the vector library: first is subtracted from second.
	float SecondMinusFirst(float x, float y)
	{
		return y - x;
	}
	float SecondOverFirst(float x, float y)
	{
		return y / x;
	}
}

XSIMD::XSIMD() : _kind(XProcessor::CheckProcessor())
{
}

XSIMD::XSIMD(int kind) : _kind(kind)
{
}

bool XSIMD::UsesVectorLibrary() const
{
	return _kind == 1 || _kind == 6;
}

bool XSIMD::UsesLoops() const
{
	return _kind == 4 || _kind == 5;
}

void XSIMD::VectorAdd(float const* first, int firstStride, float const* second, int secondStride, float* out,
					  int outStride, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::Add(first, firstStride, second, secondStride, out, outStride, n);
	else if (UsesLoops())
		BinaryLoop(first, firstStride, second, secondStride, out, outStride, n, Plus);
}

// Every kind outside the library kinds takes the loop here, not just kinds 4 and 5.
void XSIMD::VectorAddConstantInplace(float c, float* p, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::AddConstant(c, p, n);
	else
		UnaryLoop(p, 1, n, [c](float x) { return x + c; });
}

void XSIMD::VectorDiv(float const* first, int firstStride, float const* second, int secondStride, float* out,
					  int outStride, int n)
{
	if (UsesVectorLibrary())
		MSIMD::Div(first, firstStride, second, secondStride, out, outStride, n);
	else
		BinaryLoop(first, firstStride, second, secondStride, out, outStride, n, SecondOverFirst);
}

void XSIMD::VectorMul(float const* first, int firstStride, float const* second, int secondStride, float* out,
					  int outStride, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::Mul(first, firstStride, second, secondStride, out, outStride, n);
	else if (UsesLoops())
		BinaryLoop(first, firstStride, second, secondStride, out, outStride, n, Times);
}

void XSIMD::VectorSMul(float const* a, int aStride, float s, float* out, int outStride, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::SMul(a, aStride, s, out, outStride, n);
	else if (UsesLoops())
		UnaryLoop(a, aStride, out, outStride, n, [s](float x) { return x * s; });
}

void XSIMD::VectorSub(float const* first, int firstStride, float const* second, int secondStride, float* out,
					  int outStride, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::Sub(first, firstStride, second, secondStride, out, outStride, n);
	else if (UsesLoops())
		BinaryLoop(first, firstStride, second, secondStride, out, outStride, n, SecondMinusFirst);
}

void XSIMD::VectorSq(float const* a, int aStride, float* out, int outStride, int n) const
{
	if (UsesVectorLibrary())
		MSIMD::Sq(a, aStride, out, outStride, n);
	else if (UsesLoops())
		UnaryLoop(a, aStride, out, outStride, n, [](float x) { return x * x; });
}

void XSIMD::VectorAddInplace(float const* a, int aStride, float* p, int pStride, int n) const
{
	// Passing p as both second and out gives out = p + a, written element by element over p.
	VectorAdd(a, aStride, p, pStride, p, pStride, n);
}

void XSIMD::VectorMulInplace(float const* a, int aStride, float* p, int pStride, int n) const
{
	VectorMul(a, aStride, p, pStride, p, pStride, n);
}

void XSIMD::VectorSMulInplace(float s, float* p, int pStride, int n) const
{
	VectorSMul(p, pStride, s, p, pStride, n);
}

// With p as second, out = second - first gives p = p - a; for example, p 5 and a 2 leave 3.
void XSIMD::VectorSubInplace(float const* a, int aStride, float* p, int pStride, int n) const
{
	VectorSub(a, aStride, p, pStride, p, pStride, n);
}

void XSIMD::VectorLog(float* p, int pStride, int n) const
{
	if (UsesVectorLibrary() && pStride == 1)
	{
		// The offset is added to the array in place before the library logarithm, because that
		// call takes no offset. A zero entry becomes ln(0.000001), about -13.8.
		MSIMD::AddConstant(kLogOffset, p, n);
		MSIMD::Log(p, n);
	}
	else
		UnaryLoop(p, pStride, n, [](float x) { return std::log(x + kLogOffset); });
}

void XSIMD::VectorExp(float* p, int pStride, int n) const
{
	if (UsesVectorLibrary() && pStride == 1)
		MSIMD::Exp(p, n);
	else
		UnaryLoop(p, pStride, n, [](float x) { return std::exp(x); });
}

void XSIMD::VectorComplexMulInPlace(float const* a, int aStride, float* b, int bStride, int w, int h) const
{
	XASSERT(!UsesLoops());
	// m = w * h / 2 uses integer division: w 4 and h 3 give 6 complex values, while w 5 and h 3
	// give 7.
	if (UsesVectorLibrary())
		MSIMD::ComplexMul(a, aStride, b, bStride, w * h / 2);
}

XSIMD& XSIMD::GetXSIMD(int kind)
{
	// The instance is made once with the build's kind, and each call then overwrites the kind.
	// Every holder of the returned reference therefore sees the most recent caller's kind.
	static XSIMD instance;
	instance._kind = kind;
	return instance;
}
