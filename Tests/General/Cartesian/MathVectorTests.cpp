/*
 * Pins down the integer arithmetic of the vector type: ceiling and floor division and quantisation
 * for either sign, comparisons that return one bit per element, truncating conversion, and element
 * reductions. It also checks the reshaping helpers that move, drop or add an element, and a few
 * scalar functors. Expected values are worked out by hand in the tables and calls.
 */
#include <gtest/gtest.h>

#include "XMathVector.h"

namespace
{
	typedef XMathVector<2, int> V2;
	typedef XMathVector<3, int> V3;

	struct DivCase
	{
		int a, b, up, down;
	};

	TEST(MathVector, DivUpAndDownAreExactCeilingAndFloorForAnySign)
	{
		// up is the exact ceiling and down the exact floor. For -5 / 4 = -1.25 they are -1 and -2,
		// while plain C++ division would give -1 for both.
		DivCase const cases[] = {
			{5, 4, 2, 1},    {4, 4, 1, 1},    {3, 4, 1, 0}, {0, 4, 0, 0},    {-1, 4, 0, -1},
			{-4, 4, -1, -1}, {-5, 4, -1, -2}, {7, 1, 7, 7}, {-7, 2, -3, -4},
		};
		for (DivCase const& c : cases)
		{
			EXPECT_EQ(div_up<int>()(c.a, c.b), c.up) << c.a << "/" << c.b;
			EXPECT_EQ(div_down<int>()(c.a, c.b), c.down) << c.a << "/" << c.b;
		}
		// The nearest multiple of 4 at or below -5 is -8, and at or above it is -4.
		EXPECT_EQ(quantise_down<int>()(-5, 4), -8);
		EXPECT_EQ(quantise_up<int>()(-5, 4), -4);
		EXPECT_EQ(GetDivUp(MakeVector(5, -5), MakeVector(4, 4)), MakeVector(2, -1));
		EXPECT_EQ(GetDivDown(MakeVector(5, -5), MakeVector(4, 4)), MakeVector(1, -2));
	}

	TEST(MathVector, BitTestAndComparisonsGiveBitmasks)
	{
		EXPECT_EQ(MakeVector(3, -2, 4) & 1, MakeVector(1, 0, 0));
		// Two's complement -3 has its low bit set; -2 does not.
		EXPECT_EQ(MakeVector(-3, 2) & 1, MakeVector(1, 0));
		// Bit i is set where element i of the first vector is greater: 3 > 2 sets bit 0, 1 > 2
		// does not.
		EXPECT_EQ(GetGT(MakeVector(3, 1), MakeVector(2, 2)), 1u);
		EXPECT_EQ(GetGT(MakeVector(3, 3), MakeVector(2, 2)), 3u);
		// Against a scalar, elements 0 and 2 exceed 2, so the mask is 1 + 4 = 5.
		EXPECT_EQ(GetGT(MakeVector(3, 0, 5), 2), 5u);
		EXPECT_EQ(GetLT(MakeVector(1, 3), MakeVector(2, 2)), 1u);
		EXPECT_EQ(GetNE(MakeVector(1, 3), MakeVector(1, 2)), 2u);
		EXPECT_TRUE(IsPowerOf2(MakeVector(8, 1)));
		// Zero passes the power-of-two test.
		EXPECT_TRUE(IsPowerOf2(MakeVector(8, 0)));
		EXPECT_FALSE(IsPowerOf2(MakeVector(6, 8)));
		EXPECT_EQ(GetLog2OfPowerOf2(MakeVector(8, 1)), MakeVector(3, 0));
		// Set bits take the first vector and clear bits the second. Mask 2 takes element 1 (2)
		// from the first vector and element 0 (7) from the second.
		EXPECT_EQ(MakeVecSelect(2u, MakeVector(1, 2), MakeVector(7, 8)), MakeVector(7, 2));
		EXPECT_EQ(MakeVecSelect<2>(1u, -1, 1), MakeVector(-1, 1));
	}

	TEST(MathVector, ConversionTruncatesTowardZero)
	{
		// Conversion truncates -1.5 to -1, while GetRoundDown takes the floor, -2.
		XMathVector<2, int> v(MakeVector(-1.5f, 2.7f));
		EXPECT_EQ(v, MakeVector(-1, 2));
		EXPECT_EQ(GetRoundDown(MakeVector(-1.5f, 2.7f)), MakeVector(-2.0f, 2.0f));
	}

	TEST(MathVector, ReductionsAndReshaping)
	{
		EXPECT_EQ(MakeVector(4, 3).GetElementOfRectWithMeAsDiagonal(7), MakeVector(3, 1));
		// The index is split by the running products (1, 2, 6): 23 = 1 + 2 * 2 + 3 * 6.
		EXPECT_EQ(MakeVector(2, 3, 4).GetElementOfRectWithMeAsDiagonal(23), MakeVector(1, 2, 3));
		EXPECT_EQ(MakeVector(1, 4).GetRunningProduct(), MakeVector(1, 4));
		EXPECT_EQ(MakeVector(3, 5).GetRunningProduct(), MakeVector(3, 15));
		EXPECT_EQ(MakeVector(3, 5, 2).GetElementProduct(), 30);
		EXPECT_EQ(MakeVector(3, -5, 2).GetElementSum(), 0);
		EXPECT_EQ(MakeVector(3, -5, 2).GetElementMin(), -5);
		EXPECT_EQ(MakeVector(3, -5, 2).GetElementMax(), 3);

		EXPECT_EQ(MakeVector(1, 2).GetRemoveElementToEnd(0), MakeVector(2, 1));
		EXPECT_EQ(MakeVector(1, 2).GetRemoveElementToEnd(1), MakeVector(1, 2));
		EXPECT_EQ(MakeVector(2, 1).GetInsertElementFromEnd(0), MakeVector(1, 2));
		V3 const abc = MakeVector(1, 2, 3);
		for (int k = 0; k < 3; ++k)
			EXPECT_EQ(abc.GetRemoveElementToEnd(k).GetInsertElementFromEnd(k), abc) << k;
		// Element 1 moves to the end, and GetInsertElementFromEnd puts it back, as the loop above
		// checks for each position.
		EXPECT_EQ(abc.GetRemoveElementToEnd(1), MakeVector(1, 3, 2));
		EXPECT_EQ(abc.GetProjectDown(1), MakeVector(1, 3));
		EXPECT_EQ(MakeVector(1, 2).GetProjectDown(0), MakeVector(2));
		EXPECT_EQ(MakeVector(1, 2).GetProjectUp(3), abc);

		EXPECT_FLOAT_EQ(GetLengthSquared(MakeVector(3, 4)), 25.0f);
		EXPECT_FLOAT_EQ(GetLength(MakeVector(3.0f, 4.0f)), 5.0f);
	}

	TEST(MathVector, ScalarFunctors)
	{
		EXPECT_EQ(ClampUpToZero<float>()(-0.5f), 0.0f);
		EXPECT_EQ(ClampUpToZero<float>()(0.25f), 0.25f);
		binary_threshold<float> const threshold(0.5f, 0.0f, 1.0f);
		EXPECT_EQ(threshold(0.5f), 1.0f);
		EXPECT_EQ(threshold(0.49f), 0.0f);
		// The weight goes to the first value: 2 * 0.25 + 4 * 0.75 = 3.5.
		EXPECT_FLOAT_EQ(alpha_blend()(2.0f, 4.0f, 0.25f), 3.5f);
	}
} // namespace
