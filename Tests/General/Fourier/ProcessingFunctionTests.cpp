/*
 * Tests the 2D processing functions on real images and Hermitian spectra. It covers the argument
 * order of each function and how a smaller operand repeats over a larger destination. It checks
 * assertions on aliased operands and on block sizes for exponentials. It also checks that the
 * vector path, taken when operand extents are equal, matches the swept path, taken otherwise. For
 * exponentials, agreement is within 2 ulp. For the spectrum functions, a kernel twice the extents
 * gives the same floats as an equal one.
 */
#include "TestRings.h"
#include "XFrequencyHermitianProcessingFunctions.h"
#include "XSpatialRealProcessingFunctions.h"
#include "XSweepRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

using namespace XFFT;
using XFFT2D::XFrequencyHermitianProcessingFunctions;
using XFFT2D::XSpatialRealProcessingFunctions;

namespace
{
	typedef XSpatialRealProcessingFunctions Real;

	// A real image over its own block of floats.
	struct Image
	{
		std::vector<float> block;
		XSpatialReal<2> ring;

		// An empty values list gives W x H zeros. Otherwise the given floats become the block, in
		// the ring's storage order.
		Image(int W, int H, std::vector<float> values = {})
			: block(values.empty() ? std::vector<float>(std::size_t(W) * H, 0.0f) : values),
			  ring(MakeVector(W, H), block.data())
		{
		}
		// A copy's ring would still point into the original's block, so copying is refused.
		Image(Image const&) = delete;
	};

	// The vector path's exponential is the platform's vectorised one, within
	// 2 ulp of the swept path's expf; everything else agrees exactly.
	void ExpectAgreement(std::vector<float> const& vector, std::vector<float> const& swept, bool exponential,
						 char const* name)
	{
		if (!exponential)
		{
			EXPECT_EQ(vector, swept) << name;
			return;
		}
		ASSERT_EQ(vector.size(), swept.size());
		for (std::size_t i = 0; i < vector.size(); ++i)
			EXPECT_LE(std::fabs(vector[i] - swept[i]), 2.0f * std::fabs(std::nextafter(swept[i], 0.0f) - swept[i]))
				<< name << " at " << i;
	}

	void FillRandomly(Image& image, unsigned seed, float low, float high)
	{
		Wendale::TestSupport::FillRandomly(image.block, seed, low, high);
	}

	// Rows of an image, cell by cell.
	std::vector<float> Cells(XSpatialReal<2> const& ring)
	{
		std::vector<float> cells;
		// Reads by coordinates with x inner, so the result is in row order whatever the ring's
		// interleaved storage.
		for (int y = 0; y < ring.GetExtents()[1]; ++y)
			for (int x = 0; x < ring.GetExtents()[0]; ++x)
				cells.push_back(ring.GetCell(x, y));
		return cells;
	}
}

TEST(RealProcessing, ArgumentOrdersOfTheVectorPath)
{
	Image A(2, 1, {6, 8}), B(2, 1, {3, 2}), C(2, 1);
	// C = A / B gives {6/3, 8/2} = {2, 4}. The in-place form writes the same quotient into B.
	Real::DivideAByB(A.ring, B.ring, C.ring);
	EXPECT_EQ(C.block, (std::vector<float>{2, 4}));
	Real::InPlaceDivideAByBAndPutInB(A.ring, B.ring);
	EXPECT_EQ(B.block, (std::vector<float>{2, 4}));

	Image D(2, 1, {1, 2}), E(2, 1, {1, 2});
	Real::InPlaceSubtractConstant(D.ring, 0.75f);
	EXPECT_EQ(D.block, (std::vector<float>{0.25f, 1.25f}));
	// Here the constant comes first. 0.75 and its products are exact in float, so the comparisons
	// are exact.
	Real::InPlaceMultiplyByConstant(0.75f, E.ring);
	EXPECT_EQ(E.block, (std::vector<float>{0.75f, 1.5f}));
	Real::InPlaceAddConstant(E.ring, 1.0f);
	EXPECT_EQ(E.block, (std::vector<float>{1.75f, 2.5f}));
}

