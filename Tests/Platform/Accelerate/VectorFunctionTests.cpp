/*
 * Pins the argument orders, stride rules and numeric results of the vector functions: binary and
 * scalar operations, squares, absolute values, reductions, matrix moves and complex multiply. It
 * then checks the array maths forms of exp, log and sqrt against the C++ scalar functions.
 * UlpDistance measures the accuracy. The vectorised exp and log must also give each element the
 * same bits whatever the array length, and on x86-64 the SSE2 forms are checked as well.
 */
#include "Accelerate.h"
#include "XArrayBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
	using Floats = std::vector<float>;

	// One binary operation under test, adapted to a common signature so that a single loop can run
	// them all.
	struct BinaryCase
	{
		char const* name;
		// The scalar forms read their scalar through the b pointer, that is B[0] = 3.
		std::function<void(float const*, float const*, float*, vDSP_Length)> call;
		Floats expected; // for A = {6, 8, -3}, B = {3, 2, 4}
	};
}

TEST(VectorFunctions, BinaryOperationsTakeThePlatformsArgumentOrders)
{
	Floats const A{6, 8, -3}, B{3, 2, 4};
	// Traces: vsub gives 3 - 6 = -3; vdiv with b first gives 6 / 3 = 2 and -3 / 4 = -0.75; vsdiv
	// gives 8 / 3.
	std::vector<BinaryCase> const cases{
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
		// Compared exactly, so 8 / 3 must round to the same float as 8.0f / 3.0f.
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
	// With zero elements the maximum is negative infinity, not the old value 3 left in largest.
	vDSP_maxv(A.data(), 1, &largest, 0);
	EXPECT_EQ(largest, -std::numeric_limits<float>::infinity());

	// Summed in order in float: 1e8 + 1 rounds back to 1e8.
	Floats const S{1e8f, 1.0f, -1e8f, 1.0f};
	// Starts at -1 so that a call which wrote nothing would fail.
	float sum = -1;
	// After the rounding, -1e8 gives 0 and the last 1 gives 1.
	vDSP_sve(S.data(), 1, &sum, 4);
	EXPECT_EQ(sum, 1.0f);
}

TEST(VectorFunctions, StridesCountElementsAndInPlaceUseWorks)
{
	Floats A{1, 100, 2, 100, 3, 100};
	Floats B{10, 20, 30};
	// Stride 2 reads and writes A at 0, 2 and 4, so the 100s in between stay; A is both input and
	// output.
	vadd(A.data(), 2, B.data(), 1, A.data(), 2, 3);
	EXPECT_EQ(A, (Floats{11, 100, 22, 100, 33, 100}));
}

TEST(VectorFunctions, MatrixMoveCopiesRowsBetweenDifferentWidths)
{
	Floats const A{1, 2, 3, 4, 5, 6, 7, 8, 9}; // 3 x 3
	Floats C(8, 0.0f); // 4 wide
	// Copies a 2 by 2 block starting at A[1] from rows 3 wide into rows 4 wide starting at C[1]:
	// {2, 3} and {5, 6}.
	vDSP_mmov(A.data() + 1, C.data() + 1, 2, 2, 3, 4);
	EXPECT_EQ(C, (Floats{0, 2, 3, 0, 0, 5, 6, 0}));
}

TEST(VectorFunctions, ComplexMultiplyWithAndWithoutConjugate)
{
	Floats a{1, 2}, b{3, 4}, c(2); // (1 + 2i)(3 + 4i) = -5 + 10i; (1 - 2i)(3 + 4i) = 11 - 2i
	// Each split view holds one complex value, with the real part at index 0 and the imaginary
	// part at index 1.
	DSPSplitComplex A{&a[0], &a[1]}, B{&b[0], &b[1]}, C{&c[0], &c[1]};
	zvmul(&A, 1, &B, 1, &C, 1, 1, 1);
	EXPECT_EQ(c, (Floats{-5, 10}));
	// The last argument -1 conjugates A before multiplying.
	zvmul(&A, 1, &B, 1, &C, 1, 1, -1);
	EXPECT_EQ(c, (Floats{11, -2}));
}

namespace
{
	// Distance in units in the last place between two finite floats of one sign.
	long UlpDistance(float a, float b)
	{
		std::int32_t ia, ib;
		std::memcpy(&ia, &a, sizeof a);
		std::memcpy(&ib, &b, sizeof b);
		// For floats of one sign the bit patterns are ordered like the values, so the integer
		// difference counts the floats between them; 1.0f and the next float up give 1.
		return std::labs(long(ia) - long(ib));
	}
}

TEST(VectorFunctions, ArrayMathsTakesTheResultFirstAndMatchesTheScalarFunctions)
{
	Floats const x{0.0f, 1.0f, -2.5f, 10.0f, 0.25f};
	int const n = int(x.size());
	Floats y(x.size());
	// The result comes first and the count is passed by pointer.
	vvexpf(y.data(), x.data(), &n);
	for (std::size_t i = 0; i < x.size(); ++i)
		EXPECT_LE(UlpDistance(y[i], std::exp(x[i])), 2) << x[i];
	Floats const positive{1.0f, 2.0f, 0.5f, 1e-6f};
	int const m = int(positive.size());
	// 1e-6f gives a negative log, and std::log agrees on its sign, which UlpDistance needs.
	vvlogf(y.data(), positive.data(), &m);
	for (std::size_t i = 0; i < positive.size(); ++i)
		EXPECT_LE(UlpDistance(y[i], std::log(positive[i])), 2) << positive[i];
	vvsqrtf(y.data(), positive.data(), &m);
	for (std::size_t i = 0; i < positive.size(); ++i)
		EXPECT_EQ(y[i], std::sqrt(positive[i]));
}

// The vectorised forms over a wide range, in place, at every length of a
// block's tail: within 2 ulp of the scalar functions, and each element the
// same whatever its position in the array.
TEST(VectorFunctions, VectorisedExpAndLogStayWithinTwoUlpAtEveryTail)
{
	std::mt19937 random(7);
	// exp of -87 to 88 stays a finite normal float, below the float maximum of about 3.4e38 and
	// above its smallest normal of about 1.2e-38.
	std::uniform_real_distribution<float> exponent(-87.0f, 88.0f);
	std::uniform_real_distribution<float> magnitude(-30.0f, 30.0f);
	Floats expArguments(4099), logArguments(4099);
	for (std::size_t i = 0; i < expArguments.size(); ++i)
	{
		expArguments[i] = exponent(random);
		// Log arguments span 2^-30 to 2^30 and are always positive.
		logArguments[i] = std::exp2(magnitude(random));
	}
	struct
	{
		char const* name;
		void (*vector)(float*, float const*, int const*);
		float (*scalar)(float);
		Floats const& arguments;
	} const functions[] = {
		{"exp", vvexpf, std::exp, expArguments},
		{"log", vvlogf, std::log, logArguments},
#if defined(__x86_64__)
		// The SSE2 forms serve processors without AVX2; check them here too.
		{"exp SSE2", [](float* y, float const* x, int const* n) { AccelerateStandIn::ExpSSE2(y, x, *n); }, std::exp,
		 expArguments},
		{"log SSE2", [](float* y, float const* x, int const* n) { AccelerateStandIn::LogSSE2(y, x, *n); }, std::log,
		 logArguments},
#endif
	};
	for (auto const& f : functions)
	{
		Floats whole = f.arguments;
		int const n = int(whole.size());
		// Runs in place, with the same array as input and output.
		f.vector(whole.data(), whole.data(), &n);
		long worst = 0;
		for (std::size_t i = 0; i < whole.size(); ++i)
			worst = std::max(worst, UlpDistance(whole[i], f.scalar(f.arguments[i])));
		EXPECT_LE(worst, 2) << f.name;
		// Each short run of 1 to 17 elements taken from offset 3 must reproduce exactly the bits
		// the whole-array pass gave those elements.
		for (int length = 1; length <= 17; ++length)
		{
			Floats part(f.arguments.begin() + 3, f.arguments.begin() + 3 + length);
			f.vector(part.data(), part.data(), &length);
			for (int i = 0; i < length; ++i)
				ASSERT_EQ(part[std::size_t(i)], whole[std::size_t(i) + 3]) << f.name << " length " << length;
		}
	}
	float const zero = 0.0f, large = 100.0f, negative = -1.0f;
	float out = 0.0f;
	int const one = 1;
	// Edge cases: log of 0 is negative infinity, exp of 100 overflows to infinity, and log of -1
	// is NaN.
	vvlogf(&out, &zero, &one);
	EXPECT_EQ(-std::numeric_limits<float>::infinity(), out);
	vvexpf(&out, &large, &one);
	EXPECT_EQ(std::numeric_limits<float>::infinity(), out);
	vvlogf(&out, &negative, &one);
	EXPECT_TRUE(std::isnan(out));
}
