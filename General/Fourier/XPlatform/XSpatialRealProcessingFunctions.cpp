/*
 * Routes each element-wise operation on real images. When every operand has the same extents, it
 * calls the matching Vectorised routine. Otherwise it builds the ring expression and hands it to
 * SweepInto, which evaluates it once per destination cell. Most of the two- and three-operand
 * forms first assert distinct data pointers. The single-ring operations skip the size check and
 * always take the vector path.
 */
#include "XSpatialRealProcessingFunctions.h"

#include "XSweepRing.h"

namespace XFFT2D
{
	using namespace XFFT;

	namespace
	{
		typedef XSpatialRealProcessingFunctions::XRing XRing;

		template <class Expression>
		void SweepInto(XRingWrapper<Expression> const& expression, XRing const& destination)
		{
			// The expression is paired with the destination, so each visited cell is evaluated and
			// stored. The destination's bounds decide which cells are written, and the operands
			// wrap. In Add with an 8 x 8 A, a 4 x 4 B and an 8 x 8 C, C(5, 6) gets A(5, 6) + B(1,
			// 2), since 5 & 3 = 1 and 6 & 3 = 2.
			SweepRingImplementation(MakeRingForAssignment(expression, destination), destination.GetReadBounds());
		}

		// The exponential is computed per cell, only when the sweep reads it.
		XExpressionOn1Rings<XRing, XExp<float>> ExpOf(XRing const& ring)
		{
			return MakeExpressionOnRings(ring, XExp<float>());
		}
	}

	void XSpatialRealProcessingFunctions::Add(XRing const& A, XRing const& B, XRing const& C)
	{
		XASSERT(BuffersAreAllDifferent(A, B, C));
		// The three-operand check compares A with B and A with C, so a destination of another size
		// also forces the sweep.
		if (BuffersAreTheSameSize(A, B, C))
			VectorisedAdd(A, B, C);
		else
			SweepInto(A + B, C);
	}

	void XSpatialRealProcessingFunctions::InPlaceAdd(XRing const& A, XRing const& B)
	{
		// The fallback writes into B over B's own bounds. Each cell of B is read and overwritten
		// in the same visit, and a larger A contributes only its cells inside B's extents.
		if (BuffersAreTheSameSize(A, B))
			VectorisedInPlaceAdd(A, B);
		else
			SweepInto(A + B, B);
	}

	void XSpatialRealProcessingFunctions::Multiply(XRing const& A, XRing const& B, XRing const& C)
	{
		XASSERT(BuffersAreAllDifferent(A, B, C));
		if (BuffersAreTheSameSize(A, B, C))
			VectorisedMultiply(A, B, C);
		else
			SweepInto(A * B, C);
	}

	void XSpatialRealProcessingFunctions::InPlaceMultiply(XRing const& A, XRing const& B)
	{
		if (BuffersAreTheSameSize(A, B))
			VectorisedInPlaceMultiply(A, B);
		else
			SweepInto(A * B, B);
	}

	void XSpatialRealProcessingFunctions::Square(XRing const& A, XRing const& B)
	{
		XASSERT(BuffersAreAllDifferent(A, B));
		if (BuffersAreTheSameSize(A, B))
			VectorisedSquare(A, B);
		else
			SweepInto(A * A, B);
	}

	void XSpatialRealProcessingFunctions::DivideAByB(XRing const& A, XRing const& B, XRing const& C)
	{
		XASSERT(BuffersAreAllDifferent(A, B, C));
		if (BuffersAreTheSameSize(A, B, C))
			VectorisedDivideAByB(A, B, C);
		else
			SweepInto(A / B, C);
	}

	void XSpatialRealProcessingFunctions::InPlaceDivideAByBAndPutInB(XRing const& A, XRing const& B)
	{
		XASSERT(BuffersAreAllDifferent(A, B));
		if (BuffersAreTheSameSize(A, B))
			VectorisedInPlaceDivideAByBAndPutInB(A, B);
		else
			SweepInto(A / B, B);
	}

	void XSpatialRealProcessingFunctions::MultiplyByConstant(XRing const& A, float k, XRing const& B)
	{
		XASSERT(BuffersAreAllDifferent(A, B));
		// A constant ring has the same value at every cell, so only A and B take part in the size
		// check.
		if (BuffersAreTheSameSize(A, B))
			VectorisedMultiplyByConstant(A, k, B);
		else
			SweepInto(A * MakeRingForConstant(k), B);
	}

	void XSpatialRealProcessingFunctions::ProductOfAWithExpB(XRing const& A, XRing const& B, XRing const& C)
	{
		XASSERT(BuffersAreAllDifferent(A, B, C));
		if (BuffersAreTheSameSize(A, B, C))
			VectorisedProductOfAWithExpB(A, B, C);
		else
			SweepInto(A * ExpOf(B), C);
	}

	void XSpatialRealProcessingFunctions::InPlaceProductOfAWithExpB(XRing const& A, XRing const& B)
	{
		XASSERT(BuffersAreAllDifferent(A, B));
		// Here the sweep runs over A, so A's extents set the cells written and B is read with
		// wrap-around.
		if (BuffersAreTheSameSize(A, B))
			VectorisedInPlaceProductOfAWithExpB(A, B);
		else
			SweepInto(A * ExpOf(B), A);
	}

	void XSpatialRealProcessingFunctions::InPlaceMultiplyByConstant(float k, XRing const& A)
	{
		VectorisedInPlaceMultiplyByConstant(k, A);
	}

	void XSpatialRealProcessingFunctions::InPlaceAddConstant(XRing const& A, float k)
	{
		VectorisedInPlaceAddConstant(A, k);
	}

	void XSpatialRealProcessingFunctions::InPlaceSubtractConstant(XRing const& A, float k)
	{
		VectorisedInPlaceSubtractConstant(A, k);
	}

	void XSpatialRealProcessingFunctions::InPlaceSquare(XRing const& A)
	{
		VectorisedInPlaceSquare(A);
	}

	void XSpatialRealProcessingFunctions::InPlaceExponential(XRing const& A)
	{
		VectorisedInPlaceExponential(A);
	}
}
