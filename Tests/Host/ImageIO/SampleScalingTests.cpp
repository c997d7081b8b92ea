/*
 * Checks the conversions between file 16-bit samples (0 to 65535) and host 16-bit samples (0 to
 * 32768), and from host 16-bit down to 8 bits. Each check runs over every possible input, so the
 * rounding rules hold across the whole range.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "SampleScaling.h"

using namespace Wendale::ImageIO;

TEST(SampleScaling, HostValuesSurviveTheTripThroughFileValuesExactly)
{
	for (std::uint32_t h = 0; h <= 32768; ++h)
		ASSERT_EQ(FileToHost16(HostToFile16(h)), h) << h;
}

TEST(SampleScaling, EveryFileValueMapsToTheNearestHostValueAndIsStableAfterOneTrip)
{
	for (std::uint32_t v = 0; v <= 65535; ++v)
	{
		std::uint16_t const h = FileToHost16(v);
		ASSERT_LE(std::abs(double(h) - v * 32768.0 / 65535.0), 0.5 + 1e-9) << v;
		std::uint16_t const v2 = HostToFile16(h);
		// One host step covers about two file steps, so mapping a file value to host and back may
		// move it by at most 1.
		ASSERT_LE(std::abs(double(v2) - double(v)), 1.0) << v;
		ASSERT_EQ(FileToHost16(v2), h) << v;
		ASSERT_EQ(HostToFile16(FileToHost16(v2)), v2) << v;
	}
	EXPECT_EQ(FileToHost16(0), 0);
	// The scales meet at both ends: 0 maps to 0 and 65535 to 32768.
	EXPECT_EQ(FileToHost16(65535), 32768);
	EXPECT_EQ(HostToFile16(32768), 65535);
}

TEST(SampleScaling, HostSixteenBitRoundsToNearestEightBitValue)
{
	for (std::uint32_t h = 0; h <= 32768; ++h)
	{
		double const exact = h * 255.0 / 32768.0;
		ASSERT_LE(std::abs(Host16To8(h) - exact), 0.5 + 1e-9) << h;
	}
	EXPECT_EQ(Host16To8(32768), 255);
	EXPECT_EQ(Host16To8(64), 0); // 0.498 rounds down
	EXPECT_EQ(Host16To8(65), 1); // 0.506 rounds up
}
