// Element-wise single-precision vector arithmetic, dispatched on a processor
// kind:
//   kinds 1 and 6  the platform's vector library (vDSP and vForce);
//   kinds 4 and 5  plain loops;
//   other kinds    the logarithm, the exponential, the constant add and the
//                  division run as loops; every other operation does nothing.
// Strides count elements and may be any non-zero value in the loops; the
// vector library's logarithm and exponential take unit strides only, so other
// strides take the loops whatever the kind. "first" and "second" name the
// first and second array arguments: VectorSub answers second - first and
// VectorDiv second / first, the vector library's operand orders.
#pragma once

class XSIMD
{
public:
	// The kind of the build's processor (XProcessor::CheckProcessor).
	XSIMD();
	explicit XSIMD(int kind);

	int GetKind() const { return _kind; }

	// out = first + second
	void VectorAdd(float const* first, int firstStride, float const* second, int secondStride, float* out,
				   int outStride, int n) const;
	// p[i] += c, unit stride
	void VectorAddConstantInplace(float c, float* p, int n) const;
	// out = second / first
	void VectorDiv(float const* first, int firstStride, float const* second, int secondStride, float* out,
				   int outStride, int n);
	// out = first * second
	void VectorMul(float const* first, int firstStride, float const* second, int secondStride, float* out,
				   int outStride, int n) const;
	// out = a * s
	void VectorSMul(float const* a, int aStride, float s, float* out, int outStride, int n) const;
	// out = second - first
	void VectorSub(float const* first, int firstStride, float const* second, int secondStride, float* out,
				   int outStride, int n) const;
	// out = a * a
	void VectorSq(float const* a, int aStride, float* out, int outStride, int n) const;
	// p += a
	void VectorAddInplace(float const* a, int aStride, float* p, int pStride, int n) const;
	// p *= a
	void VectorMulInplace(float const* a, int aStride, float* p, int pStride, int n) const;
	// p *= s
	void VectorSMulInplace(float s, float* p, int pStride, int n) const;
	// p -= a
	void VectorSubInplace(float const* a, int aStride, float* p, int pStride, int n) const;
	// p = ln(p + 0.000001): the offset keeps zero and tiny values finite.
	void VectorLog(float* p, int pStride, int n) const;
	// p = e^p
	void VectorExp(float* p, int pStride, int n) const;
	// b = a * b as complex numbers (no conjugate) over m = w * h / 2 values; each
	// array holds its m real parts first and its m imaginary parts next. Kinds 4
	// and 5 have no loop for it: a failed assertion.
	void VectorComplexMulInPlace(float const* a, int aStride, float* b, int bStride, int w, int h) const;

	// The process-wide instance (made on first use), set to the kind.
	static XSIMD& GetXSIMD(int kind);

	static float const kLogOffset;

private:
	bool UsesVectorLibrary() const;
	bool UsesLoops() const;

	int _kind;
};
