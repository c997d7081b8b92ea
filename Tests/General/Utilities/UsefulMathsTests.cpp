/*
 * Tests the bit helpers, min/max/clamp with NaN, whitespace stripping and the length-unit
 * conversions, checking exact single-precision results where the code computes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "XException.h"
#include "XUnitConversions.h"
#include "XUsefulMaths.h"

TEST(UsefulMaths, BitHelpers)
{
	EXPECT_EQ(32u, GetBitCount(0xFFFFFFFFu));
	EXPECT_EQ(3u, GetBitCount(0x80000101u));
	// Zero counts as a power of two here, and so does one.
	EXPECT_TRUE(IsPowerOf2(0u));
	EXPECT_TRUE(IsPowerOf2(64u));
	EXPECT_FALSE(IsPowerOf2(6u));
	EXPECT_TRUE(IsPowerOf2(1));
	// A negative signed argument fails an assertion instead of returning false.
	EXPECT_THROW(IsPowerOf2(-1), XAssertionFailedException);

	// Each case gives the input, its round-up to a power of two and its highest set bit: 5 rounds
	// up to 8 with highest bit 2, zero gives -1, and 0x80000001 gives 0 because the next power
	// does not fit in 32 bits.
	struct
	{
		unsigned int in, up;
		int highest;
	} const cases[] = {
		{0u, 0u, -1}, {1u, 1u, 0}, {5u, 8u, 2}, {64u, 64u, 6}, {0x80000000u, 0x80000000u, 31}, {0x80000001u, 0u, 31},
	};
	for (auto const& c : cases)
	{
		EXPECT_EQ(c.up, GetRoundUpToPowerOf2(c.in)) << c.in;
		EXPECT_EQ(c.highest, GetHighestBitPosition(c.in)) << c.in;
	}
	// Every bit at or below the highest set bit is filled, so 0x100 becomes 0x1FF.
	EXPECT_EQ(0x1FFu, GetBitScrapeDown(0x100u));
}

TEST(UsefulMaths, MinMaxClampFollowTheSecondOperandOnNaN)
{
	float const nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(1.0f, XClamp(1.5f, 0.0f, 1.0f));
	EXPECT_EQ(0.0f, XClamp(-2.0f, 0.0f, 1.0f));
	EXPECT_TRUE(std::isnan(XClamp(nan, 0.0f, 1.0f)));
	// With NaN as the first operand the second is returned; with NaN second, NaN comes back.
	EXPECT_EQ(2.0f, XMin(nan, 2.0f));
	EXPECT_TRUE(std::isnan(XMax(2.0f, nan)));
	EXPECT_EQ(1, XMin(3, 2, 1));
	EXPECT_TRUE(std::signbit(XAbs(0.0f)));
	EXPECT_EQ(3.0f, XAbs(-3.0f));
}

TEST(UsefulMaths, StripWhiteSpace)
{
	EXPECT_EQ("ab", GetStripWhiteSpace("  ab \t"));
	EXPECT_EQ("a b", GetStripWhiteSpace("\ta b\r\n"));
	EXPECT_EQ("a", GetStripWhiteSpace("  a  "));
	EXPECT_EQ("", GetStripWhiteSpace("   "));
	EXPECT_EQ("", GetStripWhiteSpace(""));
}

TEST(UnitConversions, InversesAreComputedInSinglePrecision)
{
	// The metres in a kilometre are computed as 1/0.001f, which in single precision is not exactly
	// 1000.
	EXPECT_EQ(1.0f / 0.001f, XUnitConversions::GetMetresInAKm());
	EXPECT_NE(1000.0f, XUnitConversions::GetMetresInAKm());
	EXPECT_FLOAT_EQ(0.0254f, XUnitConversions::GetSizeOfUnitInMetres(kLengthUnitInch));
	EXPECT_EQ(1.0f, XUnitConversions::GetSizeOfUnitInMetres(kLengthUnitMetre));
	EXPECT_EQ(XUnitConversions::GetMetresInAMm(), XUnitConversions::GetSizeOfUnitInMetres(kLengthUnitMillimetre));
	// Unit values 0 and 11 lie outside the known units and fail an assertion.
	EXPECT_THROW(XUnitConversions::GetSizeOfUnitInMetres(static_cast<XLengthUnit>(0)), XAssertionFailedException);
	EXPECT_THROW(XUnitConversions::GetSizeOfUnitInMetres(static_cast<XLengthUnit>(11)), XAssertionFailedException);
}
