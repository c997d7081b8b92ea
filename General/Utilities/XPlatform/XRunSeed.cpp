#include "XRunSeed.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace
{
	std::uint32_t const kLargestSeed = 2147483646u;

	// A bijective 64-bit mix (the finaliser of splitmix64): nearby inputs give
	// unrelated outputs.
	std::uint64_t Mix(std::uint64_t z)
	{
		z += 0x9E3779B97F4A7C15ull;
		z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
		z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
		return z ^ (z >> 31);
	}

	std::uint32_t ToSeedRange(std::uint64_t z)
	{
		return static_cast<std::uint32_t>(1 + z % kLargestSeed);
	}

	// The seed WENDALE_SEED names, or 0 when it is unset or not a number.
	std::uint32_t GetSeedFromEnvironment()
	{
		char const* text = std::getenv("WENDALE_SEED");
		if (text == nullptr || *text == '\0')
			return 0;
		char* end = nullptr;
		errno = 0;
		unsigned long long const value = std::strtoull(text, &end, 10);
		if (errno != 0 || *end != '\0')
			return 0;
		return ToSeedRange(value);
	}

	std::atomic<std::uint32_t> fixedSeed(0);
	std::atomic<std::uint32_t> runSeed(0);

	std::uint32_t DrawFromClock()
	{
		auto const ticks = std::chrono::system_clock::now().time_since_epoch().count();
		return ToSeedRange(Mix(static_cast<std::uint64_t>(ticks)));
	}

	std::uint32_t GetFixedSeed()
	{
		std::uint32_t const fixed = fixedSeed.load();
		if (fixed != 0)
			return fixed;
		static std::uint32_t const fromEnvironment = GetSeedFromEnvironment();
		return fromEnvironment;
	}
}

namespace XRunSeed
{
	std::uint32_t GetRunSeed()
	{
		std::uint32_t const fixed = GetFixedSeed();
		if (fixed != 0)
			return fixed;
		std::uint32_t seed = runSeed.load();
		if (seed == 0)
		{
			// No call has started a run (a tool or a test using the algorithms
			// directly): draw one now, once.
			std::uint32_t expected = 0;
			std::uint32_t const drawn = DrawFromClock();
			seed = runSeed.compare_exchange_strong(expected, drawn) ? drawn : expected;
		}
		return seed;
	}

	void StartNewRun()
	{
		runSeed.store(DrawFromClock());
	}

	void SetFixedRunSeed(std::uint32_t seed)
	{
		fixedSeed.store(seed == 0 ? 0 : ToSeedRange(seed));
	}

	void ClearFixedRunSeed()
	{
		fixedSeed.store(0);
	}

	std::uint32_t GetSeedForPlace(std::uint32_t seed, int x, int y)
	{
		std::uint64_t const place = (std::uint64_t(std::uint32_t(x)) << 32) | std::uint64_t(std::uint32_t(y));
		return ToSeedRange(Mix(Mix(seed) ^ place));
	}
}
