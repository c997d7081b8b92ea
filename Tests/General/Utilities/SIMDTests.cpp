// The dispatched vector arithmetic: each kind's path, operand orders and strides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "XException.h"
#include "XSIMD.h"

namespace
{
	using Floats = std::vector<float>;

	// One vector call checked at every kind: name labels failures, call runs it, expected is the
	// result, and the flag says what kind 0 does.
	struct Operation
	{
		char const* name;
		std::function<void(XSIMD&, float const*, float*)> call; // on first = {6, 8, -3}, p = {3, 2, 4}
		Floats expected;
		bool loopsWithoutVectorLibrary; // what an unknown kind does: loop, or leave p alone
	};
}

// Each operation runs on a fresh p for each kind. Kind 0 computes only the operations flagged to
// loop and must leave p untouched for the rest, while every other kind must compute the same
// result.
TEST(SIMD, EveryKindComputesTheSameOrLeavesTheDataAsDocumented)
{
	// Operand order is checked by value: div gives first / p, so 6/3 = 2, 8/2 = 4 and -3/4 =
	// -0.75, and sub gives p - first, so 3-6 = -3, 2-8 = -6 and 4+3 = 7.
	std::vector<Operation> const operations{
		{"add", [](XSIMD& s, float const* a, float* p) { s.VectorAdd(a, 1, p, 1, p, 1, 3); }, {9, 10, 1}, false},
		{"add constant",
		 [](XSIMD& s, float const*, float* p) { s.VectorAddConstantInplace(1, p, 3); },
		 {4, 3, 5},
		 true},
		{"div is second / first",
		 [](XSIMD& s, float const* a, float* p) { s.VectorDiv(p, 1, a, 1, p, 1, 3); },
		 {2, 4, -0.75f},
		 true},
		{"mul", [](XSIMD& s, float const* a, float* p) { s.VectorMul(a, 1, p, 1, p, 1, 3); }, {18, 16, -12}, false},
		{"smul", [](XSIMD& s, float const* a, float* p) { s.VectorSMul(a, 1, 2, p, 1, 3); }, {12, 16, -6}, false},
		{"sub is second - first",
		 [](XSIMD& s, float const* a, float* p) { s.VectorSub(a, 1, p, 1, p, 1, 3); },
		 {-3, -6, 7},
		 false},
		{"sq", [](XSIMD& s, float const* a, float* p) { s.VectorSq(a, 1, p, 1, 3); }, {36, 64, 9}, false},
		{"add in place",
		 [](XSIMD& s, float const* a, float* p) { s.VectorAddInplace(a, 1, p, 1, 3); },
		 {9, 10, 1},
		 false},
		{"mul in place",
		 [](XSIMD& s, float const* a, float* p) { s.VectorMulInplace(a, 1, p, 1, 3); },
		 {18, 16, -12},
		 false},
		{"smul in place",
		 [](XSIMD& s, float const*, float* p) { s.VectorSMulInplace(0.5f, p, 1, 3); },
		 {1.5f, 1, 2},
		 false},
		{"sub in place is p - a",
		 [](XSIMD& s, float const* a, float* p) { s.VectorSubInplace(a, 1, p, 1, 3); },
		 {-3, -6, 7},
		 false},
	};
	Floats const first{6, 8, -3};
	for (int kind : {6, 1, 4, 5, 0})
		for (Operation const& operation : operations)
		{
			XSIMD simd(kind);
			Floats p{3, 2, 4};
			operation.call(simd, first.data(), p.data());
			// Only kind 0 may skip work, and only for the operations not flagged to loop.
			bool const computes = kind != 0 || operation.loopsWithoutVectorLibrary;
			EXPECT_EQ(computes ? operation.expected : Floats({3, 2, 4}), p) << operation.name << ", kind " << kind;
		}
}

TEST(SIMD, LogAndExpAtAnyStrideAndKind)
{
	for (int kind : {6, 4, 0})
		for (int stride : {1, 2})
		{
			XSIMD simd(kind);
			// Elements 0, 1, 2 at the stride; the floats between stay 99.
			Floats p(std::size_t(3 * stride), 99.0f);
			for (int k = 0; k < 3; ++k)
				p[std::size_t(k * stride)] = float(k);
			// Works in place at the stride and touches only the three elements.
			simd.VectorLog(p.data(), stride, 3);
			// ln(0 + 1e-6) is finite: zero luminance never reaches the logarithm.
			EXPECT_NEAR(std::log(1e-6f), p[0], 1e-5f) << kind << " " << stride;
			EXPECT_NEAR(std::log(2.0f), p[std::size_t(2 * stride)], 1e-6f) << kind << " " << stride;
			// The exponential undoes the logarithm, so elements 1 and 2 return to 1 and 2; element
			// 0 ends near 1e-6 and is not checked.
			simd.VectorExp(p.data(), stride, 3);
			EXPECT_NEAR(1.0f, p[std::size_t(stride)], 1e-6f) << kind << " " << stride;
			EXPECT_NEAR(2.0f, p[std::size_t(2 * stride)], 1e-5f) << kind << " " << stride;
			if (stride == 2)
			{
				// The float between elements 0 and 1 survived both calls.
				EXPECT_EQ(99.0f, p[1]) << kind;
			}
		}
}

TEST(SIMD, ComplexProductAndTheProcessWideInstance)
{
	// a = 1 + 2i, b = 3 + 4i: b becomes -5 + 10i.
	Floats const a{1, 2};
	Floats b{3, 4};
	XSIMD(6).VectorComplexMulInPlace(a.data(), 1, b.data(), 1, 2, 1);
	EXPECT_EQ((Floats{-5, 10}), b);
	// Kind 4 does not support the complex product and asserts.
	EXPECT_THROW(XSIMD(4).VectorComplexMulInPlace(a.data(), 1, b.data(), 1, 2, 1), XAssertionFailedException);
	EXPECT_EQ(6, XSIMD().GetKind());
	// The process-wide instance reports kind 6 even when asked for 5, and a second request with
	// another kind returns the same object.
	XSIMD& shared = XSIMD::GetXSIMD(5);
	EXPECT_EQ(&shared, &XSIMD::GetXSIMD(6));
	EXPECT_EQ(6, shared.GetKind());
}
