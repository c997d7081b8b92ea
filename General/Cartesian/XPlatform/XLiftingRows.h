// The inner loops of the lifting kernels: one lifting step over one row of
// floats, d ±= the weighted sum of the taps.
//
// Two row shapes cover every transform the noise filter runs:
// - contiguous rows (a step along axis 1): n floats from d, each with its taps
//   at s + i + k·tap;
// - every other cell of a row (a step along axis 0): the cells of one phase,
//   each of width floats (1 for grey, 3 for colour vectors), cell i at
//   d + 2·width·i, its tap k at s + 2·width·(i + k). The source cells lie in
//   the other phase of the same row, between the destination cells.
//
// The sums are those of the kernels, in their order: with four taps
// (t1 + t2)·inner + (t0 + t3)·outer, with two taps (t0 + t1)·inner; then added
// to or subtracted from d. Every path, the vector ones included, computes each
// value with exactly these operations, so results are the same bit for bit on
// every processor. A path built with AVX2 is chosen at run time where the
// processor has it; otherwise the loops run on 16-byte vectors.

#pragma once

#include <cstddef>

struct XLiftingSum
{
	int taps; // 2 or 4
	bool add; // d += sum, else d -= sum
	float inner; // weight of the two middle taps
	float outer; // weight of the two outer taps (four taps only)
};

void XLiftContiguousRow(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n);

// width is 1, 2 or 3.
void XLiftEveryOtherCellRow(XLiftingSum const& sum, float const* s, float* d, int cells, int width);

// The two forms the functions above choose between: 16-byte vectors (every
// x86-64 processor) and AVX2 (only where __builtin_cpu_supports ("avx2")).
void XLiftContiguousRowSSE2(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n);
void XLiftEveryOtherCellRowSSE2(XLiftingSum const& sum, float const* s, float* d, int cells, int width);
void XLiftContiguousRowAVX2(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n);
void XLiftEveryOtherCellRowAVX2(XLiftingSum const& sum, float const* s, float* d, int cells, int width);
