/*
 * Converts complex numbers between interleaved (re, im) float pairs and the split form's two
 * separate arrays, in both directions. Each function takes a fast path when the interleaved side
 * holds consecutive pairs and the split side is contiguous, and otherwise indexes both sides by
 * their own strides.
 */
#include "vDSP.h"

void ctoz(DSPComplex const* interleaved, vDSP_Stride interleavedStride, DSPSplitComplex const* split,
		  vDSP_Stride splitStride, vDSP_Length count)
{
	// The interleaved stride counts floats, so the pairs are read as a plain float array: element
	// k's real part sits at k*stride and its imaginary part in the next float.
	float const* pairs = reinterpret_cast<float const*>(interleaved);
	float* re = split->realp;
	float* im = split->imagp;
	if (interleavedStride == 2 && splitStride == 1)
	{
		for (vDSP_Length k = 0; k < count; ++k)
		{
			re[k] = pairs[2 * k];
			im[k] = pairs[2 * k + 1];
		}
		return;
	}
	for (vDSP_Length k = 0; k < count; ++k)
	{
		// With interleavedStride 4 and splitStride 1, k = 2 reads floats 8 and 9 into re[2] and
		// im[2].
		re[vDSP_Stride(k) * splitStride] = pairs[vDSP_Stride(k) * interleavedStride];
		im[vDSP_Stride(k) * splitStride] = pairs[vDSP_Stride(k) * interleavedStride + 1];
	}
}

void ztoc(DSPSplitComplex const* split, vDSP_Stride splitStride, DSPComplex* interleaved, vDSP_Stride interleavedStride,
		  vDSP_Length count)
{
	float* pairs = reinterpret_cast<float*>(interleaved);
	float const* re = split->realp;
	float const* im = split->imagp;
	if (interleavedStride == 2 && splitStride == 1)
	{
		for (vDSP_Length k = 0; k < count; ++k)
		{
			pairs[2 * k] = re[k];
			pairs[2 * k + 1] = im[k];
		}
		return;
	}
	for (vDSP_Length k = 0; k < count; ++k)
	{
		pairs[vDSP_Stride(k) * interleavedStride] = re[vDSP_Stride(k) * splitStride];
		pairs[vDSP_Stride(k) * interleavedStride + 1] = im[vDSP_Stride(k) * splitStride];
	}
}
