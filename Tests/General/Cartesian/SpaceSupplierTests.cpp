// The noise filter's chains over an instrumented input: the rectangles they
// pull, what the buffer units keep, reconstruction at zero noise and results
// that do not depend on earlier requests.
#include <gtest/gtest.h>

#include <cstring>

#include "FieldSupplier.h"
#include "XSpaceSupplierThatNoiseFilters.h"

using namespace Wendale::TestSupport;

namespace
{
	// A fixed test field: Hash noise plus 0.125 on alternate 7 x 5 blocks, so the input has edges.
	// The colour form's first element equals this grey value.
	template <class T>
	T Sample(int x, int y);
	template <>
	float Sample<float>(int x, int y)
	{
		return 0.5f + 0.25f * Hash(x, y) + ((x / 7 + y / 5) % 2 ? 0.125f : 0.0f);
	}
	template <>
	XCFloatVector Sample<XCFloatVector>(int x, int y)
	{
		return MakeVector(Sample<float>(x, y), 0.2f + 0.5f * Hash(y, x), Hash(x + 3, y - 1));
	}

	// A chain over a recording input.
	template <class T>
	struct Chain
	{
		// Members are initialised in declaration order: parameters, then input, then filter.
		// SetLevels has therefore filled parameters, and input already exists, when filter is
		// built from them.
		explicit Chain(int level = 0, float luma = 0.0f, float chroma = 0.0f)
			: input(new FieldSupplier<T>(&Sample<T>)), filter(SetLevels(luma, chroma), input, level)
		{
		}

		// Returns the filter's own parameter object. The last test calls this after construction
		// and relies on the new levels reaching that same filter.
		XNoiseFilterParameters& SetLevels(float luma, float chroma)
		{
			parameters.SetLumaNoise(luma);
			parameters.SetChromaNoise(chroma);
			return parameters;
		}

		// The result over the box, copied out.
		std::vector<T> Get(XMathRectInt<2, int> const& box)
		{
			XLockedRasterBuffer<2, T> result(filter.GetSpace(box));
			std::vector<T> values(box.GetCount());
			// Copies the locked result into a box-shaped vector in raster order.
			Copy(result.GetSpace(), XRasterSpace<2, T>(box, values.data()));
			return values;
		}

		// Returns a reference so tests can clear the recorded reads between requests.
		std::vector<XMathRectInt<2, int>>& Reads() { return input->Requests(); }

		XNoiseFilterParameters parameters;
		boost::shared_ptr<FieldSupplier<T>> input;
		XSpaceSupplierThatNoiseFilters<T, T> filter;
	};

	template <class T>
	bool SameBits(std::vector<T> const& a, std::vector<T> const& b)
	{
		// Compares bitwise, so -0 and +0 differ here where == would call them equal.
		return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
	}

	float Difference(float a, float b)
	{
		return std::fabs(a - b);
	}
	float Difference(XCFloatVector const& a, XCFloatVector const& b)
	{
		return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
	}
}

TEST(NoiseFilterChain, GreyPullsTheInputOncePerStageColourOnce)
{
	Chain<float> grey(0, 0.05f);
	grey.Get(Box(0, 400));
	std::vector<XMathRectInt<2, int>> const greyReads = {Box(-6, 407), Box(-20, 421), Box(-44, 445), Box(-92, 493),
														 Box(-188, 605)};
	EXPECT_EQ(greyReads, grey.Reads());

	Chain<XCFloatVector> colour(0, 0.05f, 0.3f);
	colour.Get(Box(0, 400));
	EXPECT_EQ((std::vector<XMathRectInt<2, int>>{Box(-188, 605)}), colour.Reads());

	// A repeated request is served from the kept coefficients.
	grey.Reads().clear();
	colour.Reads().clear();
	grey.Get(Box(0, 400));
	colour.Get(Box(0, 400));
	EXPECT_TRUE(grey.Reads().empty());
	EXPECT_TRUE(colour.Reads().empty());

	// A chain for a coarser level starts there: one stage at level -4.
	Chain<float> bottom(-4, 0.05f);
	bottom.Get(Box(0, 8));
	EXPECT_EQ((std::vector<XMathRectInt<2, int>>{Box(-6, 15)}), bottom.Reads());
}

