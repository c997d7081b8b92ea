// Products of packed half spectra with real kernels. The kernel K is a
// real-valued spectrum in copied form (every stored imaginary slot holds its
// cell's real part), so a flat float-by-float product multiplies each cell of
// the spectrum by re K; kernels of other extents are swept, read at the same
// frequencies (they must be at least as large on both axes).
#pragma once

#include "XFrequencyHermetian.h"
#include "XRingOperandChecks.h"

namespace XFFT2D
{
	class XFrequencyHermitianProcessingFunctions : public XRingOperandChecks<XFFT::XFrequencyHermitian<2>>
	{
	public:
		typedef XFFT::XFrequencyHermitian<2> XRing;

		static void HackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& A, XRing const& K,
																XRing const& C); // C = A re K
		static void HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(XRing const& K, XRing const& S); // S = S re K

		static void VectorisedHackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& A, XRing const& K,
																		  XRing const& C);
		static void VectorisedInPlaceHackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& K, XRing const& S);
	};
}
