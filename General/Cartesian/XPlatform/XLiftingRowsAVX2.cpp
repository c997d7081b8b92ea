// The AVX2 form of the lifting rows; this file alone is built with AVX2 (and
// without FMA, so that every sum rounds as in the other forms) and is only
// called where the processor has it.
#include <cstddef>

#include "XLiftingRows.h"

namespace
{
	typedef float XFloat8 __attribute__((vector_size(32)));
	typedef int XInt8 __attribute__((vector_size(32)));

#include "XLiftingRowsLoops.h"
}

void XLiftContiguousRowAVX2(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n)
{
	XLiftContiguousRowUsing<XFloat8, XInt8>(sum, s, tap, d, n);
}

void XLiftEveryOtherCellRowAVX2(XLiftingSum const& sum, float const* s, float* d, int cells, int width)
{
	XLiftEveryOtherCellRowUsing<XFloat8, XInt8>(sum, s, d, cells, width);
}
