// FFTW ends the process when an allocation of its own fails, so running a plan must
// allocate nothing: plans of every kind and direction the stand-in makes are run here
// while FFTW's allocations are counted.
#include "FFTWPlans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace
{
	std::atomic<bool> counting{false};
	std::atomic<int> allocations{0};

	// The allocations FFTW makes while the action runs.
	template <class Action>
	int CountAllocations(Action action)
	{
		allocations = 0;
		counting = true;
		action();
		counting = false;
		return allocations;
	}
}

// FFTW takes all its memory through memalign (fftwf_malloc and its planner's and
// solvers' blocks alike); the dynamic linker binds its calls to this definition, visible
// from the program, before the C library's.
extern "C" __attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size)
{
	if (counting)
		++allocations;
	void* block = nullptr;
	return posix_memalign(&block, std::max(alignment, sizeof(void*)), size) == 0 ? block : nullptr;
}

TEST(FFTWPlans, RunningAPlanAllocatesNothing)
{
	using namespace AccelerateStandIn;
	// The count sees FFTW: a plan of its own allocates.
	float* const block = GetThreadScratch(4096);
	EXPECT_GT(CountAllocations([block] {
				  fftwf_plan const plan =
					  fftwf_plan_dft_r2c_1d(1024, block, reinterpret_cast<fftwf_complex*>(block + 1024), FFTW_ESTIMATE);
				  fftwf_destroy_plan(plan);
			  }),
			  0);

	struct Shape
	{
		unsigned log2Columns, log2Rows;
	};
	// Square and oblong tiles, and a row (the real one-dimensional transform).
	Shape const shapes[] = {{7, 7}, {10, 10}, {6, 9}, {11, 3}, {12, 0}};
	for (TransformKind const kind : {TransformKind::Real, TransformKind::Complex})
		for (Shape const shape : shapes)
			for (int const direction : {1, -1})
			{
				if (kind == TransformKind::Complex && shape.log2Rows == 0)
					continue; // complex transforms are two-dimensional
				PlanKey const key{kind, shape.log2Columns, shape.log2Rows, direction};
				SCOPED_TRACE(std::string(kind == TransformKind::Real ? "real " : "complex ") +
							 std::to_string(shape.log2Columns) + " " + std::to_string(shape.log2Rows) + " " +
							 std::to_string(direction));
				std::size_t const floats = GetScratchFloats(key);
				float* const scratch = GetThreadScratch(floats);
				std::fill(scratch, scratch + floats, 0.0f);
				fftwf_plan const plan = GetPlan(key, scratch);
				EXPECT_EQ(0, CountAllocations([&] { ExecutePlan(key, plan, scratch); }));
			}
}