TEST(NoiseFilterChain, ZeroNoiseReconstructsTheInputAtEveryLevel)
{
	XMathRectInt<2, int> const boxes[] = {Box(0, 16), Box(-3, 1, 20, 12), Box(5, 5, 6, 6), Box(1, 0, 40, 33)};
	// Runs every level from 0 down to the bottom, -4, each with an odd-sized box, an odd start and
	// a single cell. With zero noise levels the chain must return its input within 4e-6.
	for (int level = 0; level >= XNoiseFilterParameters::GetBottomLevel(); --level)
		for (auto const& box : boxes)
		{
			Chain<float> grey(level);
			Chain<XCFloatVector> colour(level);
			std::vector<float> const g = grey.Get(box);
			std::vector<XCFloatVector> const c = colour.Get(box);
			for (std::size_t i = 0; i < g.size(); ++i)
			{
				XMathVector<2, int> const cell = box.GetCellFromRasterIndex(i);
				ASSERT_LT(Difference(Sample<float>(cell[0], cell[1]), g[i]), 4e-6f) << level << " " << i;
				ASSERT_LT(Difference(Sample<XCFloatVector>(cell[0], cell[1]), c[i]), 4e-6f) << level << " " << i;
			}
		}
}

TEST(NoiseFilterChain, BottomStageKeepsItsLowBand)
{
	// A constant input has no detail: whatever the levels, the low band carries
	// it through unchanged.
	Chain<float> grey(-4, 10.0f);
	// Swaps grey's input after its filter already exists. Only the new filter below is read, built
	// on grey's parameters (luma 10) and the constant input.
	grey.input.reset(new FieldSupplier<float>([](int, int) { return 0.625f; }));
	XSpaceSupplierThatNoiseFilters<float, float> filter(grey.parameters, grey.input, -4);
	XLockedRasterBuffer<2, float> result(filter.GetSpace(Box(-5, 9)));
	// Every cell comes back as exactly 0.625 even though the luma level is 10.
	ApplyInPlaceRSFunc(result.GetSpace().GetIntersection(Box(-5, 9)), [](float& v) { EXPECT_EQ(0.625f, v); });
}

// The kept coefficients serve a later request only where they are finished:
// results never depend on what was asked before.
TEST(NoiseFilterChain, ResultsDoNotDependOnEarlierRequests)
{
	// Each pair requests an earlier box, then a later one beside or overlapping it. The reused
	// chain's answer must match a fresh chain's bit for bit.
	struct
	{
		XMathRectInt<2, int> earlier, later;
	} const greyCases[] = {
		{Box(0, 0, 400, 400), Box(400, 0, 500, 400)},
		{Box(0, 0, 400, 400), Box(400, 0, 531, 400)},
		{Box(30, 510), Box(0, 400)},
		{Box(0, 400), Box(-3, 397)},
	};
	for (auto const& c : greyCases)
	{
		Chain<float> reused(0, 0.05f), fresh(0, 0.05f);
		reused.Get(c.earlier);
		EXPECT_TRUE(SameBits(fresh.Get(c.later), reused.Get(c.later)));
	}
	struct
	{
		XMathRectInt<2, int> earlier, later;
	} const colourCases[] = {
		{Box(0, 0, 400, 400), Box(400, 0, 420, 400)},
		{Box(0, 0, 400, 400), Box(400, 0, 430, 400)},
		{Box(0, 0, 400, 400), Box(400, 0, 451, 400)},
		{Box(30, 510), Box(0, 400)},
	};
	for (auto const& c : colourCases)
	{
		Chain<XCFloatVector> reused(0, 0.05f, 0.3f), fresh(0, 0.05f, 0.3f);
		reused.Get(c.earlier);
		EXPECT_TRUE(SameBits(fresh.Get(c.later), reused.Get(c.later)));
	}
}

TEST(NoiseFilterChain, NewLevelsTakeEffectWithoutReadingTheInputAgain)
{
	Chain<XCFloatVector> chain(-1, 0.01f, 0.1f);
	std::vector<XCFloatVector> const first = chain.Get(Box(10, 90));
	chain.Reads().clear();
	// Changes the levels on the same parameter object the filter was built with.
	chain.SetLevels(0.1f, 0.5f);
	std::vector<XCFloatVector> const second = chain.Get(Box(10, 90));
	EXPECT_TRUE(chain.Reads().empty());
	// The new levels changed the output without any new reads, and the result matches a chain
	// built with those levels from the start.
	EXPECT_FALSE(SameBits(first, second));
	Chain<XCFloatVector> fresh(-1, 0.1f, 0.5f);
	EXPECT_TRUE(SameBits(fresh.Get(Box(10, 90)), second));
}
