#pragma once

#include <cstdint>

// Seeds of the filters' random numbers (the lens-blur grain, the focus
// estimate's noise).
//
// Every filter call has one run seed. By default it is drawn from the clock
// when the call starts (`StartNewRun`), so two runs differ; the environment
// variable WENDALE_SEED (a decimal number) fixes it for the whole process,
// and tests fix it with `SetFixedRunSeed`. The previews of a dialog and the
// full processing of the same call share it.
//
// A random stream never takes the run seed itself: it takes the seed of its
// place, `GetSeedForPlace` (run seed, x, y) for a tile's top-left cell, a
// fixed function of its three arguments. So results never depend on the order
// in which tiles are processed or threads run, and a fixed run seed gives the
// same output every time.
//
// Seeds lie in 1 .. 2147483646, valid for the minimal-standard engine
// (multiplier 48271, modulus 2^31 - 1), for which 0 is not a seed.
namespace XRunSeed
{
	// The run seed of the current filter call.
	std::uint32_t GetRunSeed();

	// Draws the run seed for a new filter call, unless it is fixed.
	void StartNewRun();

	// Fixes the run seed until `ClearFixedRunSeed` (the environment's seed
	// then applies again, if any).
	void SetFixedRunSeed(std::uint32_t seed);
	void ClearFixedRunSeed();

	std::uint32_t GetSeedForPlace(std::uint32_t runSeed, int x, int y);
}
