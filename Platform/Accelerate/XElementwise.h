// Strided element-wise loops with a unit-stride path the compiler vectorises.
#pragma once

#include "vDSP.h"

// The unit-stride loops are vectorised whatever the build's cost model; in-place
// use (C the same as A or B) is checked at run time.
#define XELEMENTWISE_VECTORISED __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))

namespace AccelerateStandIn
{
	template <class Operation>
	XELEMENTWISE_VECTORISED void ApplyUnary(float const* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N,
											Operation op)
	{
		if (IA == 1 && IC == 1)
		{
			for (vDSP_Length i = 0; i < N; ++i)
				C[i] = op(A[i]);
			return;
		}
		for (vDSP_Length i = 0; i < N; ++i)
			C[vDSP_Stride(i) * IC] = op(A[vDSP_Stride(i) * IA]);
	}

	template <class Operation>
	XELEMENTWISE_VECTORISED void ApplyBinary(float const* A, vDSP_Stride IA, float const* B, vDSP_Stride IB, float* C,
											 vDSP_Stride IC, vDSP_Length N, Operation op)
	{
		if (IA == 1 && IB == 1 && IC == 1)
		{
			for (vDSP_Length i = 0; i < N; ++i)
				C[i] = op(A[i], B[i]);
			return;
		}
		for (vDSP_Length i = 0; i < N; ++i)
			C[vDSP_Stride(i) * IC] = op(A[vDSP_Stride(i) * IA], B[vDSP_Stride(i) * IB]);
	}
}
