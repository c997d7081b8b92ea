/*
 * Multiplies a packed half spectrum by a real kernel. When all rings share extents, the product is
 * flat and vectorised. Otherwise it is swept over the destination's bounds, reading each operand
 * at the same frequency.
 */
#include "XFrequencyHermitianProcessingFunctions.h"

#include "XSweepRing.h"

namespace XFFT2D
{
	using namespace XFFT;

	namespace
	{
		typedef XFrequencyHermitianProcessingFunctions::XRing XRing;

		// Each cell of the spectrum times (re K, 0), swept over the destination.
		void SweepKernelProduct(XRing const& spectrum, XRing const& K, XRing const& destination)
		{
			// Only re K is read, so the kernel's copied imaginary slots play no part in the swept
			// path.
			SweepHermitianRingImplementation(
				MakeRingForAssignment(spectrum * MakeExpressionOnRings(K, XRealOfComplex()), destination),
				destination.GetReadBounds(), destination.GetExtents());
		}
	}

	void XFrequencyHermitianProcessingFunctions::HackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& A,
																							 XRing const& K,
																							 XRing const& C)
	{
		XASSERT(BuffersAreAllDifferent(A, K, C));
		// Equal extents line the stored floats up one for one, which the flat product needs.
		if (BuffersAreTheSameSize(A, K, C))
			VectorisedHackyMutiplyByRealKernelThatsCopiedInToImag(A, K, C);
		else
			SweepKernelProduct(A, K, C);
	}

	void XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(XRing const& K,
																									XRing const& S)
	{
		// S is both spectrum and destination of the sweep.
		if (BuffersAreTheSameSize(K, S))
			VectorisedInPlaceHackyMutiplyByRealKernelThatsCopiedInToImag(K, S);
		else
			SweepKernelProduct(S, K, S);
	}
}
