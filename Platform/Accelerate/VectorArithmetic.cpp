/*
 * Element-wise vector arithmetic, two reductions, a row copy and a split-complex multiply, with
 * the platform's argument orders. Most functions hand a lambda to the strided loops of ApplyUnary
 * or ApplyBinary; the reductions, the row copy and zvmul loop on their own. Scalar operands are
 * read once through their pointer before any element is written.
 */
#include "XElementwise.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace AccelerateStandIn;

void vadd(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N)
{
	ApplyBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a + b; });
}

void vsub(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N)
{
	// The lambda receives (A, B), so this yields B - A: A = 1 and B = 5 give 4.
	ApplyBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return b - a; });
}

void vmul(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N)
{
	ApplyBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a * b; });
}

void vsq(float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
	ApplyUnary(A, IA, C, IC, N, [](float a) { return a * a; });
}

void vsmul(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
	// The scalar is copied before the loop, so it stays fixed even when C overlaps *B.
	float const b = *B;
	ApplyUnary(A, IA, C, IC, N, [b](float a) { return a * b; });
}

void vDSP_vsadd(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
	float const b = *B;
	ApplyUnary(A, IA, C, IC, N, [b](float a) { return a + b; });
}

// The divisor comes first among the parameters; handing A and B to ApplyBinary in swapped order
// makes each element A[i] / B[i].
void vDSP_vdiv(float const* B, vDSP_Stride IB, float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
	ApplyBinary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a / b; });
}

void vDSP_vsdiv(float const* A, vDSP_Stride IA, float const* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
	float const b = *B;
	ApplyUnary(A, IA, C, IC, N, [b](float a) { return a / b; });
}

void vDSP_vabs(float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
	ApplyUnary(A, IA, C, IC, N, [](float a) { return std::fabs(a); });
}

void vDSP_maxv(float const* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
	// Starting at minus infinity makes N = 0 report -inf; a NaN never compares greater, so NaNs
	// are passed over.
	float largest = -std::numeric_limits<float>::infinity();
	for (vDSP_Length i = 0; i < N; ++i)
	{
		float const a = A[vDSP_Stride(i) * IA];
		if (a > largest)
			largest = a;
	}
	*C = largest;
}

void vDSP_sve(float const* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
	// Summed in order in float; N = 0 gives 0.
	float sum = 0.0f;
	for (vDSP_Length i = 0; i < N; ++i)
		sum += A[vDSP_Stride(i) * IA];
	*C = sum;
}

void vDSP_mmov(float const* A, float* C, vDSP_Length M, vDSP_Length N, vDSP_Length TA, vDSP_Length TC)
{
	// Row r starts r*TA floats into A and r*TC floats into C; memmove keeps each row's copy
	// correct when source and destination overlap.
	for (vDSP_Length row = 0; row < N; ++row)
		std::memmove(C + row * TC, A + row * TA, M * sizeof(float));
}

void zvmul(DSPSplitComplex const* A, vDSP_Stride IA, DSPSplitComplex const* B, vDSP_Stride IB, DSPSplitComplex const* C,
		   vDSP_Stride IC, vDSP_Length N, int conjugate)
{
	// Only -1 conjugates A, by negating its imaginary part; any other value gives the plain
	// product.
	float const sign = conjugate == -1 ? -1.0f : 1.0f;
	for (vDSP_Length i = 0; i < N; ++i)
	{
		vDSP_Stride const a = vDSP_Stride(i) * IA;
		vDSP_Stride const b = vDSP_Stride(i) * IB;
		vDSP_Stride const c = vDSP_Stride(i) * IC;
		float const ar = A->realp[a];
		float const ai = sign * A->imagp[a];
		float const br = B->realp[b];
		float const bi = B->imagp[b];
		// (ar + i ai)(br + i bi) = (ar br - ai bi) + i(ar bi + ai br); all four inputs are read
		// before C is written, so C may be A or B.
		C->realp[c] = ar * br - ai * bi;
		C->imagp[c] = ar * bi + ai * br;
	}
}
