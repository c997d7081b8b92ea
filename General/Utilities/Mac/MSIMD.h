// The vector library's path of XSIMD: one platform call per operation, with
// the platform's operand orders.
#pragma once

namespace MSIMD
{
	void Add(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n);
	void AddConstant(float c, float* p, int n);
	void Div(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n);
	void Mul(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n);
	void SMul(float const* a, int aStride, float s, float* out, int outStride, int n);
	void Sub(float const* first, int firstStride, float const* second, int secondStride, float* out, int outStride,
			 int n);
	void Sq(float const* a, int aStride, float* out, int outStride, int n);
	// Unit stride only.
	void Log(float* p, int n);
	void Exp(float* p, int n);
	void ComplexMul(float const* a, int aStride, float* b, int bStride, int m);
}
