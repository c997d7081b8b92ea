#pragma once

#include <cstdint>

#include "XWdnBuffer.h"

// Numeric work on the float blocks of the automatic focus estimate. Each
// operation frames one call of the platform's vector libraries (vDSP, vForce,
// vImage) over a block's values, with checks of its operands; a refused check is
// a failed assertion. Results are new blocks with the first operand's
// description. The wrapper holds no state: any number of threads may call it on
// different blocks.
//
// Blocks passed as const keep their values, with three exceptions the estimate
// relies on: LnUnmanaged replaces the operand's zeros (also -0.0) by 0.01,
// DivUnmanaged the divisor's, and Threshold_EQInplaceUnmanaged writes its block.
//
// Region offsets count samples from the block's first value. Region operations
// step from row to row by width x channels samples.
class XMathFuncWrapper
{
public:
	XWdnBuffer SqrtUnmanaged(XWdnBuffer const& a) const;
	XWdnBuffer LnUnmanaged(XWdnBuffer const& a) const;
	// A type-8 block is returned as a copy.
	XWdnBuffer AbsUnmanaged(XWdnBuffer const& a) const;
	float MaxUnmanaged(XWdnBuffer const& a) const;
	// The sum accumulated in float.
	double SumUnmanaged(XWdnBuffer const& a) const;
	XWdnBuffer AddUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const;
	// a - b.
	XWdnBuffer SubUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const;
	XWdnBuffer MulUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const;
	// a / b.
	XWdnBuffer DivUnmanaged(XWdnBuffer const& a, XWdnBuffer const& b) const;
	XWdnBuffer AddCUnmanaged(XWdnBuffer const& a, float c) const;
	XWdnBuffer SubCUnmanaged(XWdnBuffer const& a, float c) const;
	XWdnBuffer MulCUnmanaged(XWdnBuffer const& a, float c) const;
	// c must not be 0.
	XWdnBuffer DivCUnmanaged(XWdnBuffer const& a, float c) const;
	// Every sample equal to a (so also -0.0 for 0) becomes v.
	void Threshold_EQInplaceUnmanaged(XWdnBuffer const& block, float a, float v) const;
	// Each sample clipped into [lower, upper].
	XWdnBuffer ThresholdUnmanaged(XWdnBuffer const& a, float upper, float lower) const;
	// Convolution with the kernel (odd sizes), edges extended.
	XWdnBuffer BlurUnmanaged(XWdnBuffer const& a, XWdnBuffer const& kernel) const;
	// 20 Richardson-Lucy iterations with the point-spread function kernel (odd
	// sizes), edges extended.
	XWdnBuffer DeconvolutionUnmanaged(XWdnBuffer const& a, XWdnBuffer const& kernel) const;
	void SetUnmanaged(XWdnBuffer& a, float v) const;
	// The border (bx columns at left and right, by rows at top and bottom) gets
	// v; the inside keeps its values. Needs 2 bx <= width and 2 by <= height.
	void SetBorderUnmanaged(XWdnBuffer& a, float v, XSize border) const;
	// 1 inside, 0 on the border.
	void CreateDeconvMaskUnmanaged(XWdnBuffer& a, XSize border) const;
	// Copies window.height rows of window.width samples; the window must lie
	// inside both blocks (not tested).
	void CopyBetweenSameChannelUnmanaged(XWdnBuffer const& source, int sourceOffset, XWdnBuffer& target,
										 int targetOffset, XSize window) const;
	// The window's width counts elements of all channels; equal channel counts.
	void CopyUnmanaged(XWdnBuffer const& source, int sourceOffset, XWdnBuffer& target, int targetOffset,
					   XSize window) const;
	// The target receives the centred window of the source (the odd sample to
	// the left and top margin).
	void TruncateUnmanaged(XWdnBuffer const& source, XWdnBuffer& target) const;
	// Standard normal samples by the polar method, from a generator of this
	// call's own seeded with seed: the same seed fills the same values, whatever
	// other threads do.
	void RandGaussUnmanaged(XWdnBuffer& a, std::uint32_t seed) const;

	void Copy(XWdnBuffer const& source, int sourceOffset, XWdnBuffer& target, int targetOffset, XSize window) const
	{
		CopyUnmanaged(source, sourceOffset, target, targetOffset, window);
	}
	XWdnBuffer Add(XWdnBuffer const& a, XWdnBuffer const& b) const { return AddUnmanaged(a, b); }
	XWdnBuffer AddC(XWdnBuffer const& a, float c) const { return AddCUnmanaged(a, c); }
	XWdnBuffer Sub(XWdnBuffer const& a, XWdnBuffer const& b) const { return SubUnmanaged(a, b); }
	XWdnBuffer SubC(XWdnBuffer const& a, float c) const { return SubCUnmanaged(a, c); }
	XWdnBuffer Mul(XWdnBuffer const& a, XWdnBuffer const& b) const { return MulUnmanaged(a, b); }
	XWdnBuffer MulC(XWdnBuffer const& a, float c) const { return MulCUnmanaged(a, c); }
	XWdnBuffer Div(XWdnBuffer const& a, XWdnBuffer const& b) const { return DivUnmanaged(a, b); }
	XWdnBuffer DivC(XWdnBuffer const& a, float c) const { return DivCUnmanaged(a, c); }
	XWdnBuffer Abs(XWdnBuffer const& a) const { return AbsUnmanaged(a); }
	XWdnBuffer Ln(XWdnBuffer const& a) const { return LnUnmanaged(a); }
	XWdnBuffer Sqrt(XWdnBuffer const& a) const { return SqrtUnmanaged(a); }
	double Sum(XWdnBuffer const& a) const { return SumUnmanaged(a); }
	float Max(XWdnBuffer const& a) const { return MaxUnmanaged(a); }
	void RandGauss(XWdnBuffer& a, std::uint32_t seed) const { RandGaussUnmanaged(a, seed); }
	void CreateDeconvMask(XWdnBuffer& a, XSize border) const { CreateDeconvMaskUnmanaged(a, border); }
};

// The process-wide instance.
XMathFuncWrapper const* GetXMathFuncWrapper();
