// Element-wise operations on whole real images. Operands of equal extents run
// as one vector operation over all floats; otherwise the equivalent ring
// expression is swept over the destination, each operand read with wrap-around
// (a smaller operand repeats periodically).
#pragma once

#include "XRingOperandChecks.h"
#include "XSpatialReal.h"

namespace XFFT2D
{
	class XSpatialRealProcessingFunctions : public XRingOperandChecks<XFFT::XSpatialReal<2>>
	{
	public:
		typedef XFFT::XSpatialReal<2> XRing;

		static void Add(XRing const& A, XRing const& B, XRing const& C); // C = A + B
		static void InPlaceAdd(XRing const& A, XRing const& B); // B = A + B
		static void Multiply(XRing const& A, XRing const& B, XRing const& C); // C = A * B
		static void InPlaceMultiply(XRing const& A, XRing const& B); // B = A * B
		static void Square(XRing const& A, XRing const& B); // B = A * A
		static void DivideAByB(XRing const& A, XRing const& B, XRing const& C); // C = A / B
		static void InPlaceDivideAByBAndPutInB(XRing const& A, XRing const& B); // B = A / B
		static void MultiplyByConstant(XRing const& A, float k, XRing const& B); // B = A * k
		static void ProductOfAWithExpB(XRing const& A, XRing const& B, XRing const& C); // C = A * exp(B)
		static void InPlaceProductOfAWithExpB(XRing const& A, XRing const& B); // A = A * exp(B)

		// Single-ring operations, always vectorised.
		static void InPlaceMultiplyByConstant(float k, XRing const& A); // A = A * k
		static void InPlaceAddConstant(XRing const& A, float k); // A = A + k
		static void InPlaceSubtractConstant(XRing const& A, float k); // A = A - k
		static void InPlaceSquare(XRing const& A); // A = A * A
		static void InPlaceExponential(XRing const& A); // A = exp(A)

		// The vector paths: equal extents assumed; the exponential forms assert
		// a float count above 15 and a multiple of 16.
		static void VectorisedAdd(XRing const& A, XRing const& B, XRing const& C);
		static void VectorisedInPlaceAdd(XRing const& A, XRing const& B);
		static void VectorisedMultiply(XRing const& A, XRing const& B, XRing const& C);
		static void VectorisedInPlaceMultiply(XRing const& A, XRing const& B);
		static void VectorisedSquare(XRing const& A, XRing const& B);
		static void VectorisedDivideAByB(XRing const& A, XRing const& B, XRing const& C);
		static void VectorisedInPlaceDivideAByBAndPutInB(XRing const& A, XRing const& B);
		static void VectorisedMultiplyByConstant(XRing const& A, float k, XRing const& B);
		static void VectorisedProductOfAWithExpB(XRing const& A, XRing const& B, XRing const& C);
		static void VectorisedInPlaceProductOfAWithExpB(XRing const& A, XRing const& B);
		static void VectorisedInPlaceMultiplyByConstant(float k, XRing const& A);
		static void VectorisedInPlaceAddConstant(XRing const& A, float k);
		static void VectorisedInPlaceSubtractConstant(XRing const& A, float k);
		static void VectorisedInPlaceSquare(XRing const& A);
		static void VectorisedInPlaceExponential(XRing const& A);
	};
}
