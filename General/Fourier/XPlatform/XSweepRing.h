// The sweep engine: the only place ring expressions are evaluated. A sweep
// visits every cell of a box exactly once, in a fixed order, so reductions
// repeat bit for bit.
//
// The box is cut into panels one fence period F wide (tile t covers columns
// [tF, tF + F)). A panel's first column, its post, is visited cell by cell
// (ascending y); its body row by row with a pair of iterators, one on even and
// one on odd columns, each stepping two cells. Bodies at most two columns wide
// are visited cell by cell, column after column. A packed half spectrum is
// swept by its own variant, which visits its four special regions first.
#pragma once

#include "XFrequencyFull.h"
#include "XFrequencyHermetian.h"
#include "XRingExpressions.h"
#include "XSpatialReal.h"
#include "XTilingHelper.h"

namespace XFFT
{
	typedef XMathRectInt<2, int> XSweepRect;

	template <class R>
	XTilingHelper<1> GetTilingHelperForRing(R const& ring)
	{
		return XTilingHelper<1>(MakeVector(ring.GetFencePeriod()));
	}

	// The panel's first column.
	inline XMathRectInt<1, int> GetPostOfPannel(XTilingHelper<1> const& tiling, XMathVector<1, int> const& tile)
	{
		XMathRectInt<1, int> cells = tiling.GetCellsUnderTile(tile);
		cells.GetRight()[0] = cells.GetLeft()[0] + 1;
		return cells;
	}

	// The panel less its first column.
	inline XMathRectInt<1, int> GetBodyOfPannel(XTilingHelper<1> const& tiling, XMathVector<1, int> const& tile)
	{
		XMathRectInt<1, int> cells = tiling.GetCellsUnderTile(tile);
		cells.GetLeft()[0] += 1;
		return cells;
	}

	// Columns one after the other, each from its lowest y upwards.
	template <class R>
	void SweepWithoutIterator(R& ring, XSweepRect const& rect)
	{
		for (int x = rect.GetLeft()[0]; x < rect.GetRight()[0]; ++x)
			for (int y = rect.GetLeft()[1]; y < rect.GetRight()[1]; ++y)
				ring.GetCell(x, y);
	}

	template <bool Left, class R>
	auto GetRowIterator(R& ring, int x, int y)
	{
		if constexpr (Left)
			return ring.GetLeftIterator(x, y);
		else
			return ring.GetRightIterator(x, y);
	}

	int const pairsPerRun = 16;

	// Each row with an iterator E on its even and O on its odd columns,
	// alternately; an odd last cell comes last. O is destroyed before E.
	template <bool Left, class R>
	void SweepRowsWithIteratorPairs(R& ring, XSweepRect const& rect)
	{
		int const x0 = rect.GetLeft()[0], x1 = rect.GetRight()[0];
		int const xe = (x0 & 1) ? x0 + 1 : x0;
		int const xo = (x0 & 1) ? x0 : x0 + 1;
		for (int y = rect.GetLeft()[1]; y < rect.GetRight()[1]; ++y)
		{
			auto even = GetRowIterator<Left>(ring, xe, y);
			auto odd = GetRowIterator<Left>(ring, xo, y);
			auto visitPair = [&even, &odd] {
				even.GetCell();
				even.StepTwice();
				odd.GetCell();
				odd.StepTwice();
			};
			int n = x1 - x0;
			// Pairs in runs of a fixed count, which the compiler can vectorise:
			// the two iterators of a pair never touch the same floats.
			for (; n >= 2 * pairsPerRun; n -= 2 * pairsPerRun)
			{
#pragma GCC ivdep
				for (int k = 0; k < pairsPerRun; ++k)
					visitPair();
			}
			for (; n >= 2; n -= 2)
				visitPair();
			if (n == 1)
			{
				if (x1 & 1)
					even.GetCell();
				else
					odd.GetCell();
			}
		}
	}

	template <class R>
	void SweepWithRightIterator(R& ring, XSweepRect const& rect)
	{
		SweepRowsWithIteratorPairs<false>(ring, rect);
	}

	template <class R>
	void SweepWithLeftIterator(R& ring, XSweepRect const& rect)
	{
		SweepRowsWithIteratorPairs<true>(ring, rect);
	}

	template <class R>
	void SweepWithIterator(R& ring, XSweepRect const& rect)
	{
		if (rect.IsEmpty())
			return;
		if (rect.GetRight()[0] - rect.GetLeft()[0] <= 2)
			SweepWithoutIterator(ring, rect);
		else if (rect.GetLeft()[0] < 0)
			SweepWithLeftIterator(ring, rect);
		else
			SweepWithRightIterator(ring, rect);
	}