TEST(RealProcessing, ASmallerOperandRepeatsOverALargerDestination)
{
	Image A(2, 2), B(4, 2, std::vector<float>(8, 1.0f));
	A.ring.SetCell(1, 0, 0);
	A.ring.SetCell(2, 1, 0);
	A.ring.SetCell(3, 0, 1);
	A.ring.SetCell(4, 1, 1);
	// A is 2 x 2 and B is 4 x 2. Each B cell is multiplied by A at (x mod 2, y), so the rows
	// become 1,2,1,2 and 3,4,3,4.
	Real::InPlaceMultiply(A.ring, B.ring);
	EXPECT_EQ(Cells(B.ring), (std::vector<float>{1, 2, 1, 2, 3, 4, 3, 4}));
}

TEST(RealProcessing, AliasedOperandsFailWhereTheOperationNeedsDistinctOnes)
{
	Image A(4, 4, std::vector<float>(16, 3.0f)), C(4, 4);
	// Add and Square refuse a source that is also the destination, and C stays all zeros. The
	// in-place forms accept one ring twice: 3 + 3 = 6, then 6 * 6 = 36.
	EXPECT_THROW(Real::Add(A.ring, A.ring, C.ring), XAssertionFailedException);
	EXPECT_THROW(Real::Square(A.ring, A.ring), XAssertionFailedException);
	EXPECT_EQ(C.block, std::vector<float>(16, 0.0f));
	Real::InPlaceAdd(A.ring, A.ring);
	EXPECT_EQ(A.block, std::vector<float>(16, 6.0f));
	Real::InPlaceSquare(A.ring);
	EXPECT_EQ(A.block, std::vector<float>(16, 36.0f));
}

TEST(RealProcessing, ExponentialsNeedAMultipleOf16FloatsAbove15)
{
	// 64 floats are a multiple of 16, and exp(0) = 1 everywhere. The 2 x 4 image has only 8 floats
	// and fails before any write.
	Image A(8, 8), small(2, 4);
	Real::InPlaceExponential(A.ring);
	EXPECT_EQ(A.block, std::vector<float>(64, 1.0f));
	EXPECT_THROW(Real::InPlaceExponential(small.ring), XAssertionFailedException);
	EXPECT_EQ(small.block, std::vector<float>(8, 0.0f));
}

