/*
 * Builds the 16-byte-vector form of the lifting loops and sends each row call to either the AVX2
 * form or this one. The processor check runs once per process.
 */
#include "XLiftingRows.h"

#include "XException.h"

namespace
{
	// These are four-lane GCC vector types; the loops header, included just below inside this
	// unnamed namespace, is instantiated with them.
	typedef float XFloat4 __attribute__((vector_size(16)));
	typedef int XInt4 __attribute__((vector_size(16)));

#include "XLiftingRowsLoops.h"

	bool HasAVX2()
	{
		// A static local is initialised once, and thread-safely, so later calls only read the
		// cached answer.
		static bool const has = __builtin_cpu_supports("avx2");
		return has;
	}
}

void XLiftContiguousRowSSE2(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n)
{
	XLiftContiguousRowUsing<XFloat4, XInt4>(sum, s, tap, d, n);
}

void XLiftEveryOtherCellRowSSE2(XLiftingSum const& sum, float const* s, float* d, int cells, int width)
{
	XLiftEveryOtherCellRowUsing<XFloat4, XInt4>(sum, s, d, cells, width);
}

void XLiftContiguousRow(XLiftingSum const& sum, float const* s, std::ptrdiff_t tap, float* d, int n)
{
	(HasAVX2() ? XLiftContiguousRowAVX2 : XLiftContiguousRowSSE2)(sum, s, tap, d, n);
}

void XLiftEveryOtherCellRow(XLiftingSum const& sum, float const* s, float* d, int cells, int width)
{
	// Only the every-other-cell path needs a width bound; its lane masks are sized for widths of
	// at most 3.
	XASSERT(width >= 1 && width <= 3);
	(HasAVX2() ? XLiftEveryOtherCellRowAVX2 : XLiftEveryOtherCellRowSSE2)(sum, s, d, cells, width);
}
