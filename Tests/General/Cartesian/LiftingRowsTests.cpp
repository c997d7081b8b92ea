// The vectorised lifting rows against the kernel sum computed one float at a
// time: equal bit for bit, in both instruction-set forms, for every row length
// (vector bodies and tails) and, along axis 0, for every cell width; floats of
// the other phase and outside the row stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NaiveDFT.h"
#include "XLiftingRows.h"

namespace
{
	XLiftingSum const kSums[] = {
		{4, false, 0.5625f, -0.0625f}, // predict
		{4, true, 0.5625f, -0.0625f}, // undo the prediction
		{2, true, 0.25f, 0.0f}, // update
		{2, false, 0.25f, 0.0f}, // undo the update
	};

	float Sum(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap)
	{
		return sum.taps == 4 ? (s[tap] + s[2 * tap]) * sum.inner + (s[0] + s[3 * tap]) * sum.outer
							 : (s[0] + s[tap]) * sum.inner;
	}

	float Apply(XLiftingSum const& sum, float d, float const* s, std::ptrdiff_t tap)
	{
		return sum.add ? d + Sum(sum, s, tap) : d - Sum(sum, s, tap);
	}

	typedef void (*XContiguous)(XLiftingSum const&, float const*, std::ptrdiff_t, float*, int);
	typedef void (*XEveryOther)(XLiftingSum const&, float const*, float*, int, int);

	struct Form
	{
		char const* name;
		XContiguous contiguous;
		XEveryOther everyOther;
	};

	std::vector<Form> Forms()
	{
		std::vector<Form> forms = {{"SSE2", XLiftContiguousRowSSE2, XLiftEveryOtherCellRowSSE2},
								   {"dispatched", XLiftContiguousRow, XLiftEveryOtherCellRow}};
		if (__builtin_cpu_supports("avx2"))
			forms.push_back({"AVX2", XLiftContiguousRowAVX2, XLiftEveryOtherCellRowAVX2});
		return forms;
	}

	bool SameBits(std::vector<float> const& a, std::vector<float> const& b)
	{
		return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
	}
}

TEST(LiftingRows, ContiguousRowsMatchTheKernelSumBitForBit)
{
	int const kTap = 53; // a row step, odd so that no tap is aligned
	for (Form const& form : Forms())
		for (XLiftingSum const& sum : kSums)
			for (int n = 0; n <= 40; ++n)
			{
				std::vector<float> const source =
					Wendale::TestSupport::RandomValues(std::size_t(3 * kTap + n + 8), unsigned(n));
				std::vector<float> row = Wendale::TestSupport::RandomValues(std::size_t(n + 16), unsigned(n + 100));
				std::vector<float> expected = row;
				for (int i = 0; i < n; ++i)
					expected[std::size_t(8 + i)] = Apply(sum, row[std::size_t(8 + i)], source.data() + 1 + i, kTap);
				form.contiguous(sum, source.data() + 1, kTap, row.data() + 8, n);
				EXPECT_TRUE(SameBits(expected, row)) << form.name << " taps " << sum.taps << " n " << n;
			}
}

TEST(LiftingRows, EveryOtherCellMatchesTheKernelSumAndKeepsTheOtherPhase)
{
	for (Form const& form : Forms())
		for (XLiftingSum const& sum : kSums)
			for (int width = 1; width <= 3; ++width)
				for (int cells = 1; cells <= 40; ++cells)
				{
					int const period = 2 * width;
					std::vector<float> row = Wendale::TestSupport::RandomValues(std::size_t(period * (cells + 6)),
																				unsigned(cells * 7 + width));
					// The destination cells start at an odd cell (the prediction's
					// phase) or an even one (the update's); the first tap lies 3 or 1
					// cells before the first destination cell, in the other phase.
					std::size_t const first = std::size_t(sum.taps == 4 ? 5 * width : 4 * width);
					std::ptrdiff_t const back = sum.taps == 4 ? 3 * width : width;
					std::vector<float> expected = row;
					for (int i = 0; i < cells; ++i)
						for (int k = 0; k < width; ++k)
						{
							std::size_t const q = first + std::size_t(period * i + k);
							expected[q] = Apply(sum, row[q], row.data() + q - back, period);
						}
					float* const d = row.data() + first;
					form.everyOther(sum, d - back, d, cells, width);
					EXPECT_TRUE(SameBits(expected, row))
						<< form.name << " taps " << sum.taps << " width " << width << " cells " << cells;
				}
}
