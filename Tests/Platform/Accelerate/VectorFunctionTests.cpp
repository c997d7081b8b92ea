#include "Accelerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
	using Floats = std::vector<float>;

	struct XBinaryCase
	{
		char const* name;
		std::function<void(float const*, float const*, float*, vDSP_Length)> call;
		Floats expected; // for A = {6, 8, -3}, B = {3, 2, 4}
	};
}

TEST(VectorFunctions, BinaryOperationsTakeThePlatformsArgumentOrders)
{
	Floats const A{6, 8, -3}, B{3, 2, 4};
	std::vector<XBinaryCase> const cases{
		{"vadd",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vadd(a, 1, b, 1, c, 1, n); },
		 {9, 10, 1}},
		{"vsub is B - A",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vsub(a, 1, b, 1, c, 1, n); },
		 {-3, -6, 7}},
		{"vmul",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vmul(a, 1, b, 1, c, 1, n); },
		 {18, 16, -12}},
		{"vdiv takes the divisor first",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vDSP_vdiv(b, 1, a, 1, c, 1, n); },
		 {2, 4, -0.75f}},
		{"vsmul by B[0]",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vsmul(a, 1, b, c, 1, n); },
		 {18, 24, -9}},
		{"vsadd of B[0]",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vDSP_vsadd(a, 1, b, c, 1, n); },
		 {9, 11, 0}},
		{"vsdiv by B[0]",
		 [](float const* a, float const* b, float* c, vDSP_Length n) { vDSP_vsdiv(a, 1, b, c, 1, n); },
		 {2, 8.0f / 3.0f, -1}},
	};
	for (auto const& binary : cases)
	{
		Floats C(3);
		binary.call(A.data(), B.data(), C.data(), 3);
		EXPECT_EQ(C, binary.expected) << binary.name;
	}
}

TEST(VectorFunctions, UnaryOperationsAndReductions)
{
	Floats const A{-2, 3, -0.5f};
	Floats C(3);
	vsq(A.data(), 1, C.data(), 1, 3);
	EXPECT_EQ(C, (Floats{4, 9, 0.25f}));
	vDSP_vabs(A.data(), 1, C.data(), 1, 3);
	EXPECT_EQ(C, (Floats{2, 3, 0.5f}));

	float largest = 0;
	vDSP_maxv(A.data(), 1, &largest, 3);
	EXPECT_EQ(largest, 3.0f);
	vDSP_maxv(A.data(), 1, &largest, 0);
	EXPECT_EQ(largest, -std::numeric_limits<float>::infinity());

	// Summed in order in float: 1e8 + 1 rounds back to 1e8.
	Floats const S{1e8f, 1.0f, -1e8f, 1.0f};
	float sum = -1;
	vDSP_sve(S.data(), 1, &sum, 4);
	EXPECT_EQ(sum, 1.0f);
}

TEST(VectorFunctions, StridesCountElementsAndInPlaceUseWorks)
{
	Floats A{1, 100, 2, 100, 3, 100};
	Floats B{10, 20, 30};
	vadd(A.data(), 2, B.data(), 1, A.data(), 2, 3);
	EXPECT_EQ(A, (Floats{11, 100, 22, 100, 33, 100}));
}

TEST(VectorFunctions, MatrixMoveCopiesRowsBetweenDifferentWidths)
{
	Floats const A{1, 2, 3, 4, 5, 6, 7, 8, 9}; // 3 x 3
	Floats C(8, 0.0f); // 4 wide
	vDSP_mmov(A.data() + 1, C.data() + 1, 2, 2, 3, 4);
	EXPECT_EQ(C, (Floats{0, 2, 3, 0, 0, 5, 6, 0}));
}

TEST(VectorFunctions, ComplexMultiplyWithAndWithoutConjugate)
{
	Floats a{1, 2}, b{3, 4}, c(2); // (1 + 2i)(3 + 4i) = -5 + 10i; (1 - 2i)(3 + 4i) = 11 - 2i
	DSPSplitComplex A{&a[0], &a[1]}, B{&b[0], &b[1]}, C{&c[0], &c[1]};
	zvmul(&A, 1, &B, 1, &C, 1, 1, 1);
	EXPECT_EQ(c, (Floats{-5, 10}));
	zvmul(&A, 1, &B, 1, &C, 1, 1, -1);
	EXPECT_EQ(c, (Floats{11, -2}));
}

TEST(VectorFunctions, ArrayMathsTakesTheResultFirstAndMatchesTheScalarFunctions)
{
	Floats const x{0.0f, 1.0f, -2.5f, 10.0f, 0.25f};
	int const n = int(x.size());
	Floats y(x.size());
	vvexpf(y.data(), x.data(), &n);
	for (std::size_t i = 0; i < x.size(); ++i)
		EXPECT_EQ(y[i], std::exp(x[i]));
	Floats const positive{1.0f, 2.0f, 0.5f, 1e-6f};
	int const m = int(positive.size());
	vvlogf(y.data(), positive.data(), &m);
	for (std::size_t i = 0; i < positive.size(); ++i)
		EXPECT_EQ(y[i], std::log(positive[i]));
	vvsqrtf(y.data(), positive.data(), &m);
	for (std::size_t i = 0; i < positive.size(); ++i)
		EXPECT_EQ(y[i], std::sqrt(positive[i]));
}
