// The lifting kernels of the wavelet transform and the phase operations they
// work with.
//
// A phase of an axis is every second cell of the full grid, chosen by absolute
// coordinate: cell i of the even phase is full-grid cell 2i, cell i of the odd
// phase is cell 2i + 1, wherever a view or box starts. Axes masks and phase
// masks have bit k for axis k; a phase mask bit selects the odd phase.
//
// A kernel reads one phase (the source) and updates the other (the
// destination) along one axis, over a target box given in phase coordinates.
// KernelFilter with work off changes nothing and only answers the source cells
// the kernel would read, so read bounds and work always come from one code
// path. With work on, a destination that does not hold the target or a source
// that does not hold the read bounds fails an assertion before any cell is
// written.
//
// Weights are single-precision constants; the cubic sum is evaluated as
// (s[i] + s[i+1])·0.5625 + (s[i-1] + s[i+2])·-0.0625 in that order, so that
// results are reproducible bit for bit (the project builds without FMA
// contraction).

#pragma once

#include <cstddef>

#include "XException.h"
#include "XLiftingRows.h"
#include "XMathRect.h"
#include "XRasterSpace.h"

// ---------------------------------------------------------------------------
// Phase operations
// ---------------------------------------------------------------------------

// Factor 2 on the masked axes, 1 elsewhere.
template <int N>
XMathVector<N, int> GetFactorBy2(unsigned int axes)
{
	return MakeVecSelect<N, int>(axes, 2, 1);
}

// 1 on the axes of the phase mask, 0 elsewhere.
template <int N>
XMathVector<N, int> GetPhaseBy2(unsigned int phase)
{
	return MakeVecSelect<N, int>(phase, 1, 0);
}

// Cell i of the result is cell factor·i + phase of the view; no copy.
template <int N, class T>
XRasterSpace<N, T> GetSubSampleBy2(XRasterSpace<N, T> const& view, unsigned int axes, unsigned int phase)
{
	return view.GetSubSample(GetFactorBy2<N>(axes), GetPhaseBy2<N>(phase));
}

// The cells i with factor·i + phase inside the box, never reversed.
template <int N>
XMathRectInt<N, int> GetSubSampleBy2AtArity(XMathRectInt<N, int> const& box, unsigned int axes, unsigned int phase)
{
	return box.GetSubSampleAtArity(GetFactorBy2<N>(axes), GetPhaseBy2<N>(phase));
}

// [l·factor + phase, (r - 1)·factor + 1 + phase) per axis. An empty box keeps
// its position (its right edge may then lie left of its left edge).
template <int N>
XMathRectInt<N, int> GetUpSampleBy2(XMathRectInt<N, int> const& box, unsigned int axes, unsigned int phase)
{
	return box.GetUpSample(GetFactorBy2<N>(axes), GetPhaseBy2<N>(phase));
}

// At least one cell: right above left on every axis.
template <int N, class T>
bool IsNotEmpty(XMathRect<N, T> const& box)
{
	return GetGT(box.GetRight(), box.GetLeft()) == GetAllBitsMask<N>();
}

// Index of the lowest set bit; -1 for 0.
inline int GetLowestBitPosition(unsigned int x)
{
	return x == 0 ? -1 : GetHighestBitPosition(x & (~x + 1u));
}

// ---------------------------------------------------------------------------
// Kernels
// ---------------------------------------------------------------------------

// What the kernels share: the two phase views, the target and the axis, the
// row walk that applies a kernel's sum to every target cell, adding it (kAdd)
// or subtracting it.
template <int N, class T, class Kernel, bool kAdd>
class XLiftingKernel
{
public:
	typedef XMathRectInt<N, int> XRect;

	XLiftingKernel(XRasterSpace<N, T> const& src, XRasterSpace<N, T> const& dst, XRect const& target,
				   unsigned int dimension)
		: _src(src), _dst(dst), _target(target), _dimension(dimension)
	{
	}

	XRasterSpace<N, T> const& GetSrcSpace() const { return _src; }
	XRasterSpace<N, T> const& GetDstSpace() const { return _dst; }
	XRect const& GetTarget() const { return _target; }
	unsigned int GetKernelDimension() const { return _dimension; }

	// first points at the first tap, s[i - 1]; step is the step between taps.
	static void FilterCoeficient(float const* first, std::ptrdiff_t step, float& d)
	{
		float const sum = Kernel::GetSum([first, step](int k) { return first[k * step]; });
		if (kAdd)
			d += sum;
		else
			d -= sum;
	}

	static XRect Filter(XRasterSpace<N, T> const& src, XRasterSpace<N, T> const& dst, XRect const& target,
						unsigned int axis, bool work)
	{
		return KernelFilter(XLiftingKernel(src, dst, target, axis), work);
	}