	template <class R>
	void SweepPannel(R& ring, XTilingHelper<1> const& tiling, XMathVector<1, int> const& tile, XSweepRect const& rect)
	{
		int const y0 = rect.GetLeft()[1], y1 = rect.GetRight()[1];
		SweepWithoutIterator(ring, rect.GetIntersection(GetProjectUp(GetPostOfPannel(tiling, tile), y0, y1)));
		SweepWithIterator(ring, rect.GetIntersection(GetProjectUp(GetBodyOfPannel(tiling, tile), y0, y1)));
	}

	// The fence period must be a power of two; a failure writes nothing.
	template <class R>
	void SweepRingImplementation(XRingWrapper<R> const& ring, XSweepRect const& rect)
	{
		R copy = ring.GetRing();
		int const fencePeriod = copy.GetFencePeriod();
		XASSERT(IsPowerOf2(fencePeriod) && fencePeriod > 0);
		copy.PrepareForSweep(rect);
		if (rect.IsEmpty())
			return;
		XTilingHelper<1> const tiling = GetTilingHelperForRing(copy);
		XMathRectInt<1, int> const tiles = tiling.GetTilesUnderCells(rect.GetProjectDown(1));
		for (int t = tiles.GetLeft()[0]; t < tiles.GetRight()[0]; ++t)
			SweepPannel(copy, tiling, MakeVector(t), rect);
	}

	template <class R>
	void SweepRing(XRingWrapper<R> const& ring, XSweepRect const& rect)
	{
		SweepRingImplementation(ring, rect);
	}

	// The Nyquist cell and run of the Nyquist column, then those of the zero
	// column, cell by cell.
	template <class R>
	void SweepTheNyquistAndZeroColumnOfHermitianRing(XRingWrapper<R> const& ring, XSweepRect const& rect,
													 XMathVector<2, int> const& extents)
	{
		R copy = ring.GetRing();
		copy.PrepareForSweep(rect);
		SweepWithoutIterator(copy, rect.GetIntersection(GetNyquistInNyquistColumn(extents)));
		SweepWithoutIterator(copy, rect.GetIntersection(GetRunInNyquistColumn(extents)));
		SweepWithoutIterator(copy, rect.GetIntersection(GetNyquistInZeroColumn(extents)));
		SweepWithoutIterator(copy, rect.GetIntersection(GetRunInZeroColumn(extents)));
	}

	// Visits only the independent cells of a packed half spectrum: the special
	// regions first, then the bulk x in [1, W/2) with right iterators.
	template <class R>
	void SweepHermitianRingImplementation(XRingWrapper<R> const& ring, XSweepRect const& rect,
										  XMathVector<2, int> const& extents)
	{
		SweepTheNyquistAndZeroColumnOfHermitianRing(ring, rect, extents);
		SweepRingImplementation(ring, rect.GetIntersection(GetNormalPartOfHermitian(extents)));
	}

	template <class R>
	void SweepHermitianRing(XRingWrapper<R> const& ring, XSweepRect const& rect, XMathVector<2, int> const& extents)
	{
		SweepHermitianRingImplementation(ring, rect, extents);
	}

	// -----------------------------------------------------------------------
	// CopyIn of the destination rings
	// -----------------------------------------------------------------------

	template <class S>
	void XSpatialReal<2>::CopyIn(XRingWrapper<S> const& source) const
	{
		SweepRing(MakeRingForAssignment(source, *this), GetReadBounds());
	}

	template <class S>
	void XSpatialReal<1>::CopyIn(XRingWrapper<S> const& source) const
	{
		SweepRing(MakeRingForAssignment(source, *this), GetReadBounds());
	}

	template <class S>
	void XFrequencyFull<2>::CopyIn(XRingWrapper<S> const& source) const
	{
		SweepRing(MakeRingForAssignment(source, *this), GetReadBounds());
	}

	template <class T>
	template <class S>
	void XRingForRasterSpace<T>::CopyIn(XRingWrapper<S> const& source) const
	{
		SweepRing(MakeRingForAssignment(source, *this), GetReadBounds());
	}

	// Asserts, before writing anything, that the box lies in the read bounds.
	template <class S>
	void XFrequencyHermitian<2>::CopyIn(XRingWrapper<S> const& source, XSweepRect const& rect) const
	{
		XASSERT(GetReadBounds().Contains(rect));
		SweepHermitianRing(MakeRingForAssignment(source, *this), rect, GetExtents());
	}

	template <class S>
	void XFrequencyHermitian<2>::CopyIn(XRingWrapper<S> const& source) const
	{
		CopyIn(source, GetReadBounds());
	}
}
