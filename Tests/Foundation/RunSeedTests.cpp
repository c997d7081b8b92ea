/*
 * Tests the run seed. A fixed seed survives StartNewRun. Place seeds repeat for the same run and
 * place, lie in 1..2147483646, and differ across every sampled run and place, including swapped
 * coordinates.
 */
#include "XRunSeed.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
	struct FixedSeed
	{
		// Clearing the seed on scope exit means later tests do not inherit it.
		explicit FixedSeed(std::uint32_t seed) { XRunSeed::SetFixedRunSeed(seed); }
		~FixedSeed() { XRunSeed::ClearFixedRunSeed(); }
	};
}

TEST(RunSeed, AFixedSeedHoldsAcrossRuns)
{
	FixedSeed fixed(1234);
	std::uint32_t const seed = XRunSeed::GetRunSeed();
	XRunSeed::StartNewRun();
	EXPECT_EQ(seed, XRunSeed::GetRunSeed());
}

TEST(RunSeed, PlaceSeedsAreFixedDistinctAndValid)
{
	std::set<std::uint32_t> seeds;
	for (std::uint32_t run : {1u, 2u, 2147483647u, 4294967295u})
		for (int y = -512; y <= 512; y += 128)
			for (int x = -512; x <= 512; x += 128)
			{
				std::uint32_t const seed = XRunSeed::GetSeedForPlace(run, x, y);
				EXPECT_EQ(seed, XRunSeed::GetSeedForPlace(run, x, y));
				EXPECT_GE(seed, 1u);
				EXPECT_LE(seed, 2147483646u);
				seeds.insert(seed);
			}
	// Four runs × 9 rows × 9 columns (-512 to 512 in steps of 128) must give 324 distinct seeds.
	EXPECT_EQ(4u * 9u * 9u, seeds.size());
	// Swapped coordinates are different places.
	EXPECT_NE(XRunSeed::GetSeedForPlace(7, 0, 256), XRunSeed::GetSeedForPlace(7, 256, 0));
}
