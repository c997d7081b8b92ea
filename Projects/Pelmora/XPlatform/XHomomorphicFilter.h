// The homomorphic filter of the shadow-recovery filter. It takes the luminance
// of the 512 x 512 block centred on the cells to produce, goes to the
// logarithm, transforms to the frequency domain, multiplies by a kernel that
// lowers the low frequencies (the slowly varying illumination) and keeps the
// high ones (the detail), transforms back and exponentiates: dark regions are
// lifted while local contrast survives.
//
// The kernel is K(u, v) = 1 - amount * exp(-(u^2 + v^2) / (2 s^2)), s = 512 /
// sigma, at the signed frequencies u, v of the block. It is held as a raster
// with zero frequency at its first cell, and packed once per build into the
// layout of the platform's real transform, with each coefficient's real and
// imaginary slot getting K at that coefficient's own frequency; the spectrum
// is then scaled by it element by element, a real, isotropic transfer
// function.
#pragma once

#include "XMathRect.h"
#include "XPSBuffer.h"
#include "XRasterBuffer.h"
#include "XRasterSpace.h"
#include "XSIMD.h"

class XHomomorphicFilter
{
public:
	// The side of the working block, on both axes.
	static int const kBlockSide = 512;

	// extents: the kernel's block, (512, 512). The kernel is undefined until the
	// first RecalculateGaussian, and the recorded sigma and amount unset.
	explicit XHomomorphicFilter(XMathVector<2, int> const& extents);

	// The pyramid level (0 or below) at which DoTileFiltering reads the input.
	void SetLevel(int level) { _level = level; }
	int GetLevel() const { return _level; }

	void RecalculateGaussian(float sigma, float amount);
	// What the kernel was last built for; NaN (unequal to every value) before
	// the first build. The caller rebuilds on a change and records both.
	float GetPreviousSigmaValue() const { return _kernelSigma; }
	void SetPreviousSigmaValue(float sigma) { _kernelSigma = sigma; }
	float GetPreviousApplyAmount() const { return _kernelAmount; }
	void SetPreviousApplyAmount(float amount) { _kernelAmount = amount; }

	// The 512 x 512 block centred on the cells; cells wider than 512 on an axis
	// fail an assertion.
	XMathRectInt<2, int> GetProcessingRect(XMathRectInt<2, int> const& cells) const;

	// Fills every cell of the view (cells of the current level) with the
	// filtered luminance, read from the host's input over the processing block.
	void DoTileFiltering(XRasterSpace<2, float> view);
	// The transform chain over the working block, whose samples are replaced by
	// the filtered block on the way; the cells of out inside the block receive
	// the result. The block must be 512 x 512 and tightly packed.
	void DoFiltering(XRasterSpace<2, float> const& out, XRasterSpace<2, float> const& work);

	// The kernel raster (zero frequency at its first cell) and its packed form.
	XRasterSpace<2, float> GetKernel();
	float const* GetPackedKernel();

	static XSIMD simd;

private:
	void PackKernel();

	XRasterBuffer<2, float> _kernel;
	XPSBuffer<float> _packedKernel;
	float _kernelSigma;
	float _kernelAmount;
	int _level;
};
