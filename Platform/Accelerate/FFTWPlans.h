// FFTW plans and scratch memory behind the split-complex FFTs.
// Plans are made once per (kind, lengths, direction) and kept for the life of
// the process, apart from the platform's setups. Every transform runs on the
// calling thread's own aligned scratch block, so a plan always sees memory of
// the alignment it was made for, and one plan serves any number of threads.
#pragma once

#include <fftw3.h>

#include <cstddef>

namespace AccelerateStandIn
{
	enum class TransformKind {
		Real, // r2c forward, c2r inverse, between image and spectrum scratch
		Complex // split-array complex DFT, in place
	};

	// log2Rows of 0 asks for a one-dimensional transform.
	struct PlanKey
	{
		TransformKind kind;
		unsigned log2Columns;
		unsigned log2Rows;
		int direction;

		bool operator<(PlanKey const& other) const;
	};

	// Planner flags used for every plan: chosen for cheap, repeatable planning,
	// and plans that allocate nothing when they run.
	unsigned GetPlannerFlags();

	// A real transform keeps its row-major image at the start of the scratch
	// and its half spectrum (rows of W/2 + 1 complex numbers) from
	// GetRealSpectrumStart on; FFTW transforms from one to the other.
	std::size_t GetRealSpectrumStart(PlanKey const& key);

	// Floats of scratch a transform of this key needs.
	std::size_t GetScratchFloats(PlanKey const& key);

	// The calling thread's scratch block of at least the given number of floats,
	// aligned for SIMD. Throws std::bad_alloc when it cannot be had.
	float* GetThreadScratch(std::size_t floats);

	// The plan of the key, made on first use (planning is serialised).
	// The scratch passed must be a block from GetThreadScratch large enough for the key.
	// Throws std::bad_alloc when FFTW cannot make the plan, or when the room its
	// planner may take cannot be had (FFTW would end the process): a plan made while
	// other threads allocate may still find that room taken, so code that runs
	// transforms on several threads runs each kind and size once before they start.
	fftwf_plan GetPlan(PlanKey const& key, float* scratch);

	// How many plans the cache holds: what the process has planned so far.
	std::size_t GetPlanCount();

	// Runs the key's plan on the scratch block, in place.
	void ExecutePlan(PlanKey const& key, fftwf_plan plan, float* scratch);
}
