// The vector paths of the real-image operations, over the platform's vector library.
#include "XSpatialRealProcessingFunctions.h"

#include "XFourierTypeBuffer.h"
#include "vForce.h"

namespace XFFT2D
{
	namespace
	{
		// Exists so the helper below can name the ring type briefly.
		typedef XSpatialRealProcessingFunctions::XRing XRing;

		// The exponential routines take their count as an int, a multiple of 16 above 15.
		int GetExponentialCount(XRing const& ring)
		{
			// For example, a 64 x 64 ring has a count of 4096 and passes; a count of 24 fails the
			// multiple-of-16 check. The checks come before the narrowing to int.
			unsigned long const n = ring.GetCount();
			XASSERT(n > 15);
			XASSERT(n % 16 == 0);
			return static_cast<int>(n);
		}
	}

	void XSpatialRealProcessingFunctions::VectorisedAdd(XRing const& A, XRing const& B, XRing const& C)
	{
		vadd(A.GetData(), 1, B.GetData(), 1, C.GetData(), 1, C.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceAdd(XRing const& A, XRing const& B)
	{
		vadd(A.GetData(), 1, B.GetData(), 1, B.GetData(), 1, B.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedMultiply(XRing const& A, XRing const& B, XRing const& C)
	{
		vmul(A.GetData(), 1, B.GetData(), 1, C.GetData(), 1, C.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceMultiply(XRing const& A, XRing const& B)
	{
		vmul(A.GetData(), 1, B.GetData(), 1, B.GetData(), 1, B.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedSquare(XRing const& A, XRing const& B)
	{
		vsq(A.GetData(), 1, B.GetData(), 1, B.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedDivideAByB(XRing const& A, XRing const& B, XRing const& C)
	{
		// vDSP_vdiv takes the divisor first, so passing B first gives C = A / B, element by
		// element.
		vDSP_vdiv(B.GetData(), 1, A.GetData(), 1, C.GetData(), 1, C.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceDivideAByBAndPutInB(XRing const& A, XRing const& B)
	{
		vDSP_vdiv(B.GetData(), 1, A.GetData(), 1, B.GetData(), 1, B.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedMultiplyByConstant(XRing const& A, float k, XRing const& B)
	{
		vsmul(A.GetData(), 1, &k, B.GetData(), 1, B.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedProductOfAWithExpB(XRing const& A, XRing const& B, XRing const& C)
	{
		// C receives exp(B) before A is read, so C must be distinct from A.
		int const n = GetExponentialCount(C);
		vvexpf(C.GetData(), B.GetData(), &n);
		vmul(A.GetData(), 1, C.GetData(), 1, C.GetData(), 1, C.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceProductOfAWithExpB(XRing const& A, XRing const& B)
	{
		int const n = GetExponentialCount(A);
		// exp(B) needs storage apart from A until the multiply, so it goes into a locked temporary
		// of A's extents, and B is left unchanged.
		XFFT::XLockedFourierTypeBuffer<XRing> scratch(A.GetExtents());
		vvexpf(scratch.GetMemory(), B.GetData(), &n);
		vmul(A.GetData(), 1, scratch.GetMemory(), 1, A.GetData(), 1, A.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceMultiplyByConstant(float k, XRing const& A)
	{
		vsmul(A.GetData(), 1, &k, A.GetData(), 1, A.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceAddConstant(XRing const& A, float k)
	{
		vDSP_vsadd(A.GetData(), 1, &k, A.GetData(), 1, A.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceSubtractConstant(XRing const& A, float k)
	{
		// There is no scalar subtraction here, so it is done by adding -k: with k = 2.5, every
		// element gains -2.5.
		float const negated = -k;
		vDSP_vsadd(A.GetData(), 1, &negated, A.GetData(), 1, A.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceSquare(XRing const& A)
	{
		vsq(A.GetData(), 1, A.GetData(), 1, A.GetCount());
	}

	void XSpatialRealProcessingFunctions::VectorisedInPlaceExponential(XRing const& A)
	{
		int const n = GetExponentialCount(A);
		// Input and output are the same memory, so each element is replaced by its exponential.
		vvexpf(A.GetData(), A.GetData(), &n);
	}
}