	// The target widened on the kernel axis by the kernel's taps; an empty target
	// unchanged (it has no cell to filter). With work, every target cell is
	// filtered.
	friend XRect KernelFilter(XLiftingKernel const& kernel, bool work)
	{
		XRect const read = kernel.GetReadBounds();
		if (work && kernel.CheckBounds())
			kernel.RunRows(kernel._target);
		return read;
	}

	XRect GetReadBounds() const
	{
		if (!IsNotEmpty(_target))
			return _target;
		XRect read = _target;
		read.GetLeft()[_dimension] += Kernel::GetKernelLeft();
		read.GetRight()[_dimension] += Kernel::GetKernelRight();
		return read;
	}

	// Whether there are cells to filter; a failed assertion when the views do
	// not hold the target and the cells it reads.
	bool CheckBounds() const
	{
		if (!IsNotEmpty(_target))
			return false;
		XASSERT(_dst.GetBounds().Contains(_target));
		XASSERT(_src.GetBounds().Contains(GetReadBounds()));
		return true;
	}

	// Filters the target cells inside the box, row by row (after CheckBounds).
	void RunRows(XRect const& box) const
	{
		std::ptrdiff_t const tap = _src.GetSteps()[_dimension];
		std::ptrdiff_t const ss = _src.GetSteps()[0];
		std::ptrdiff_t const ds = _dst.GetSteps()[0];
		XMathVector<N, int> shift = XMathVector<N, int>::Get0Vector();
		shift[_dimension] = Kernel::GetKernelLeft();
		XForEachRasterRow(_target.GetIntersection(box), [&](XMathVector<N, int> const& cell, int e) {
			T const* s = _src.GetAddressOfCell(cell + shift);
			T* d = _dst.GetAddressOfCell(cell);
			FilterRow(s, ss, tap, d, ds, e);
		});
	}

private:
	static XLiftingSum GetLiftingSum()
	{
		return XLiftingSum{Kernel::kTaps, kAdd, Kernel::GetInnerWeight(), Kernel::GetOuterWeight()};
	}

	// One row of e cells. Contiguous rows of floats (and of colour vectors read
	// as floats) and rows of every other cell along the kernel's own axis 0 run
	// through the vectorised row loops; other strides cell by cell.
	static void FilterRow(T const* s, std::ptrdiff_t ss, std::ptrdiff_t tap, T* d, std::ptrdiff_t ds, int e)
	{
		int const width = int(sizeof(T) / sizeof(float));
		static_assert(sizeof(T) == width * sizeof(float), "samples are packed floats");
		float const* sf = reinterpret_cast<float const*>(s);
		float* df = reinterpret_cast<float*>(d);
		if (ss == 1 && ds == 1)
			XLiftContiguousRow(GetLiftingSum(), sf, tap * width, df, width * e);
		else if (ss == 2 && ds == 2 && tap == 2)
			XLiftEveryOtherCellRow(GetLiftingSum(), sf, df, e, width);
		else
			for (int c = 0; c < width; ++c)
				for (int i = 0; i < e; ++i)
					FilterCoeficient(sf + c + i * ss * width, tap * width, df[c + i * ds * width]);
	}

	XRasterSpace<N, T> const& _src;
	XRasterSpace<N, T> const& _dst;
	XRect const& _target;
	unsigned int _dimension;
};

// The update kernel: d[i] ±= (s[i - 1] + s[i])·(1/divisor), taps from kOffset.
template <int N, class T, int kOffset, int kDivisor, bool kAdd>
class X2TapKernel : public XLiftingKernel<N, T, X2TapKernel<N, T, kOffset, kDivisor, kAdd>, kAdd>
{
public:
	using XLiftingKernel<N, T, X2TapKernel, kAdd>::XLiftingKernel;

	static int GetKernelLeft() { return kOffset; }
	static int GetKernelRight() { return kOffset + 1; }

	static int const kTaps = 2;
	static float GetInnerWeight() { return 1.0f / kDivisor; }
	static float GetOuterWeight() { return 0.0f; }

	// tap (k) reads s[i - 1 + k].
	template <class Taps>
	static auto GetSum(Taps const& tap)
	{
		return (tap(0) + tap(1)) * GetInnerWeight();
	}
};

// The predict kernel: d[i] ±= (s[i] + s[i+1])·0.5625 + (s[i-1] + s[i+2])·-0.0625.
template <int N, class T, bool kAdd>
class XCubicKernel : public XLiftingKernel<N, T, XCubicKernel<N, T, kAdd>, kAdd>
{
public:
	using XLiftingKernel<N, T, XCubicKernel, kAdd>::XLiftingKernel;

	static int GetKernelLeft() { return -1; }
	static int GetKernelRight() { return 2; }

	static int const kTaps = 4;
	static float GetInnerWeight() { return 0.5625f; }
	static float GetOuterWeight() { return -0.0625f; }

	// tap (k) reads s[i - 1 + k].
	template <class Taps>
	static auto GetSum(Taps const& tap)
	{
		return (tap(1) + tap(2)) * GetInnerWeight() + (tap(0) + tap(3)) * GetOuterWeight();
	}
};