// Each operation once on the vector path (operands of equal extents) and once
// swept (the first operand twice as wide, with the same cells in its corner).
TEST(RealProcessing, VectorAndSweptPathsAgreeOnRandomData)
{
	struct Case
	{
		char const* name;
		std::function<void(XSpatialReal<2> const&, XSpatialReal<2> const&, XSpatialReal<2> const&)> run;
	};
	std::vector<Case> const cases{
		{"Add", Real::Add},
		{"Multiply", Real::Multiply},
		{"DivideAByB", Real::DivideAByB},
		{"ProductOfAWithExpB", Real::ProductOfAWithExpB},
		{"InPlaceAdd", [](auto const& a, auto const&, auto const& c) { Real::InPlaceAdd(a, c); }},
		{"InPlaceDivideAByBAndPutInB",
		 [](auto const& a, auto const&, auto const& c) { Real::InPlaceDivideAByBAndPutInB(a, c); }},
		{"InPlaceProductOfAWithExpB",
		 [](auto const& a, auto const& b, auto const&) { Real::InPlaceProductOfAWithExpB(b, a); }},
		{"MultiplyByConstant", [](auto const& a, auto const&, auto const& c) { Real::MultiplyByConstant(a, 1.7f, c); }},
		{"Square", [](auto const& a, auto const&, auto const& c) { Real::Square(a, c); }},
	};
	for (auto const& c : cases)
	{
		// Only wideA's first 16 columns are set to match A; the rest stays random. Agreement
		// therefore also shows that the swept path reads only cells inside the 16 x 8 destination.
		Image A(16, 8), wideA(32, 8), B(16, 8), vectorB(16, 8), sweptB(16, 8), vectorC(16, 8), sweptC(16, 8);
		FillRandomly(A, 1, -2.0f, 2.0f);
		FillRandomly(wideA, 2, -2.0f, 2.0f);
		// B lies between 0.5 and 2, which keeps the divisions away from zero.
		FillRandomly(B, 3, 0.5f, 2.0f);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 16; ++x)
				wideA.ring.SetCell(A.ring.GetCell(x, y), x, y);
		// Both paths start from identical B and C blocks, so any difference comes from the path
		// alone.
		vectorB.block = sweptB.block = B.block;
		vectorC.block = sweptC.block = B.block;

		// In-place forms write their second ring (or, for the exponential, the first
		// named operand, which is B here): give each path its own copy.
		c.run(A.ring, vectorB.ring, vectorC.ring);
		c.run(wideA.ring, sweptB.ring, sweptC.ring);
		// Names containing "Exp" get the 2 ulp tolerance.
		bool const exponential = std::string(c.name).find("Exp") != std::string::npos;
		ExpectAgreement(vectorC.block, sweptC.block, exponential, c.name);
		// B is compared as well, because the in-place exponential writes into B.
		ExpectAgreement(vectorB.block, sweptB.block, exponential, c.name);
	}
}

TEST(SpectrumProcessing, AKernelOfTwiceTheExtentsGivesTheSameFloatsAsAnEqualOne)
{
	Wendale::TestSupport::SymmetricField const field;
	std::vector<float> kernel(16 * 8), largeKernel(32 * 16), spectrum(16 * 8);
	XFrequencyHermitian<2> const K(MakeVector(16, 8), kernel.data());
	XFrequencyHermitian<2> const largeK(MakeVector(32, 16), largeKernel.data());
	// Both kernels hold the same field with real copied into imaginary. The field depends only on
	// the frequency coordinates, not the extents.
	for (auto const& ring : {K, largeK})
	{
		ring.CopyIn(MakeRingForFieldFunctional(field));
		ring.CopyIn(MakeExpressionOnRings(ring, XCopyRealToImag()));
	}
	Wendale::TestSupport::FillRandomly(spectrum, 9, -1.0f, 1.0f);
	std::vector<float> viaLarge = spectrum;
	XFrequencyHermitian<2> const S(MakeVector(16, 8), spectrum.data());
	XFrequencyHermitian<2> const S2(MakeVector(16, 8), viaLarge.data());
	XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(K, S);
	// The 32 x 16 kernel is read only at the cells of the 16 x 8 spectrum, so the products match
	// float for float.
	XFrequencyHermitianProcessingFunctions::HackyInPlaceMutiplyByRealKernelThatsCopiedInToImag(largeK, S2);
	EXPECT_EQ(spectrum, viaLarge);

	std::vector<float> product(16 * 8);
	XFrequencyHermitian<2> const C(MakeVector(16, 8), product.data());
	// Passing S as both the spectrum and the destination asserts.
	EXPECT_THROW(XFrequencyHermitianProcessingFunctions::HackyMutiplyByRealKernelThatsCopiedInToImag(S, K, S),
				 XAssertionFailedException);
	XFrequencyHermitianProcessingFunctions::HackyMutiplyByRealKernelThatsCopiedInToImag(S2, K, C);
	// x from -8 to 7 and y from -4 to 3 cover every cell of the 16 x 8 spectrum in signed
	// frequency coordinates.
	for (int y = -4; y < 4; ++y)
		for (int x = -8; x < 8; ++x)
			EXPECT_EQ(C.GetCell(x, y), S2.GetCell(x, y) * K.GetCell(x, y).real()) << x << "," << y;
}
