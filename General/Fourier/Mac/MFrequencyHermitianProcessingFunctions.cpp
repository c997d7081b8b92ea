// The vector paths of the spectrum operations, over the platform's vector library.
#include "XFrequencyHermitianProcessingFunctions.h"

namespace XFFT2D
{
	void XFrequencyHermitianProcessingFunctions::VectorisedHackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& A,
																									   XRing const& K,
																									   XRing const& C)
	{
		vmul(A.GetData(), 1, K.GetData(), 1, C.GetData(), 1, C.GetCount());
	}

	void
	XFrequencyHermitianProcessingFunctions::VectorisedInPlaceHackyMutiplyByRealKernelThatsCopiedInToImag(XRing const& K,
																										 XRing const& S)
	{
		vmul(K.GetData(), 1, S.GetData(), 1, S.GetData(), 1, S.GetCount());
	}
}
