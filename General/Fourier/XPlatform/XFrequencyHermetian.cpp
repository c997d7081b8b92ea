/*
 * Constructors for the packed 1-D and 2-D half spectra, which assert power-of-two extents, plus
 * the five 2-D regions whose cells map one to one onto stored floats. Each region is built as a
 * one-column box or from the centred bounds.
 */
#include "XFrequencyHermetian.h"

namespace XFFT
{
	XFrequencyHermitian<1>::XFrequencyHermitian(XExtents const& extents, float* data)
		: XSmallHyperRing<1>(extents, data)
	{
		XASSERT(IsPowerOf2(extents));
	}

	XFrequencyHermitian<2>::XFrequencyHermitian(XExtents const& extents, float* data)
		: XSmallHyperRing<2>(extents, data)
	{
		XASSERT(IsPowerOf2(extents));
		// The packed layout has a zero and a Nyquist column and row only from 2 x 2 on.
		XASSERT(extents[0] >= 2 && extents[1] >= 2);
	}

	namespace
	{
		XMathRectInt<2, int> MakeColumn(int x, int y0, int y1)
		{
			// A box one cell wide at x, spanning rows [y0, y1).
			return XMathRectInt<2, int>(MakeVector(x, y0), MakeVector(x + 1, y1));
		}
	}

	XMathRectInt<2, int> GetNyquistInNyquistColumn(XMathVector<2, int> const& extents)
	{
		// The single cell (-W/2, -H/2); for W = 8, H = 4 that is (-4, -2).
		return MakeColumn(-extents[0] / 2, -extents[1] / 2, -extents[1] / 2 + 1);
	}

	XMathRectInt<2, int> GetRunInNyquistColumn(XMathVector<2, int> const& extents)
	{
		return MakeColumn(-extents[0] / 2, 0, extents[1] / 2);
	}

	XMathRectInt<2, int> GetNyquistInZeroColumn(XMathVector<2, int> const& extents)
	{
		return MakeColumn(0, -extents[1] / 2, -extents[1] / 2 + 1);
	}

	XMathRectInt<2, int> GetRunInZeroColumn(XMathVector<2, int> const& extents)
	{
		return MakeColumn(0, 0, extents[1] / 2);
	}

	XMathRectInt<2, int> GetNormalPartOfHermitian(XMathVector<2, int> const& extents)
	{
		XMathRectInt<2, int> part = GetCentredBounds(extents);
		// Trimming the left edge to 1 keeps x in [1, W/2), dropping the zero and Nyquist columns;
		// for W = 8 that is x = 1, 2, 3.
		part.GetLeft()[0] = 1;
		return part;
	}
}
