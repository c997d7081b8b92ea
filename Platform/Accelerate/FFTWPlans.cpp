#include "FFTWPlans.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

namespace AccelerateStandIn
{
	bool PlanKey::operator<(PlanKey const& other) const
	{
		return std::tie(kind, log2Columns, log2Rows, direction) <
			   std::tie(other.kind, other.log2Columns, other.log2Rows, other.direction);
	}

	// Estimated plans take milliseconds to make and give the same arithmetic on
	// every run; measured plans take up to seconds per size and vary between runs.
	// Without buffering, running a plan allocates nothing: FFTW's buffered solvers
	// allocate their buffers on every run (up to megabytes for the columns of a
	// complex transform), and FFTW ends the process when an allocation fails. The
	// real transforms' plans are the same either way. (A complex transform of one
	// row of 2^19 points or more still takes a buffer when it runs; the filters run
	// none.)
	unsigned GetPlannerFlags()
	{
		return FFTW_ESTIMATE | FFTW_NO_BUFFERING;
	}

	namespace
	{
		std::size_t GetColumns(PlanKey const& key)
		{
			return std::size_t(1) << key.log2Columns;
		}

		std::size_t GetRows(PlanKey const& key)
		{
			return std::size_t(1) << key.log2Rows;
		}

		class Scratch
		{
		public:
			~Scratch() { fftwf_free(_data); }

			float* Get(std::size_t floats)
			{
				if (floats > _size)
				{
					fftwf_free(_data);
					_data = nullptr;
					_size = 0;
					_data = static_cast<float*>(fftwf_malloc(floats * sizeof(float)));
					if (!_data)
						throw std::bad_alloc();
					_size = floats;
				}
				return _data;
			}

		private:
			float* _data = nullptr;
			std::size_t _size = 0;
		};

		fftwf_plan MakePlan(PlanKey const& key, float* scratch)
		{
			int const columns = int(GetColumns(key));
			int const rows = int(GetRows(key));
			unsigned const flags = GetPlannerFlags();
			bool const twoD = key.log2Rows > 0;
			if (key.kind == TransformKind::Real)
			{
				fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(scratch + GetRealSpectrumStart(key));
				if (key.direction > 0)
					return twoD ? fftwf_plan_dft_r2c_2d(rows, columns, scratch, spectrum, flags)
								: fftwf_plan_dft_r2c_1d(columns, scratch, spectrum, flags);
				return twoD ? fftwf_plan_dft_c2r_2d(rows, columns, spectrum, scratch, flags)
							: fftwf_plan_dft_c2r_1d(columns, spectrum, scratch, flags);
			}
			// FFTW's split-array transform is forward; swapping the real and
			// imaginary arrays gives the inverse.
			fftwf_iodim dims[2] = {{rows, columns, columns}, {columns, 1, 1}};
			float* re = scratch;
			float* im = scratch + std::size_t(columns) * std::size_t(rows);
			if (key.direction < 0)
				std::swap(re, im);
			return fftwf_plan_guru_split_dft(2, dims, 0, nullptr, re, im, re, im, flags);
		}
	}

	// Measured faster than FFTW's in-place r2c on padded rows at every size.
	std::size_t GetRealSpectrumStart(PlanKey const& key)
	{
		return GetColumns(key) * GetRows(key);
	}

	std::size_t GetScratchFloats(PlanKey const& key)
	{
		if (key.kind == TransformKind::Real)
			return GetRealSpectrumStart(key) + (GetColumns(key) + 2) * GetRows(key);
		return 2 * GetColumns(key) * GetRows(key);
	}

	float* GetThreadScratch(std::size_t floats)
	{
		thread_local Scratch scratch;
		return scratch.Get(floats);
	}

	namespace
	{
		struct PlanCache
		{
			std::mutex mutex;
			std::map<PlanKey, fftwf_plan> plans;

			~PlanCache()
			{
				std::lock_guard<std::mutex> lock(mutex);
				for (auto& entry : plans)
					fftwf_destroy_plan(entry.second);
			}
		};

		PlanCache& GetPlanCache()
		{
			static PlanCache cache;
			return cache;
		}

		// More than FFTW's planner takes for any plan: its first plan sets the planner
		// up in about 200 KB, and planning a 4096 x 4096 transform takes less; where the
		// C library cannot extend its heap it maps 1 MB at least.
		std::size_t const plannerMargin = std::size_t(4) << 20;
	}

	fftwf_plan GetPlan(PlanKey const& key, float* scratch)
	{
		PlanCache& cache = GetPlanCache();
		std::lock_guard<std::mutex> lock(cache.mutex);
		auto found = cache.plans.find(key);
		if (found != cache.plans.end())
			return found->second;
		// FFTW ends the process when its planner cannot allocate: room for the planner,
		// the larger of a scratch block and the planner's margin, is made sure of first.
		// That holds while no other thread allocates in the meantime, so that code
		// running transforms on several threads plans them before the threads start.
		if (void* const room = std::malloc(std::max(GetScratchFloats(key) * sizeof(float), plannerMargin)))
			std::free(room);
		else
			throw std::bad_alloc();
		fftwf_plan plan = MakePlan(key, scratch);
		if (!plan)
			throw std::bad_alloc();
		cache.plans.emplace(key, plan);
		return plan;
	}

	std::size_t GetPlanCount()
	{
		PlanCache& cache = GetPlanCache();
		std::lock_guard<std::mutex> lock(cache.mutex);
		return cache.plans.size();
	}

	void ExecutePlan(PlanKey const& key, fftwf_plan plan, float* scratch)
	{
		if (key.kind == TransformKind::Real)
		{
			fftwf_complex* spectrum = reinterpret_cast<fftwf_complex*>(scratch + GetRealSpectrumStart(key));
			if (key.direction > 0)
				fftwf_execute_dft_r2c(plan, scratch, spectrum);
			else
				fftwf_execute_dft_c2r(plan, spectrum, scratch);
			return;
		}
		float* re = scratch;
		float* im = scratch + GetColumns(key) * GetRows(key);
		if (key.direction < 0)
			std::swap(re, im);
		fftwf_execute_split_dft(plan, re, im, re, im);
	}
}
